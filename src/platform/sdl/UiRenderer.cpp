#include "platform/sdl/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/Selectable.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/SpanFill.h"

namespace platform::sdl {

namespace {

using glm::vec2;

Uint8 ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    return static_cast<Uint8>(std::lround(std::min(v, 1.0f) * 255.0f));
}

SDL_Color ToSdlColor(const engine::Color& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

enum class ShapeKind { Rect, Rounded, Pill, Circle, Ring, Finger, Check };

struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    float size = 0.0f;  // corner radius or ring width, canvas units
};

// Sprite names the interface draws procedurally: "ui/rounded[:radius]",
// "ui/pill", "ui/circle", "ui/ring[:width]", "ui/finger", "ui/rect"; "circle"
// and "finger" without the prefix too. Anything else is a plain rectangle of
// the image's colour.
Shape ParseSprite(std::string_view sprite) {
    Shape s;
    if (sprite == "circle") sprite = "ui/circle";
    if (sprite == "finger") sprite = "ui/finger";
    auto Value = [&](std::string_view prefix, float fallback) {
        if (sprite.size() > prefix.size() + 1 && sprite[prefix.size()] == ':') {
            const std::string number(sprite.substr(prefix.size() + 1));
            const float v = std::strtof(number.c_str(), nullptr);
            return v > 0.0f ? v : fallback;
        }
        return fallback;
    };
    auto Starts = [&](std::string_view prefix) {
        return sprite.substr(0, prefix.size()) == prefix &&
               (sprite.size() == prefix.size() || sprite[prefix.size()] == ':');
    };
    if (Starts("ui/rounded") || Starts("ui/panel") || Starts("ui/button")) {
        s.kind = ShapeKind::Rounded;
        const std::string_view prefix = Starts("ui/rounded") ? "ui/rounded"
                                        : Starts("ui/panel") ? "ui/panel"
                                                             : "ui/button";
        s.size = Value(prefix, 24.0f);
    } else if (Starts("ui/pill")) {
        s.kind = ShapeKind::Pill;
    } else if (Starts("ui/circle")) {
        s.kind = ShapeKind::Circle;
    } else if (Starts("ui/finger")) {
        s.kind = ShapeKind::Finger;
    } else if (Starts("ui/check")) {
        s.kind = ShapeKind::Check;
    } else if (Starts("ui/ring")) {
        s.kind = ShapeKind::Ring;
        s.size = Value("ui/ring", 8.0f);
    }
    return s;
}

// A convex outline of the shape in its own pixel space (0..w, 0..h, y up),
// counter-clockwise.
void Outline(ShapeKind kind, float w, float h, float radius, std::vector<vec2>& out) {
    out.clear();
    if (kind == ShapeKind::Rect || w <= 0.0f || h <= 0.0f) {
        out.assign({{0, 0}, {w, 0}, {w, h}, {0, h}});
        return;
    }
    if (kind == ShapeKind::Circle || kind == ShapeKind::Ring) {
        constexpr int kSegments = 48;
        for (int i = 0; i < kSegments; ++i) {
            const float a = glm::two_pi<float>() * float(i) / kSegments;
            out.push_back({w * 0.5f + std::cos(a) * w * 0.5f, h * 0.5f + std::sin(a) * h * 0.5f});
        }
        return;
    }
    const float r =
        kind == ShapeKind::Pill ? std::min(w, h) * 0.5f : std::min({radius, w * 0.5f, h * 0.5f});
    if (r <= 0.5f) {
        out.assign({{0, 0}, {w, 0}, {w, h}, {0, h}});
        return;
    }
    const int steps = std::clamp(int(r / 3.0f), 3, 10);
    const vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    const float starts[4] = {-glm::half_pi<float>(), 0.0f, glm::half_pi<float>(), glm::pi<float>()};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= steps; ++i) {
            const float a = starts[c] + glm::half_pi<float>() * float(i) / float(steps);
            out.push_back(centres[c] + vec2(std::cos(a), std::sin(a)) * r);
        }
    }
}

// Keeps the part of a convex polygon where dot(normal, p - origin) >= 0.
void ClipHalfPlane(const std::vector<vec2>& in, vec2 origin, vec2 normal, std::vector<vec2>& out) {
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const vec2& a = in[i];
        const vec2& b = in[(i + 1) % n];
        const float da = glm::dot(normal, a - origin), db = glm::dot(normal, b - origin);
        if (da >= 0.0f) out.push_back(a);
        if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
    }
}

// Where a radial fill turns about, its start angle when filling clockwise
// (radians, counter-clockwise from +x with y up) and its whole sweep.
void RadialSetup(engine::Image::FillMethod method, int origin, float w, float h, vec2& pivot,
                 float& clockwiseStart, float& range) {
    using FM = engine::Image::FillMethod;
    const float deg = glm::pi<float>() / 180.0f;
    origin = ((origin % 4) + 4) % 4;
    if (method == FM::Radial90) {
        const vec2 corners[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
        const float starts[4] = {90, 0, -90, -180};
        pivot = corners[origin];
        clockwiseStart = starts[origin] * deg;
        range = 90 * deg;
    } else if (method == FM::Radial180) {
        const vec2 edges[4] = {{w * 0.5f, 0}, {0, h * 0.5f}, {w * 0.5f, h}, {w, h * 0.5f}};
        const float starts[4] = {180, 90, 0, -90};
        pivot = edges[origin];
        clockwiseStart = starts[origin] * deg;
        range = 180 * deg;
    } else {
        const float starts[4] = {-90, 0, 90, 180};
        pivot = {w * 0.5f, h * 0.5f};
        clockwiseStart = starts[origin] * deg;
        range = 360 * deg;
    }
}

bool IsBreakingSpace(char c) {
    return c == ' ' || c == '\t';
}

// The shape an image is drawn in: its sprite's; a control's own image without
// a sprite is a rounded key; an image without a sprite that covers its parent
// exactly (a key's press or flash overlay) takes the parent image's shape.
Shape ShapeOf(const engine::Image& image, const engine::GameObject& object, int depth = 0) {
    if (!image.sprite().empty()) return ParseSprite(image.sprite());
    const engine::Selectable* control = object.GetComponent<engine::Selectable>();
    if (control && control->targetGraphic() == &image) return Shape{ShapeKind::Rounded, 18.0f};
    // A toggle's check graphic without a sprite is a tick (the toggle sits on
    // the graphic's object or up to three levels above it).
    const engine::GameObject* o = &object;
    for (int level = 0; o && level < 4 && depth == 0; ++level, o = o->parent()) {
        if (const auto* toggle = o->GetComponent<engine::Toggle>();
            toggle && toggle->graphic() == &image)
            return Shape{ShapeKind::Check, 0.0f};
    }
    const auto* rect = image.rectTransform();
    const engine::GameObject* parent = object.parent();
    if (depth < 3 && parent && rect && rect->anchorMin() == vec2(0.0f) &&
        rect->anchorMax() == vec2(1.0f) && rect->sizeDelta() == vec2(0.0f)) {
        if (const auto* under = parent->GetComponent<engine::Image>())
            return ShapeOf(*under, *parent, depth + 1);
    }
    return Shape{};
}

}  // namespace

UiRenderer::UiRenderer(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), fonts_(fonts) {
    points_.reserve(128);
    rows_.reserve(1024);
    poly_.reserve(128);
    outline_.reserve(128);
    scratch_.reserve(128);
    shape_.reserve(128);
}

UiRenderer::~UiRenderer() {
    if (measurerInstalled_) engine::Text::SetMeasurer(nullptr);
}

void UiRenderer::InstallMeasurer() {
    measurerInstalled_ = true;
    engine::Text::SetMeasurer([this](const engine::Text& text, float maxWidth) {
        // Layouts ask every frame; the answer is kept until the text changes.
        Measured& m = measured_[text.serial() * 2 + (maxWidth > 0.0f ? 1 : 0)];
        m.lastFrame = frame_;
        const int style = static_cast<int>(text.fontStyle()) | (text.wordWrapping() ? 8 : 0) |
                          (text.richText() ? 16 : 0);
        if (m.source != text.text() || m.fontSize != text.fontSize() || m.maxWidth != maxWidth ||
            m.style != style || m.lineSpacing != text.lineSpacing()) {
            LayOut(text, 1.0f, text.fontSize(), maxWidth, measureLayout_);
            m.source = text.text();
            m.fontSize = text.fontSize();
            m.maxWidth = maxWidth;
            m.style = style;
            m.lineSpacing = text.lineSpacing();
            m.size = vec2(measureLayout_.width, measureLayout_.height);
        }
        return m.size;
    });
}

void UiRenderer::Draw(int outputWidth, int outputHeight) {
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    ++frame_;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    engine::Canvas::ForceUpdateCanvases();
    focusedField_ = engine::InputField::focusedField();
    engine::Canvas::SortedCanvases(canvases_);
    for (engine::Canvas* canvas : canvases_) {
        if (canvas->isActiveAndEnabled()) DrawObject(*canvas->gameObject(), *canvas);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (frame_ % 120 == 0) {
        for (auto it = layouts_.begin(); it != layouts_.end();)
            it = frame_ - it->second.lastFrame > 120 ? layouts_.erase(it) : std::next(it);
        for (auto it = measured_.begin(); it != measured_.end();)
            it = frame_ - it->second.lastFrame > 120 ? measured_.erase(it) : std::next(it);
    }
}

void UiRenderer::PushClip(const engine::Rect& r) {
    SDL_Rect rect{int(std::floor(r.xMin())), int(std::floor(float(outputHeight_) - r.yMax())),
                  int(std::ceil(r.width)), int(std::ceil(r.height))};
    if (!clips_.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&clips_.back(), &rect, &both)) both = SDL_Rect{0, 0, 0, 0};
        rect = both;
    }
    clips_.push_back(rect);
    SDL_RenderSetClipRect(renderer_, &clips_.back());
}

void UiRenderer::PopClip() {
    clips_.pop_back();
    SDL_RenderSetClipRect(renderer_, clips_.empty() ? nullptr : &clips_.back());
}

void UiRenderer::DrawObject(engine::GameObject& object, const engine::Canvas& canvas) {
    if (!object.activeInHierarchy()) return;
    // A nested canvas that sorts on its own is drawn in its own turn.
    if (auto* nested = object.GetComponent<engine::Canvas>();
        nested && nested != &canvas && nested->sortingCanvas() == nested) {
        return;
    }
    bool masked = false;
    if (auto* mask = object.GetComponent<engine::RectMask2D>();
        mask && mask->isActiveAndEnabled()) {
        if (auto* rt = dynamic_cast<engine::RectTransform*>(object.transform())) {
            PushClip(rt->screenRect());
            masked = true;
        }
    }
    for (const auto& component : object.components()) {
        if (auto* image = dynamic_cast<engine::Image*>(component.get())) {
            if (image->isActiveAndEnabled()) DrawImage(*image, object);
        } else if (auto* text = dynamic_cast<engine::Text*>(component.get())) {
            if (text->isActiveAndEnabled()) DrawText(*text, canvas);
        }
    }
    for (size_t i = 0; i < object.childCount(); ++i) DrawObject(*object.child(i), canvas);
    if (masked) PopClip();
}

void UiRenderer::FillPolygon(const engine::Color& color) {
    if (poly_.size() < 3 || color.a <= 0.0f) return;
    points_.clear();
    for (const vec2& p : poly_) points_.push_back(ToSdl(p));
    FillConvexSpans(renderer_, points_.data(), static_cast<int>(points_.size()), ToSdlColor(color),
                    rows_);
}

void UiRenderer::DrawImage(const engine::Image& image, const engine::GameObject& object) {
    const engine::RectTransform* rect = image.rectTransform();
    if (!rect) return;
    engine::Color color = image.effectiveColor();
    if (color.a <= 0.0f) return;
    if (const auto* owner = object.GetComponent<engine::Selectable>();
        owner && owner->targetGraphic() == &image && !owner->IsInteractable()) {
        // Disabled controls lose most of their colour.
        const float grey = color.r * 0.3f + color.g * 0.59f + color.b * 0.11f;
        color = engine::Color(grey + (color.r - grey) * 0.35f, grey + (color.g - grey) * 0.35f,
                              grey + (color.b - grey) * 0.35f, color.a);
    }
    auto c = rect->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
    const engine::Selectable* control = object.GetComponent<engine::Selectable>();
    const bool isTarget = control && control->targetGraphic() == &image;
    const bool pressed = isTarget && control->currentState() == engine::Selectable::State::Pressed;
    if (pressed) {
        // A pressed button sinks a little into the panel.
        const vec2 centre = (c[0] + c[2]) * 0.5f;
        for (auto& p : c) p = centre + (p - centre) * 0.96f;
    }
    const vec2 ex = c[3] - c[0], ey = c[1] - c[0];
    const float w = glm::length(ex), h = glm::length(ey);
    if (w <= 0.0f || h <= 0.0f) return;
    const vec2 ux = ex / w, uy = ey / h;
    const float unit = rect->rect().width > 0.0f ? w / rect->rect().width : 1.0f;  // px per unit

    const Shape shape = ShapeOf(image, object);
    using FM = engine::Image::FillMethod;
    const bool filled = image.type() == engine::Image::Type::Filled && image.fillAmount() < 1.0f;
    if (filled && image.fillAmount() <= 0.0f) return;

    // Plain, upright rectangles take the renderer's fast rectangle fill.
    if (shape.kind == ShapeKind::Rect && !filled && std::abs(ux.y) < 1e-4f) {
        SDL_FRect r{std::min(c[0].x, c[2].x), float(outputHeight_) - std::max(c[0].y, c[2].y),
                    std::abs(c[2].x - c[0].x), std::abs(c[2].y - c[0].y)};
        const SDL_Color sc = ToSdlColor(color);
        SDL_SetRenderDrawBlendMode(renderer_,
                                   sc.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, sc.r, sc.g, sc.b, sc.a);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }

    auto Emit = [&](const std::vector<vec2>& local, const engine::Color& col, vec2 offset) {
        poly_.clear();
        for (const vec2& p : local) poly_.push_back(c[0] + ux * p.x + uy * p.y + offset);
        FillPolygon(col);
    };
    auto EmitClipped = [&](const std::vector<vec2>& base, const engine::Color& col) {
        if (!filled) {
            Emit(base, col, {0, 0});
            return;
        }
        const float f = image.fillAmount();
        if (image.fillMethod() == FM::Horizontal || image.fillMethod() == FM::Vertical) {
            const bool horizontal = image.fillMethod() == FM::Horizontal;
            const bool fromStart = image.fillOrigin() == 0;
            const vec2 axis = horizontal ? vec2(1, 0) : vec2(0, 1);
            const float extent = horizontal ? w : h;
            const vec2 origin = axis * (fromStart ? f * extent : (1.0f - f) * extent);
            ClipHalfPlane(base, origin, fromStart ? -axis : axis, scratch_);
            Emit(scratch_, col, {0, 0});
            return;
        }
        // Radial: the sector swept so far, in wedges of at most a quarter turn
        // (each convex), each cut out of the shape.
        vec2 pivot;
        float start = 0.0f, range = 0.0f;
        RadialSetup(image.fillMethod(), image.fillOrigin(), w, h, pivot, start, range);
        const float sweep = f * range;
        float from = image.fillClockwise() ? start - sweep : start;
        if (!image.fillClockwise() && range < glm::two_pi<float>()) from = start - range;
        float remaining = sweep;
        while (remaining > 1e-5f) {
            const float step = std::min(remaining, glm::half_pi<float>());
            const float a0 = from, a1 = from + step;
            const vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
            ClipHalfPlane(base, pivot, {-d0.y, d0.x}, scratch_);
            ClipHalfPlane(scratch_, pivot, {d1.y, -d1.x}, shape_);
            Emit(shape_, col, {0, 0});
            from = a1;
            remaining -= step;
        }
    };

    if (shape.kind == ShapeKind::Ring) {
        // A ring is the band between two ellipses, drawn as quads.
        const float t = std::min(shape.size * unit, std::min(w, h) * 0.5f);
        Outline(ShapeKind::Circle, w, h, 0.0f, scratch_);
        const size_t n = scratch_.size();
        const vec2 centre{w * 0.5f, h * 0.5f};
        const float sx = (w * 0.5f - t) / (w * 0.5f), sy = (h * 0.5f - t) / (h * 0.5f);
        std::vector<vec2>& quad = shape_;
        for (size_t i = 0; i < n; ++i) {
            const vec2 a = scratch_[i], b = scratch_[(i + 1) % n];
            const vec2 ai = centre + (a - centre) * vec2(sx, sy);
            const vec2 bi = centre + (b - centre) * vec2(sx, sy);
            quad.assign({ai, a, b, bi});
            if (filled) {
                // A ring's fill keeps whole segments up to the amount.
                const float angle =
                    std::atan2((a + b).y * 0.5f - centre.y, (a + b).x * 0.5f - centre.x);
                vec2 pivot;
                float start = 0, range = 0;
                RadialSetup(FM::Radial360, image.fillOrigin(), w, h, pivot, start, range);
                float d = image.fillClockwise() ? start - angle : angle - start;
                d = std::fmod(d + glm::two_pi<float>() * 2.0f, glm::two_pi<float>());
                if (d > image.fillAmount() * glm::two_pi<float>()) continue;
            }
            poly_.clear();
            for (const vec2& p : quad) poly_.push_back(c[0] + ux * p.x + uy * p.y);
            FillPolygon(color);
        }
        return;
    }

    if (shape.kind == ShapeKind::Check) {
        // A tick: a short and a long stroke meeting at the bottom.
        const float t = std::max(2.0f, std::min(w, h) * 0.14f);
        auto Stroke = [&](vec2 a, vec2 b) {
            vec2 d = b - a;
            const float len = glm::length(d);
            if (len <= 0.0f) return;
            const vec2 n = vec2(-d.y, d.x) / len * (t * 0.5f);
            d = d / len * (t * 0.35f);
            shape_.assign({a - n - d, b - n + d, b + n + d, a + n - d});
            Emit(shape_, color, {0, 0});
        };
        const vec2 low{w * 0.4f, h * 0.18f};
        Stroke({w * 0.15f, h * 0.5f}, low);
        Stroke(low, {w * 0.88f, h * 0.85f});
        return;
    }
    if (shape.kind == ShapeKind::Finger) {
        // A pointing finger: the finger itself over a rounded fist.
        const engine::Color edge(color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a);
        for (int pass = 0; pass < 2; ++pass) {
            const float grow = pass == 0 ? std::max(2.0f, w * 0.03f) : 0.0f;
            const engine::Color& col = pass == 0 ? edge : color;
            Outline(ShapeKind::Pill, w * 0.3f + grow * 2, h * 0.62f + grow * 2, 0.0f, outline_);
            for (auto& p : outline_) p += vec2(w * 0.35f - grow, h * 0.38f - grow);
            Emit(outline_, col, {0, 0});
            Outline(ShapeKind::Rounded, w * 0.8f + grow * 2, h * 0.5f + grow * 2, w * 0.2f,
                    outline_);
            for (auto& p : outline_) p += vec2(w * 0.1f - grow, -grow);
            Emit(outline_, col, {0, 0});
        }
        return;
    }
    Outline(shape.kind, w, h, shape.size * unit, outline_);
    const std::vector<vec2>& base = outline_;
    if (isTarget && !pressed &&
        (shape.kind == ShapeKind::Rounded || shape.kind == ShapeKind::Pill)) {
        // Raised controls cast a short shadow below.
        Emit(base, engine::Color(0.0f, 0.0f, 0.0f, 0.35f * color.a),
             -uy * std::max(2.0f, unit * 6.0f));
    }
    EmitClipped(base, color);
}

void UiRenderer::LayOut(const engine::Text& text, float scale, float fontSize, float maxWidth,
                        Layout& out) {
    out.pieces.clear();
    const bool styleBold = text.fontStyle() == engine::Text::FontStyle::Bold ||
                           text.fontStyle() == engine::Text::FontStyle::BoldItalic;
    const bool styleItalic = text.fontStyle() == engine::Text::FontStyle::Italic ||
                             text.fontStyle() == engine::Text::FontStyle::BoldItalic;
    const bool wrap = text.wordWrapping() && maxWidth > 0.0f;
    const float baseSize = fontSize * scale;

    float y = 0.0f, blockWidth = 0.0f;
    size_t lineStart = 0;
    int lineIndex = 0;
    float x = 0.0f;
    float lastLineHeight = baseSize * 1.17f;
    // Places the pieces of the current line on a shared baseline.
    auto FinishLine = [&]() {
        // Trailing spaces do not count toward the line's width.
        while (out.pieces.size() > lineStart && !out.pieces.back().text.empty() &&
               IsBreakingSpace(out.pieces.back().text.back())) {
            auto& last = out.pieces.back();
            while (!last.text.empty() && IsBreakingSpace(last.text.back())) last.text.pop_back();
            if (last.text.empty()) out.pieces.pop_back();
        }
        float px = 0.0f, ascent = 0.0f, descent = 0.0f;
        for (size_t i = lineStart; i < out.pieces.size(); ++i) {
            Piece& p = out.pieces[i];
            fonts_.Measure(p.text, p.pixelSize, p.bold, &p.width, &p.height, p.italic);
            p.x = px;
            px += float(p.width);
            p.line = lineIndex;
            const float a = float(fonts_.Ascent(p.pixelSize, p.bold));
            if (!p.script) {
                ascent = std::max(ascent, a);
                descent = std::max(descent, float(p.height) - a);
            }
        }
        if (ascent == 0.0f && descent == 0.0f) {
            ascent = baseSize * 0.93f;
            descent = baseSize * 0.24f;
        }
        for (size_t i = lineStart; i < out.pieces.size(); ++i) {
            Piece& p = out.pieces[i];
            p.y = y + ascent - float(fonts_.Ascent(p.pixelSize, p.bold)) - p.raise;
        }
        blockWidth = std::max(blockWidth, px);
        lastLineHeight = (ascent + descent) * text.lineSpacing();
        out.caretX = px;
        out.caretY = y;
        out.caretHeight = ascent + descent;
        y += lastLineHeight;
        lineStart = out.pieces.size();
        ++lineIndex;
        x = 0.0f;
    };

    const auto& runs = text.parsed().runs();
    for (const auto& run : runs) {
        float size = (run.fontSize ? *run.fontSize * scale : baseSize) * run.sizeScale;
        float raise = 0.0f;
        if (run.script != engine::TextScript::Normal) {
            raise = run.script == engine::TextScript::Superscript ? size * 0.42f : -size * 0.12f;
            size *= 0.62f;
        }
        Piece style;
        style.pixelSize = std::max(1, int(std::lround(size)));
        style.bold = run.bold || styleBold;
        style.italic = run.italic || styleItalic;
        style.underline = run.underline;
        style.ownColor = run.color.has_value();
        style.color = run.color ? *run.color : text.color();
        style.link = run.linkIndex;
        style.raise = raise;
        style.script = run.script != engine::TextScript::Normal;

        const std::string& s = run.text;
        size_t i = 0;
        bool pieceOpen = false;
        while (i < s.size()) {
            if (s[i] == '\n') {
                FinishLine();
                pieceOpen = false;
                ++i;
                continue;
            }
            size_t j = i;
            const bool space = IsBreakingSpace(s[i]);
            while (j < s.size() && s[j] != '\n' && IsBreakingSpace(s[j]) == space) ++j;
            std::string_view token(s.data() + i, j - i);
            if (space && out.pieces.size() == lineStart && x == 0.0f && wrap &&
                !out.pieces.empty()) {
                i = j;  // no leading spaces on a wrapped line
                continue;
            }
            int tw = 0, th = 0;
            fonts_.Measure(std::string(token), style.pixelSize, style.bold, &tw, &th, style.italic);
            if (!space && wrap && x > 0.0f && x + float(tw) > maxWidth) {
                FinishLine();
                pieceOpen = false;
            }
            if (!pieceOpen) {
                out.pieces.push_back(style);
                out.pieces.back().text.clear();
                pieceOpen = true;
            }
            out.pieces.back().text.append(token);
            x += float(tw);
            i = j;
        }
    }
    FinishLine();
    // Drop pieces that hold nothing.
    out.pieces.erase(std::remove_if(out.pieces.begin(), out.pieces.end(),
                                    [](const Piece& p) { return p.text.empty(); }),
                     out.pieces.end());
    out.width = blockWidth;
    out.height = y;
}

void UiRenderer::DrawText(engine::Text& text, const engine::Canvas& canvas) {
    const engine::RectTransform* rect = text.rectTransform();
    if (!rect) return;
    const engine::Rect own = rect->rect();
    const float base = canvas.scaleFactor();
    const float boxW = own.width * base, boxH = own.height * base;
    Layout& layout = layouts_[text.serial()];
    layout.lastFrame = frame_;
    const int alignment = static_cast<int>(text.alignment()) |
                          (static_cast<int>(text.fontStyle()) << 8) |
                          (text.richText() ? 1 << 12 : 0);
    if (layout.source != text.text() || layout.boxWidth != boxW || layout.boxHeight != boxH ||
        layout.scale != base || layout.fontSize != text.fontSize() ||
        layout.alignment != alignment || layout.wrap != text.wordWrapping() ||
        layout.autoSize != text.autoSize() || layout.lineSpacing != text.lineSpacing() ||
        layout.evictions != fonts_.evictions()) {
        layout.source = text.text();
        layout.boxWidth = boxW;
        layout.boxHeight = boxH;
        layout.scale = base;
        layout.fontSize = text.fontSize();
        layout.alignment = alignment;
        layout.wrap = text.wordWrapping();
        layout.autoSize = text.autoSize();
        layout.lineSpacing = text.lineSpacing();
        float size = text.fontSize();
        if (text.autoSize()) {
            // The largest whole size that fits the box.
            int lo = int(std::floor(text.fontSizeMin())), hi = int(std::ceil(text.fontSizeMax()));
            while (lo < hi) {
                const int mid = (lo + hi + 1) / 2;
                LayOut(text, base, float(mid), boxW, layout);
                if (layout.width <= boxW + 0.5f && layout.height <= boxH + 0.5f) {
                    lo = mid;
                } else {
                    hi = mid - 1;
                }
            }
            size = float(std::max(lo, 1));
        }
        LayOut(text, base, size, boxW, layout);
        // Align each line in the box, and the block vertically.
        const float hx = engine::HorizontalFraction(text.alignment());
        const float vy = engine::VerticalFractionFromTop(text.alignment());
        const float top = (boxH - layout.height) * vy;
        size_t lineBegin = 0;
        for (size_t i = 0; i <= layout.pieces.size(); ++i) {
            const bool newLine =
                i == layout.pieces.size() || layout.pieces[i].line != layout.pieces[lineBegin].line;
            if (!newLine) continue;
            float lineWidth = 0.0f;
            for (size_t k = lineBegin; k < i; ++k)
                lineWidth = std::max(lineWidth, layout.pieces[k].x + float(layout.pieces[k].width));
            const float dx = (boxW - lineWidth) * hx;
            for (size_t k = lineBegin; k < i; ++k) {
                layout.pieces[k].x += dx;
                layout.pieces[k].y += top;
            }
            lineBegin = i;
        }
        float lastWidth = 0.0f;
        if (!layout.pieces.empty()) lastWidth = layout.caretX;
        layout.caretX = (boxW - lastWidth) * hx + lastWidth;
        if (layout.pieces.empty()) layout.caretX = boxW * hx;
        layout.caretY += top;
        for (Piece& p : layout.pieces) {
            p.texture =
                fonts_.Text(p.text, p.pixelSize, p.bold, &p.width, &p.height, p.italic, &p.pixels);
        }
        layout.evictions = fonts_.evictions();
    }

    // Link regions in the text's own space, for pointer look-ups.
    const size_t links = text.parsed().links().size();
    if (links > 0 && text.linkRegions().size() != links && base > 0.0f) {
        std::vector<std::vector<engine::Rect>> regions(links);
        for (const Piece& p : layout.pieces) {
            if (p.link < 0 || size_t(p.link) >= links) continue;
            const float left = own.xMin() + p.x / base;
            const float topY = own.yMax() - p.y / base;
            regions[size_t(p.link)].push_back(engine::Rect(left, topY - float(p.height) / base,
                                                           float(p.width) / base,
                                                           float(p.height) / base));
        }
        text.setLinkRegions(std::move(regions));
    }

    // On screen: the box's top-left corner, scaled by any scale the element
    // has beyond the canvas's (a zooming banner, a pressed key).
    const auto corners = rect->GetWorldCorners();
    const float screenW = glm::length(corners[3] - corners[0]);
    const float k = boxW > 0.0f ? screenW / boxW : 1.0f;
    const vec2 topLeft = corners[1];
    const vec2 ex = corners[3] - corners[0], ey = corners[1] - corners[0];
    const vec2 ux = glm::length(ex) > 0.0f ? ex / glm::length(ex) : vec2(1, 0);
    const vec2 uy = glm::length(ey) > 0.0f ? ey / glm::length(ey) : vec2(0, 1);
    const bool turned = std::abs(ux.y) > 1e-3f;
    const double angle = -std::atan2(ux.y, ux.x) * 180.0 / glm::pi<double>();
    const engine::Color effective = text.effectiveColor();
    const engine::Color own_color = text.color();
    const float alphaFactor = own_color.a > 1e-6f ? effective.a / own_color.a : effective.a;
    const engine::Color tint = text.tint();
    for (const Piece& p : layout.pieces) {
        if (!p.texture) continue;
        engine::Color c =
            p.ownColor ? p.color * engine::Color(tint.r, tint.g, tint.b, 1.0f) : effective;
        if (p.ownColor) c.a = std::min(1.0f, p.color.a * alphaFactor);
        const SDL_Color sc = ToSdlColor(c);
        if (sc.a == 0) continue;
        SDL_SetTextureColorMod(p.texture, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(p.texture, sc.a);
        if (turned) {
            // A turned element (a spinner, a tilted banner): each piece turns
            // about its own centre, placed along the element's axes.
            const float w = float(p.width) * k, hgt = float(p.height) * k;
            const vec2 centre = topLeft + ux * (p.x * k + w * 0.5f) - uy * (p.y * k + hgt * 0.5f);
            SDL_FRect dst{centre.x - w * 0.5f, float(outputHeight_) - centre.y - hgt * 0.5f, w,
                          hgt};
            SDL_RenderCopyExF(renderer_, p.texture, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
            continue;
        }
        SDL_FRect dst{topLeft.x + p.x * k, float(outputHeight_) - topLeft.y + p.y * k,
                      float(p.width) * k, float(p.height) * k};
        if (!p.pixels || !BlendImage(renderer_, p.pixels, dst, sc))
            SDL_RenderCopyF(renderer_, p.texture, nullptr, &dst);
        if (p.underline) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, sc.r, sc.g, sc.b, sc.a);
            SDL_FRect line{dst.x, dst.y + dst.h * 0.9f, dst.w, std::max(1.0f, dst.h * 0.06f)};
            SDL_RenderFillRectF(renderer_, &line);
        }
    }

    // The caret of the text input being edited.
    if (engine::InputField* field = focusedField_;
        field && field->textComponent() == &text &&
        std::fmod(engine::Time::realtimeSinceStartup(), 1.0f) < 0.55f) {
        const SDL_Color sc = ToSdlColor(effective);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, sc.r, sc.g, sc.b, 255);
        const float caretH =
            layout.caretHeight > 0.0f ? layout.caretHeight : text.fontSize() * base;
        SDL_FRect bar{topLeft.x + layout.caretX * k + 1.0f,
                      float(outputHeight_) - topLeft.y + layout.caretY * k,
                      std::max(2.0f, 2.0f * k * base), caretH * k};
        SDL_RenderFillRectF(renderer_, &bar);
    }
}

}  // namespace platform::sdl
