/*
 * Records the interface into a draw list: it walks the sorted canvases and their object trees,
 * turning images into rectangles or convex polygons and texts into positioned, textured pieces.
 * Record sets the target list, output size, frame number and clip stack that the drawing helpers
 * read, so they depend on it having run first. Shapes are built in a y-up space along the
 * element's own axes and flipped to y-down output pixels at the end. Text layouts and measurements
 * are cached between frames and dropped once unused for a while. The point lists are shared
 * scratch space, so a helper must not hand one to a step that overwrites it.
 */
#include "platform/sdl/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
#include "platform/sdl/SpriteShape.h"

namespace platform::sdl {

namespace {

using glm::vec2;

Uint8 ToByte(float v) {
    // The comparison is false for NaN, which therefore becomes 0 instead of reaching lround, where
    // its result would be unspecified.
    if (!(v > 0.0f)) return 0;  // NaN too
    // A value of 0.5 gives 127.5, which rounds to 128.
    return static_cast<Uint8>(std::lround(std::min(v, 1.0f) * 255.0f));
}

SDL_Color ToSdlColor(const engine::Color& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Keeps the part of a convex polygon where dot(normal, p - origin) >= 0.
void ClipHalfPlane(const std::vector<vec2>& in, vec2 origin, vec2 normal, std::vector<vec2>& out) {
    // The output is emptied before the input is read, so the two must be different vectors.
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const vec2& a = in[i];
        const vec2& b = in[(i + 1) % n];
        const float da = glm::dot(normal, a - origin), db = glm::dot(normal, b - origin);
        // A point exactly on the line counts as inside.
        if (da >= 0.0f) out.push_back(a);
        // The edge crosses the line, and the distances say where: da = 3 and db = -1 put the new
        // point 3/4 of the way from a to b. The signs differ here, so the divisor is not zero, and
        // the normal's length cancels out.
        if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
    }
}

// Where a radial fill turns about, its start angle when filling clockwise
// (radians, counter-clockwise from +x with y up) and its whole sweep.
void RadialSetup(engine::Image::FillMethod method, int origin, float w, float h, vec2& pivot,
                 float& clockwiseStart, float& range) {
    using FM = engine::Image::FillMethod;
    const float deg = glm::pi<float>() / 180.0f;
    // Brings any origin into 0..3, negative ones included: -1 becomes 3.
    origin = ((origin % 4) + 4) % 4;
    if (method == FM::Radial90) {
        // The pivot is a corner. Origin 0 is the bottom-left one: a clockwise fill starts pointing
        // up at 90 degrees and ends pointing right at 0, which covers the whole box.
        const vec2 corners[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
        const float starts[4] = {90, 0, -90, -180};
        pivot = corners[origin];
        clockwiseStart = starts[origin] * deg;
        range = 90 * deg;
    } else if (method == FM::Radial180) {
        // The pivot is the middle of an edge. Origin 0 is the bottom edge: a clockwise fill starts
        // pointing left at 180 degrees, passes up through 90 and ends pointing right at 0.
        const vec2 edges[4] = {{w * 0.5f, 0}, {0, h * 0.5f}, {w * 0.5f, h}, {w, h * 0.5f}};
        const float starts[4] = {180, 90, 0, -90};
        pivot = edges[origin];
        clockwiseStart = starts[origin] * deg;
        range = 180 * deg;
    } else {
        // The pivot is the centre, and the origin picks where the full turn begins: 0 is straight
        // down, 1 right, 2 up, 3 left.
        const float starts[4] = {-90, 0, 90, 180};
        pivot = {w * 0.5f, h * 0.5f};
        clockwiseStart = starts[origin] * deg;
        range = 360 * deg;
    }
}

// A newline is not among them, because AppendRun ends the line on it before asking.
bool IsBreakingSpace(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

UiRenderer::UiRenderer(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), fonts_(fonts) {
    // The largest outline is the circle's 48 points (rounded corners give at most 4 * 11 = 44),
    // and a cut through a convex shape adds few, so these lists rarely need to grow.
    points_.reserve(128);
    poly_.reserve(128);
    outline_.reserve(128);
    scratch_.reserve(128);
    shape_.reserve(128);
}

UiRenderer::~UiRenderer() {
    // The installed measurer captures this object, so leaving it in place would have later
    // measurements call into a destroyed renderer.
    if (measurerInstalled_) engine::Text::SetMeasurer(nullptr);
}

void UiRenderer::InstallMeasurer() {
    measurerInstalled_ = true;
    // The cache key is the text's serial doubled, plus 1 when there is a width limit. A text asked
    // for both its free and its limited size in one frame thus keeps two entries that do not
    // overwrite each other.
    engine::Text::SetMeasurer([this](const engine::Text& text, float maxWidth) {
        // Layouts ask every frame; the answer is kept until the text changes.
        Measured& m = measured_[text.serial() * 2 + (maxWidth > 0.0f ? 1 : 0)];
        m.lastFrame = frame_;
        // Packs the style, wrapping and rich text settings into one number, so a single comparison
        // covers them.
        const int style = static_cast<int>(text.fontStyle()) | (text.wordWrapping() ? 8 : 0) |
                          (text.richText() ? 16 : 0);
        if (m.source != text.text() || m.fontSize != text.fontSize() || m.maxWidth != maxWidth ||
            m.style != style || m.lineSpacing != text.lineSpacing()) {
            // Measured at scale 1 and at the text's set font size, so neither the canvas scale nor
            // automatic sizing enters the answer.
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
    own_.Begin(outputWidth, outputHeight);
    Record(outputWidth, outputHeight, own_);
    // Recording comes first and touches only the list; this call replays it on the renderer.
    own_.Draw(renderer_, SDL_Rect{0, 0, outputWidth, outputHeight});
}

void UiRenderer::Record(int outputWidth, int outputHeight, DrawList& out) {
    out_ = &out;
    // Infinity means that nothing on screen changes by itself. DrawCaret lowers it when a blinking
    // caret is due to change.
    untilChange_ = std::numeric_limits<double>::infinity();
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    // Advanced before the canvases update, so that any measurement asked for during that update is
    // stamped with this frame.
    ++frame_;
    clips_.clear();
    out.Clip(nullptr);
    engine::Canvas::ForceUpdateCanvases();
    // Fetched once per frame; DrawCaret compares each drawn text with this field.
    focusedField_ = engine::InputField::focusedField();
    engine::Canvas::SortedCanvases(canvases_);
    for (engine::Canvas* canvas : canvases_) {
        if (canvas->isActiveAndEnabled()) DrawObject(*canvas->gameObject(), *canvas);
    }
    out.Clip(nullptr);
    // Sweeps both caches every 120 frames, dropping entries unused for more than 120. A layout
    // last used in frame 60 survives the sweep at 180, where the gap is exactly 120, and goes at
    // 300.
    if (frame_ % 120 == 0) {
        for (auto it = layouts_.begin(); it != layouts_.end();)
            it = frame_ - it->second.lastFrame > 120 ? layouts_.erase(it) : std::next(it);
        for (auto it = measured_.begin(); it != measured_.end();)
            it = frame_ - it->second.lastFrame > 120 ? measured_.erase(it) : std::next(it);
    }
}

void UiRenderer::PushClip(const engine::Rect& r) {
    // Flips y-up to y-down: with an output 600 high, a top edge at 500 becomes row 100. The corner
    // rounds down and the size rounds up.
    SDL_Rect rect{int(std::floor(r.xMin())), int(std::floor(float(outputHeight_) - r.yMax())),
                  int(std::ceil(r.width)), int(std::ceil(r.height))};
    // An inner mask can only narrow the outer one, so the new clip is the overlap of both.
    if (!clips_.empty()) {
        SDL_Rect both;
        // Without overlap an empty rectangle is still pushed. That keeps pushes and pops paired,
        // and masks further inside overlap with it and stay empty too.
        if (!SDL_IntersectRect(&clips_.back(), &rect, &both)) both = SDL_Rect{0, 0, 0, 0};
        rect = both;
    }
    clips_.push_back(rect);
    out_->Clip(&clips_.back());
}

// Undoes one PushClip and brings back the enclosing clip, or no clip once the stack is empty. The
// stack must not be empty on entry.
void UiRenderer::PopClip() {
    clips_.pop_back();
    out_->Clip(clips_.empty() ? nullptr : &clips_.back());
}

void UiRenderer::DrawObject(engine::GameObject& object, const engine::Canvas& canvas) {
    // Returning here leaves out the whole subtree, as the children are reached from this call.
    if (!object.activeInHierarchy()) return;
    // A nested canvas that sorts on its own is drawn in its own turn.
    if (auto* nested = object.GetComponent<engine::Canvas>();
        nested && nested != &canvas && nested->sortingCanvas() == nested) {
        return;
    }
    // Remembers whether a clip was really pushed, since a mask on an object without a rect
    // transform pushes none and must not pop one.
    bool masked = false;
    if (auto* mask = object.GetComponent<engine::RectMask2D>();
        mask && mask->isActiveAndEnabled()) {
        if (auto* rt = engine::AsRectTransform(object.transform())) {
            PushClip(rt->screenRect());
            masked = true;
        }
    }
    // The clip is already in force, so a mask also cuts the images and texts of its own object.
    for (const auto& component : object.components()) {
        if (auto* image = engine::ComponentAs<engine::Image>(component.get())) {
            if (image->isActiveAndEnabled()) DrawImage(*image, object);
        } else if (auto* text = engine::ComponentAs<engine::Text>(component.get())) {
            if (text->isActiveAndEnabled()) DrawText(*text, canvas);
        }
    }
    // Children come after the object's own components and in order, so they cover their parent and
    // later siblings cover earlier ones.
    for (size_t i = 0; i < object.childCount(); ++i) DrawObject(*object.child(i), canvas);
    if (masked) PopClip();
}

void UiRenderer::FillPolygon(const engine::Color& color, bool hard) {
    // An outline that clipping has cut away entirely arrives here with fewer than three points.
    if (poly_.size() < 3 || color.a <= 0.0f) return;
    points_.clear();
    for (const vec2& p : poly_) points_.push_back(ToSdl(p));
    // Hard edges are for pieces that abut, such as the quads of a partly filled ring or the wedges
    // of a large sector, where softened edges would show as seams.
    if (hard) {
        out_->Convex(points_.data(), static_cast<int>(points_.size()), ToSdlColor(color));
    } else {
        out_->Smooth(points_.data(), static_cast<int>(points_.size()), ToSdlColor(color));
    }
}

Shape UiRenderer::ShapeOf(const engine::Image& image, const engine::GameObject& object, int depth) {
    switch (image.role()) {
        case engine::ImageRole::Key:
            return Shape{ShapeKind::Rounded, 18.0f};
        case engine::ImageRole::Check:
            return Shape{ShapeKind::Check, 0.0f};
        case engine::ImageRole::Overlay:
            // An overlay takes the shape of the image on its parent, which may itself be an
            // overlay. The depth limit stops the climb, and then, as with a parent that has no
            // image, the shape is a plain rectangle.
            if (const engine::GameObject* parent = object.parent(); parent && depth < 3) {
                if (const auto* under = parent->GetComponent<engine::Image>())
                    return ShapeOf(*under, *parent, depth + 1);
            }
            return Shape{};
        case engine::ImageRole::Sprite:
        default:
            // An empty name skips the sprite table. The entry found there is copied into the
            // result.
            return image.sprite().empty() ? Shape{} : sprites_.Get(image.sprite());
    }
}

engine::Color UiRenderer::ImageColour(const engine::Image& image,
                                      const engine::Selectable* control) {
    engine::Color color = image.effectiveColor();
    // Only the graphic the control names as its target is greyed; other images on the same object
    // keep their colours.
    if (control && control->targetGraphic() == &image && !control->IsInteractable()) {
        // Disabled controls lose most of their colour.
        const float grey = color.r * 0.3f + color.g * 0.59f + color.b * 0.11f;
        // Each channel keeps 35% of its distance from the grey. Pure red has grey 0.3, so it
        // becomes 0.3 + 0.7 * 0.35 = 0.545 red, with 0.195 green and blue. Alpha is untouched.
        color = engine::Color(grey + (color.r - grey) * 0.35f, grey + (color.g - grey) * 0.35f,
                              grey + (color.b - grey) * 0.35f, color.a);
    }
    return color;
}

bool UiRenderer::PlaceImage(const engine::RectTransform& rect, bool pressed, ImageFrame& frame) {
    frame.corners = rect.GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
    auto& c = frame.corners;
    if (pressed) {
        // A pressed button sinks a little into the panel.
        const vec2 centre = (c[0] + c[2]) * 0.5f;
        // Shrinks the corners toward the centre, so a 100 pixel wide button is drawn 96 wide.
        for (auto& p : c) p = centre + (p - centre) * 0.96f;
    }
    // The bottom and left edges give the element's own x and y axes, whichever way it is turned.
    const vec2 ex = c[3] - c[0], ey = c[1] - c[0];
    frame.w = glm::length(ex);
    frame.h = glm::length(ey);
    // Must come before the divisions below, which need both lengths to be above zero. The caller
    // then draws nothing.
    if (frame.w <= 0.0f || frame.h <= 0.0f) return false;
    frame.ux = ex / frame.w;
    frame.uy = ey / frame.h;
    // A rect 200 units wide that covers 300 pixels gives 1.5, so a ring width of 8 units becomes
    // 12 pixels. The pressed shrink is already included.
    frame.unit = rect.rect().width > 0.0f ? frame.w / rect.rect().width : 1.0f;  // px per unit
    return true;
}

void UiRenderer::FillUprightRect(const ImageFrame& frame, const engine::Color& color) {
    const auto& c = frame.corners;
    // Taking the minimum and maximum of two opposite corners also handles a mirrored or
    // half-turned element, whose first corner is not at the bottom left.
    SDL_FRect r{std::min(c[0].x, c[2].x), float(outputHeight_) - std::max(c[0].y, c[2].y),
                std::abs(c[2].x - c[0].x), std::abs(c[2].y - c[0].y)};
    const SDL_Color sc = ToSdlColor(color);
    // An opaque colour replaces what is beneath it, so blending can be turned off without changing
    // the result.
    out_->Rect(r, sc, sc.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void UiRenderer::DrawVignette(const ImageFrame& frame, const engine::Color& color) {
    const auto& c = frame.corners;
    // The frame in whole output pixels, y down.
    const int left = int(std::lround(std::min(c[0].x, c[2].x)));
    const int right = int(std::lround(std::max(c[0].x, c[2].x)));
    const int top = int(std::lround(float(outputHeight_) - std::max(c[0].y, c[2].y)));
    const int bottom = int(std::lround(float(outputHeight_) - std::min(c[0].y, c[2].y)));
    const int w = right - left, h = bottom - top;
    // The band is a fifth of the shorter side: 1920 by 1080 gives 216 pixels. A side under 3
    // pixels rounds to 0, and nothing is drawn.
    const int depth = std::min(int(std::lround(float(std::min(w, h)) * 0.2f)), std::min(w, h) / 2);
    if (depth <= 0) return;
    // Ring i is the one pixel wide rectangle i pixels in from the edges; its
    // strength falls with the square of the distance, without a step. Rings
    // of one strength next to each other (their alphas round alike) are one
    // frame of them, drawn as four strips that tile it exactly, so no pixel
    // is blended twice: the same pixels as ring by ring, in fewer commands.
    auto strength = [&](int i) {
        // Measured at the middle of the pixel. With a depth of 10, ring 0 has t = 0.95 and about
        // 90% of the alpha, while ring 9 has t = 0.05 and 0.25%.
        const float t = 1.0f - (float(i) + 0.5f) / float(depth);
        engine::Color ring = color;
        ring.a = color.a * t * t;
        return ToSdlColor(ring);
    };
    for (int i = 0; i < depth;) {
        const SDL_Color sc = strength(i);
        int k = 1;
        // Counts the following rings whose colour is the same after rounding to bytes; k becomes
        // the thickness of the merged frame.
        for (; i + k < depth; ++k) {
            const SDL_Color next = strength(i + k);
            if (next.r != sc.r || next.g != sc.g || next.b != sc.b || next.a != sc.a) break;
        }
        if (sc.a != 0) {
            const float x0 = float(left + i), x1 = float(right - i), y0 = float(top + i),
                        y1 = float(bottom - i), fk = float(k);
            // The top and bottom strips take the full width and the side strips fit between them.
            // For a 100 by 60 frame with k = 2 that is two strips of 100 by 2 and two of 2 by 56.
            const SDL_FRect strips[4] = {{x0, y0, x1 - x0, fk},
                                         {x0, y1 - fk, x1 - x0, fk},
                                         {x0, y0 + fk, fk, y1 - y0 - 2.0f * fk},
                                         {x1 - fk, y0 + fk, fk, y1 - y0 - 2.0f * fk}};
            for (const SDL_FRect& strip : strips)
                if (strip.w > 0.0f && strip.h > 0.0f) out_->Rect(strip, sc, SDL_BLENDMODE_BLEND);
        }
        // Since k is at least 1 the loop moves on, also past rings too faint to draw.
        i += k;
    }
}

void UiRenderer::Emit(const ImageFrame& frame, const std::vector<vec2>& local,
                      const engine::Color& color, vec2 offset, bool hard) {
    // Maps each local point onto the screen from the bottom-left corner along the element's axes.
    // The offset is added in screen pixels and is not turned with the element. The list passed in
    // must not be poly_, which is cleared first.
    poly_.clear();
    for (const vec2& p : local)
        poly_.push_back(frame.corners[0] + frame.ux * p.x + frame.uy * p.y + offset);
    FillPolygon(color, hard);
}

void UiRenderer::EmitFilled(const engine::Image& image, const ImageFrame& frame,
                            const std::vector<vec2>& base, const engine::Color& color) {
    using FM = engine::Image::FillMethod;
    // DrawImage has already dealt with amounts of 0 or less and of 1 or more, so this lies
    // strictly between.
    const float f = image.fillAmount();
    if (image.fillMethod() == FM::Horizontal || image.fillMethod() == FM::Vertical) {
        const bool horizontal = image.fillMethod() == FM::Horizontal;
        const bool fromStart = image.fillOrigin() == 0;
        const vec2 axis = horizontal ? vec2(1, 0) : vec2(0, 1);
        const float extent = horizontal ? frame.w : frame.h;
        // The cut sits at the filled share of the extent. At width 200 and amount 0.25, filling
        // from the start cuts at x = 50 and keeps 0..50; from the other end it cuts at 150 and
        // keeps 150..200.
        const vec2 origin = axis * (fromStart ? f * extent : (1.0f - f) * extent);
        ClipHalfPlane(base, origin, fromStart ? -axis : axis, scratch_);
        Emit(frame, scratch_, color, {0, 0});
        return;
    }
    // Radial: the sector swept so far, in wedges of at most a quarter turn
    // (each convex), each cut out of the shape.
    vec2 pivot;
    float start = 0.0f, range = 0.0f;
    RadialSetup(image.fillMethod(), image.fillOrigin(), frame.w, frame.h, pivot, start, range);
    const float sweep = f * range;
    // The wedges below are laid counter-clockwise, so a clockwise fill begins at its far end,
    // start - sweep, and runs up to the start angle.
    float from = image.fillClockwise() ? start - sweep : start;
    // A counter-clockwise fill of a quarter or half turn begins at the edge where the clockwise
    // one ends. For a quarter about the bottom-left corner that is 90 - 90 = 0 degrees, growing
    // upward. A full turn begins at the start angle itself.
    if (!image.fillClockwise() && range < glm::two_pi<float>()) from = start - range;
    float remaining = sweep;
    // The small tolerance keeps a rounding remainder from producing one more, nearly empty wedge.
    while (remaining > 1e-5f) {
        // Two half-planes through the pivot can cut out a wedge only while its angle is below half
        // a turn, so larger sweeps go in steps.
        const float step = std::min(remaining, glm::half_pi<float>());
        const float a0 = from, a1 = from + step;
        const vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
        // Keeps the side counter-clockwise of the wedge's first ray; the next call keeps the side
        // clockwise of its last ray. The first result goes to scratch_ and the second to shape_,
        // so the base outline must be neither of them and stays intact for the next wedge.
        ClipHalfPlane(base, pivot, {-d0.y, d0.x}, scratch_);
        ClipHalfPlane(scratch_, pivot, {d1.y, -d1.x}, shape_);
        // A sweep beyond a quarter turn consists of several wedges that touch, so these get hard
        // edges.
        Emit(frame, shape_, color, {0, 0}, /*hard=*/sweep > glm::half_pi<float>());
        from = a1;
        remaining -= step;
    }
}

void UiRenderer::DrawRing(const engine::Image& image, const ImageFrame& frame, float width,
                          bool filled, const engine::Color& color) {
    // A ring is the band between two ellipses, drawn as quads.
    const float w = frame.w, h = frame.h;
    // The width stops at half the shorter side, where the hole closes; beyond that the inner
    // ellipse would turn inside out.
    const float t = std::min(width, std::min(w, h) * 0.5f);
    Outline(ShapeKind::Circle, w, h, 0.0f, scratch_);
    const size_t n = scratch_.size();
    const vec2 centre{w * 0.5f, h * 0.5f};
    // Scale factors from the outer ellipse to the inner one: a width of 100 and a band of 8 give
    // 42 / 50 = 0.84. PlaceImage has ruled out zero sizes, so the divisions hold.
    const float sx = (w * 0.5f - t) / (w * 0.5f), sy = (h * 0.5f - t) / (h * 0.5f);
    if (!filled) {
        // The whole ring: the outer ellipse less the inner one, both smooth.
        points_.clear();
        holePoints_.clear();
        for (size_t i = 0; i < n; ++i) {
            const vec2 a = scratch_[i];
            // Both outlines come from the same 48 points, the inner one pulled toward the centre.
            const vec2 ai = centre + (a - centre) * vec2(sx, sy);
            points_.push_back(ToSdl(frame.corners[0] + frame.ux * a.x + frame.uy * a.y));
            holePoints_.push_back(ToSdl(frame.corners[0] + frame.ux * ai.x + frame.uy * ai.y));
        }
        out_->Smooth(points_.data(), int(n), ToSdlColor(color), holePoints_.data(), int(n));
        return;
    }
    // The quads are built in shape_ because scratch_ still holds the outer ellipse and Emit
    // overwrites poly_.
    std::vector<vec2>& quad = shape_;
    for (size_t i = 0; i < n; ++i) {
        const vec2 a = scratch_[i], b = scratch_[(i + 1) % n];
        const vec2 ai = centre + (a - centre) * vec2(sx, sy);
        const vec2 bi = centre + (b - centre) * vec2(sx, sy);
        // Inner, outer, next outer, next inner: this order goes around the quad without crossing
        // itself.
        quad.assign({ai, a, b, bi});
        if (filled) {
            // A ring's fill keeps whole segments up to the amount.
            const float angle =
                std::atan2((a + b).y * 0.5f - centre.y, (a + b).x * 0.5f - centre.x);
            vec2 pivot;
            float start = 0, range = 0;
            RadialSetup(engine::Image::FillMethod::Radial360, image.fillOrigin(), w, h, pivot,
                        start, range);
            // How far the middle of the segment lies from the start angle, measured in the
            // direction of the fill.
            float d = image.fillClockwise() ? start - angle : angle - start;
            // The remainder of a negative number stays negative, so two full turns are added
            // first. The difference is never below -2 pi, so the sum is positive and the result
            // lies in 0 up to a full turn.
            d = std::fmod(d + glm::two_pi<float>() * 2.0f, glm::two_pi<float>());
            // On a round ring a quarter fill keeps the segments with middles at 3.75 to 86.25
            // degrees from the start, which are 12 of the 48.
            if (d > image.fillAmount() * glm::two_pi<float>()) continue;
        }
        Emit(frame, quad, color, {0, 0}, /*hard=*/true);
    }
}

void UiRenderer::DrawCheck(const ImageFrame& frame, const engine::Color& color) {
    // A tick: a short and a long stroke meeting at the bottom.
    const float w = frame.w, h = frame.h;
    // The stroke is 14% of the shorter side, 14 pixels for 100, but at least 2 so that a small
    // tick stays visible.
    const float t = std::max(2.0f, std::min(w, h) * 0.14f);
    auto Stroke = [&](vec2 a, vec2 b) {
        vec2 d = b - a;
        const float len = glm::length(d);
        // Guards the divisions by the length below.
        if (len <= 0.0f) return;
        // Half the thickness, at right angles to the stroke; the corners lie this far to either
        // side of its centre line.
        const vec2 n = vec2(-d.y, d.x) / len * (t * 0.5f);
        // Lengthens the stroke at both ends by 0.35 of its thickness, so the two strokes overlap
        // at the bend and leave no notch.
        d = d / len * (t * 0.35f);
        shape_.assign({a - n - d, b - n + d, b + n + d, a + n - d});
        Emit(frame, shape_, color, {0, 0});
    };
    // As shares of the box with y up, so 0.18 of the height is near the bottom.
    const vec2 low{w * 0.4f, h * 0.18f};
    Stroke({w * 0.15f, h * 0.5f}, low);
    Stroke(low, {w * 0.88f, h * 0.85f});
}

void UiRenderer::DrawFinger(const ImageFrame& frame, const engine::Color& color) {
    // A pointing finger: the finger itself over a rounded fist.
    const float w = frame.w, h = frame.h;
    const engine::Color edge(color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a);
    // The first pass draws both parts slightly enlarged in a darker colour, the second both at
    // true size. Finishing the dark pass for both parts first lets the second cover the dark edges
    // where finger and fist overlap, which leaves an edge around the joined figure.
    for (int pass = 0; pass < 2; ++pass) {
        // The edge is 3% of the width, 6 pixels for 200, and at least 2.
        const float grow = pass == 0 ? std::max(2.0f, w * 0.03f) : 0.0f;
        const engine::Color& col = pass == 0 ? edge : color;
        Outline(ShapeKind::Pill, w * 0.3f + grow * 2, h * 0.62f + grow * 2, 0.0f, outline_);
        // Growing by twice the edge and moving back by one edge keeps the enlarged part centred on
        // the true one. The finger spans 0.35 to 0.65 of the width and 0.38 of the height up to
        // the top.
        for (auto& p : outline_) p += vec2(w * 0.35f - grow, h * 0.38f - grow);
        Emit(frame, outline_, col, {0, 0});
        Outline(ShapeKind::Rounded, w * 0.8f + grow * 2, h * 0.5f + grow * 2, w * 0.2f, outline_);
        // The fist spans 0.1 to 0.9 of the width and the lower half of the height, so it overlaps
        // the finger from 0.38 to 0.5.
        for (auto& p : outline_) p += vec2(w * 0.1f - grow, -grow);
        Emit(frame, outline_, col, {0, 0});
    }
}

void UiRenderer::DrawImage(const engine::Image& image, const engine::GameObject& object) {
    const engine::RectTransform* rect = image.rectTransform();
    if (!rect) return;
    const engine::Selectable* control = object.GetComponent<engine::Selectable>();
    const engine::Color color = ImageColour(image, control);
    if (color.a <= 0.0f) return;
    // The pressed look and the shadow belong to the control's target graphic, not to other images
    // on the same object.
    const bool isTarget = control && control->targetGraphic() == &image;
    const bool pressed = isTarget && control->currentState() == engine::Selectable::State::Pressed;
    ImageFrame frame;
    if (!PlaceImage(*rect, pressed, frame)) return;

    const Shape shape = ShapeOf(image, object);
    // A filled image at full amount counts as unfilled, so it can take the direct rectangle path
    // and the smooth whole ring.
    const bool filled = image.type() == engine::Image::Type::Filled && image.fillAmount() < 1.0f;
    if (filled && image.fillAmount() <= 0.0f) return;
    switch (shape.kind) {
        case ShapeKind::Rect:
            // Plain, upright rectangles take the renderer's fast rectangle fill.
            if (!filled && std::abs(frame.ux.y) < 1e-4f) return FillUprightRect(frame, color);
            // A turned or partly filled rectangle goes on as a polygon.
            break;
        case ShapeKind::Ring:
            // Shape sizes are in canvas units, and frame.unit turns them into pixels.
            return DrawRing(image, frame, shape.size * frame.unit, filled, color);
        case ShapeKind::Check:
            return DrawCheck(frame, color);
        case ShapeKind::Finger:
            return DrawFinger(frame, color);
        case ShapeKind::Vignette:
            // The vignette is made of upright strips, so it needs an element whose axes line up
            // with the screen.
            if (std::abs(frame.ux.y) < 1e-4f) return DrawVignette(frame, color);
            return;
        default:
            break;
    }
    Outline(shape.kind, frame.w, frame.h, shape.size * frame.unit, outline_);
    // The shadow is drawn first so that the shape covers it. It moves against the element's up
    // axis by 6 units, at least 2 pixels, and fades with the image's alpha. Emit leaves outline_
    // unchanged, so the same points serve again below. A pressed control loses its shadow.
    if (isTarget && !pressed &&
        (shape.kind == ShapeKind::Rounded || shape.kind == ShapeKind::Pill)) {
        // Raised controls cast a short shadow below.
        Emit(frame, outline_, engine::Color(0.0f, 0.0f, 0.0f, 0.35f * color.a),
             -frame.uy * std::max(2.0f, frame.unit * 6.0f));
    }
    if (filled) {
        EmitFilled(image, frame, outline_, color);
    } else {
        Emit(frame, outline_, color, {0, 0});
    }
}

void UiRenderer::FinishLine(const engine::Text& text, LineCursor& at, Layout& out) {
    // Trailing spaces do not count toward the line's width.
    while (out.pieces.size() > at.lineStart && !out.pieces.back().text.empty() &&
           IsBreakingSpace(out.pieces.back().text.back())) {
        auto& last = out.pieces.back();
        while (!last.text.empty() && IsBreakingSpace(last.text.back())) last.text.pop_back();
        // A piece made up of nothing but spaces is removed, and the loop goes on to the piece
        // before it.
        if (last.text.empty()) out.pieces.pop_back();
    }
    // The pieces of the line side by side, on a shared baseline.
    float px = 0.0f, ascent = 0.0f, descent = 0.0f;
    for (size_t i = at.lineStart; i < out.pieces.size(); ++i) {
        Piece& p = out.pieces[i];
        // Measured again as a whole piece, because the text was joined from separately measured
        // tokens and may have just lost its trailing spaces.
        fonts_.Measure(p.text, p.pixelSize, p.bold, &p.width, &p.height, p.italic);
        p.x = px;
        px += float(p.width);
        p.line = at.lineIndex;
        const float a = float(fonts_.Ascent(p.pixelSize, p.bold));
        // Raised, lowered and shrunken script pieces do not stretch the line, so its height stays
        // that of the normal text.
        if (!p.script) {
            ascent = std::max(ascent, a);
            descent = std::max(descent, float(p.height) - a);
        }
    }
    // A line that is empty or holds just script pieces gets its height from the base size: at 20
    // pixels, 18.6 above the baseline and 4.8 below.
    if (ascent == 0.0f && descent == 0.0f) {
        ascent = at.baseSize * 0.93f;
        descent = at.baseSize * 0.24f;
    }
    for (size_t i = at.lineStart; i < out.pieces.size(); ++i) {
        Piece& p = out.pieces[i];
        // The y of a piece is its top, counted downward. In a line with ascent 30, a piece with
        // ascent 20 starts 10 lower, which puts both on one baseline; a positive raise lifts it
        // again.
        p.y = at.y + ascent - float(fonts_.Ascent(p.pixelSize, p.bold)) - p.raise;
    }
    at.blockWidth = std::max(at.blockWidth, px);
    // Overwritten by each line, so after the last one the caret stands at the end of the text.
    out.caretX = px;
    out.caretY = at.y;
    out.caretHeight = ascent + descent;
    // The spacing factor scales the whole advance, also after the last line, so it counts in the
    // block's height.
    at.y += (ascent + descent) * text.lineSpacing();
    // The next line begins behind the pieces finished so far; x restarts while y and the block
    // width carry on.
    at.lineStart = out.pieces.size();
    ++at.lineIndex;
    at.x = 0.0f;
}

UiRenderer::Piece UiRenderer::StyleOf(const engine::Text& text, const engine::TextRun& run,
                                      const LineCursor& at) const {
    const bool styleBold = text.fontStyle() == engine::Text::FontStyle::Bold ||
                           text.fontStyle() == engine::Text::FontStyle::BoldItalic;
    const bool styleItalic = text.fontStyle() == engine::Text::FontStyle::Italic ||
                             text.fontStyle() == engine::Text::FontStyle::BoldItalic;
    // A size set on the run is in canvas units and still needs the scale, while the base size
    // already contains it. The run's relative factor applies to either.
    float size = (run.fontSize ? *run.fontSize * at.scale : at.baseSize) * run.sizeScale;
    float raise = 0.0f;
    if (run.script != engine::TextScript::Normal) {
        // Taken from the full size before it shrinks: at 20 pixels a superscript rises 8.4 and a
        // subscript sinks 2.4, and both are then set at 12.4, rounded to 12.
        raise = run.script == engine::TextScript::Superscript ? size * 0.42f : -size * 0.12f;
        size *= 0.62f;
    }
    Piece style;
    // Very small sizes still ask the font for at least one pixel.
    style.pixelSize = std::max(1, int(std::lround(size)));
    style.bold = run.bold || styleBold;
    style.italic = run.italic || styleItalic;
    style.underline = run.underline;
    // DrawPieces colours these pieces by their own colour and the others by the text's current
    // one.
    style.ownColor = run.color.has_value();
    style.color = run.color ? *run.color : text.color();
    style.link = run.linkIndex;
    style.raise = raise;
    style.script = run.script != engine::TextScript::Normal;
    return style;
}

void UiRenderer::AppendRun(const engine::Text& text, const engine::TextRun& run, LineCursor& at,
                           Layout& out) {
    const Piece style = StyleOf(text, run, at);
    const std::string& s = run.text;
    size_t i = 0;
    // Starts closed for each run, so every run opens a piece in its own style, while the line
    // cursor carries over and lets several runs share a line.
    bool pieceOpen = false;
    while (i < s.size()) {
        if (s[i] == '\n') {
            // Two newlines in a row finish a line without pieces, which still takes up height.
            FinishLine(text, at, out);
            pieceOpen = false;
            ++i;
            continue;
        }
        size_t j = i;
        const bool space = IsBreakingSpace(s[i]);
        while (j < s.size() && s[j] != '\n' && IsBreakingSpace(s[j]) == space) ++j;
        // A token is an unbroken stretch of spaces or of other characters, so lines can break
        // between words while the spaces are kept as text.
        std::string_view token(s.data() + i, j - i);
        // The check for existing pieces spares the start of the text, so its indentation stays.
        if (space && out.pieces.size() == at.lineStart && at.x == 0.0f && at.wrap &&
            !out.pieces.empty()) {
            i = j;  // no leading spaces on a wrapped line
            continue;
        }
        int tw = 0, th = 0;
        fonts_.Measure(std::string(token), style.pixelSize, style.bold, &tw, &th, style.italic);
        // With 80 of 100 pixels used, a word of 30 moves to the next line. A word at the start of
        // a line is placed even if it is wider than the box, as a new line would not help. Spaces
        // never cause a break; FinishLine trims them at the end of a line.
        if (!space && at.wrap && at.x > 0.0f && at.x + float(tw) > at.maxWidth) {
            FinishLine(text, at, out);
            pieceOpen = false;
        }
        if (!pieceOpen) {
            out.pieces.push_back(style);
            out.pieces.back().text.clear();
            pieceOpen = true;
        }
        out.pieces.back().text.append(token);
        // This running width decides where lines break; FinishLine works out the final positions.
        at.x += float(tw);
        i = j;
    }
}

void UiRenderer::LayOut(const engine::Text& text, float scale, float fontSize, float maxWidth,
                        Layout& out) {
    out.pieces.clear();
    LineCursor at;
    at.scale = scale;
    at.baseSize = fontSize * scale;
    at.maxWidth = maxWidth;
    // A width of zero or less means no limit, so the text breaks at its newlines alone.
    at.wrap = text.wordWrapping() && maxWidth > 0.0f;
    for (const auto& run : text.parsed().runs()) AppendRun(text, run, at, out);
    // Closes the last line, which neither a newline nor wrapping has ended. Empty text gets one
    // line this way, and so a height and a caret.
    FinishLine(text, at, out);
    // Drop pieces that hold nothing.
    out.pieces.erase(std::remove_if(out.pieces.begin(), out.pieces.end(),
                                    [](const Piece& p) { return p.text.empty(); }),
                     out.pieces.end());
    out.width = at.blockWidth;
    out.height = at.y;
}

bool UiRenderer::LayoutIsCurrent(const Layout& layout, const engine::Text& text, float boxW,
                                 float boxH, float base, int alignment) const {
    // Everything here that differs forces a new layout. The eviction count is included because the
    // pieces hold textures from the font library. The text's colour is not, as DrawPieces reads it
    // on each draw.
    return layout.source == text.text() && layout.boxWidth == boxW && layout.boxHeight == boxH &&
           layout.scale == base && layout.fontSize == text.fontSize() &&
           layout.alignment == alignment && layout.wrap == text.wordWrapping() &&
           layout.autoSize == text.autoSize() && layout.lineSpacing == text.lineSpacing() &&
           layout.evictions == fonts_.evictions();
}

float UiRenderer::FitFontSize(const engine::Text& text, float base, float boxW, float boxH,
                              Layout& layout) {
    if (!text.autoSize()) return text.fontSize();
    // The largest whole size that fits the box.
    int lo = int(std::floor(text.fontSizeMin())), hi = int(std::ceil(text.fontSizeMax()));
    // Halves the range, assuming that a size too big for the box means all larger ones are too.
    // With 10 to 20 and 16 as the answer: 15 fits, 18 does not, 16 fits, 17 does not, leaving 16.
    while (lo < hi) {
        // Rounds up so that each step shrinks the range: with 10 and 11 left it tries 11, whereas
        // 10 would repeat for ever when it fits.
        const int mid = (lo + hi + 1) / 2;
        LayOut(text, base, float(mid), boxW, layout);
        // Half a pixel of leeway absorbs rounding in the sizes.
        if (layout.width <= boxW + 0.5f && layout.height <= boxH + 0.5f) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // If no tried size fits, this is the lower limit, which was not tried itself. The layout holds
    // the last attempt, so RefreshLayout lays the text out again.
    return float(std::max(lo, 1));
}

void UiRenderer::AlignLayout(const engine::Text& text, float boxW, float boxH, Layout& layout) {
    // Align each line in the box, and the block vertically.
    const float hx = engine::HorizontalFraction(text.alignment());
    const float vy = engine::VerticalFractionFromTop(text.alignment());
    // A block 40 high in a box of 100 with a fraction of 0.5 starts at 30. Text taller than the
    // box gives a negative offset and overflows.
    const float top = (boxH - layout.height) * vy;
    size_t lineBegin = 0;
    // Runs one step past the last piece to close the final line; the end test comes first, so no
    // piece is read there.
    for (size_t i = 0; i <= layout.pieces.size(); ++i) {
        const bool newLine =
            i == layout.pieces.size() || layout.pieces[i].line != layout.pieces[lineBegin].line;
        if (!newLine) continue;
        float lineWidth = 0.0f;
        // The line's width is its furthest right edge, from the positions FinishLine gave.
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
    // Until here caretX is the width of the last line, so the caret shifts as that line does: a
    // width of 60 in a box of 200 at fraction 0.5 gives 70 + 60 = 130.
    layout.caretX = (boxW - lastWidth) * hx + lastWidth;
    if (layout.pieces.empty()) layout.caretX = boxW * hx;
    layout.caretY += top;
}

void UiRenderer::RefreshLayout(const engine::Text& text, float base, float boxW, float boxH,
                               Layout& layout) {
    // The style and the rich text flag share the number with the alignment, each in its own higher
    // bits, so that a change in one of them also makes the layout stale.
    const int alignment = static_cast<int>(text.alignment()) |
                          (static_cast<int>(text.fontStyle()) << 8) |
                          (text.richText() ? 1 << 12 : 0);
    if (LayoutIsCurrent(layout, text, boxW, boxH, base, alignment)) return;
    layout.source = text.text();
    layout.boxWidth = boxW;
    layout.boxHeight = boxH;
    layout.scale = base;
    layout.fontSize = text.fontSize();
    layout.alignment = alignment;
    layout.wrap = text.wordWrapping();
    layout.autoSize = text.autoSize();
    layout.lineSpacing = text.lineSpacing();
    const float size = FitFontSize(text, base, boxW, boxH, layout);
    // Needed after the size search too, as the last size tried need not be the chosen one.
    LayOut(text, base, size, boxW, layout);
    AlignLayout(text, boxW, boxH, layout);
    // Textures are fetched for the final pieces only, not for the sizes tried on the way. The
    // width and height are replaced by those of the rendered text.
    for (Piece& p : layout.pieces) {
        p.texture =
            fonts_.Text(p.text, p.pixelSize, p.bold, &p.width, &p.height, p.italic, &p.pixels);
        // Identifies the piece's picture by its text, pixel size and style. The size is shifted by
        // two bits to leave the lowest two for bold and italic.
        p.content = std::hash<std::string>{}(p.text) * 0x9E3779B97F4A7C15ull ^
                    uint64_t(p.pixelSize) << 2 ^ uint64_t(p.bold) << 1 ^ uint64_t(p.italic);
    }
    layout.evictions = fonts_.evictions();
}

void UiRenderer::WriteLinkRegions(engine::Text& text, const Layout& layout, const engine::Rect& own,
                                  float base) {
    // Link regions in the text's own space, for pointer look-ups.
    const size_t links = text.parsed().links().size();
    // Also keeps the divisions by the scale below away from zero.
    if (links == 0 || text.linkRegions().size() == links || base <= 0.0f) return;
    // One list per link, because a link may cover several pieces and lines.
    std::vector<std::vector<engine::Rect>> regions(links);
    for (const Piece& p : layout.pieces) {
        if (p.link < 0 || size_t(p.link) >= links) continue;
        // Turns layout pixels back into the text's units: at scale 2, a piece at x = 40 starts 20
        // units from the left edge. Vertically it counts down from the top edge, since piece
        // positions grow downward.
        const float left = own.xMin() + p.x / base;
        const float topY = own.yMax() - p.y / base;
        regions[size_t(p.link)].push_back(engine::Rect(
            left, topY - float(p.height) / base, float(p.width) / base, float(p.height) / base));
    }
    text.setLinkRegions(std::move(regions));
}

UiRenderer::TextFrame UiRenderer::PlaceText(const engine::RectTransform& rect, float boxW) const {
    // On screen: the box's top-left corner, scaled by any scale the element
    // has beyond the canvas's (a zooming banner, a pressed key).
    TextFrame frame;
    const auto corners = rect.GetWorldCorners();
    const float screenW = glm::length(corners[3] - corners[0]);
    // The box width already includes the canvas scale, so this is 1 for an ordinary element and
    // 1.2 for one enlarged by a fifth.
    frame.k = boxW > 0.0f ? screenW / boxW : 1.0f;
    frame.topLeft = corners[1];
    const vec2 ex = corners[3] - corners[0], ey = corners[1] - corners[0];
    // An edge without length has no direction, so the plain axis stands in and avoids dividing by
    // zero.
    frame.ux = glm::length(ex) > 0.0f ? ex / glm::length(ex) : vec2(1, 0);
    frame.uy = glm::length(ey) > 0.0f ? ey / glm::length(ey) : vec2(0, 1);
    frame.turned = std::abs(frame.ux.y) > 1e-3f;
    // Negated because SDL counts angles clockwise in degrees, while these axes count
    // counter-clockwise with y up.
    frame.angle = -std::atan2(frame.ux.y, frame.ux.x) * 180.0 / glm::pi<double>();
    return frame;
}

void UiRenderer::DrawPiece(const Piece& p, const TextFrame& frame, SDL_Color sc) {
    const float k = frame.k;
    if (frame.turned) {
        // A turned element (a spinner, a tilted banner): each piece turns
        // about its own centre, placed along the element's axes.
        const float w = float(p.width) * k, hgt = float(p.height) * k;
        const vec2 centre =
            frame.topLeft + frame.ux * (p.x * k + w * 0.5f) - frame.uy * (p.y * k + hgt * 0.5f);
        // The target rectangle is upright around the turned centre; rotating each piece about that
        // point puts it where turning the whole text would.
        SDL_FRect dst{centre.x - w * 0.5f, float(outputHeight_) - centre.y - hgt * 0.5f, w, hgt};
        out_->Image(p.texture, p.pixels, p.content, dst, sc, true, frame.angle);
        return;
    }
    // Here only the corner's y needs flipping, as the piece's own y already runs downward.
    SDL_FRect dst{frame.topLeft.x + p.x * k, float(outputHeight_) - frame.topLeft.y + p.y * k,
                  float(p.width) * k, float(p.height) * k};
    out_->Image(p.texture, p.pixels, p.content, dst, sc, false, 0.0);
    if (p.underline) {
        SDL_FRect line{dst.x, dst.y + dst.h * 0.9f, dst.w, std::max(1.0f, dst.h * 0.06f)};
        out_->Rect(line, sc, SDL_BLENDMODE_BLEND);
    }
}

void UiRenderer::DrawPieces(const engine::Text& text, const Layout& layout,
                            const TextFrame& frame) {
    const engine::Color effective = text.effectiveColor();
    const engine::Color ownColor = text.color();
    // What fading adds beyond the text's own alpha: 0.8 shown as 0.4 gives 0.5, so a run with its
    // own opaque colour is drawn at 0.5. A text with almost no alpha of its own uses the effective
    // value, which avoids dividing by zero.
    const float alphaFactor = ownColor.a > 1e-6f ? effective.a / ownColor.a : effective.a;
    const engine::Color tint = text.tint();
    for (const Piece& p : layout.pieces) {
        if (!p.texture) continue;
        engine::Color c =
            p.ownColor ? p.color * engine::Color(tint.r, tint.g, tint.b, 1.0f) : effective;
        if (p.ownColor) c.a = std::min(1.0f, p.color.a * alphaFactor);
        const SDL_Color sc = ToSdlColor(c);
        if (sc.a != 0) DrawPiece(p, frame, sc);
    }
}

void UiRenderer::DrawCaret(const engine::Text& text, const Layout& layout, const TextFrame& frame,
                           float base) {
    // The caret of the text input being edited.
    engine::InputField* field = focusedField_;
    if (!field || field->textComponent() != &text) return;
    // Shown for 0.55 s of every second.
    const float phase = std::fmod(engine::Time::realtimeSinceStartup(), 1.0f);
    // Seconds until the caret next appears or disappears: at phase 0.2 it hides in 0.35, at 0.7 it
    // returns in 0.3. Set before the return below, so that the hidden part of the blink also asks
    // for its next change.
    untilChange_ = std::min(untilChange_, double(phase < 0.55f ? 0.55f - phase : 1.0f - phase));
    if (phase >= 0.55f) return;
    const SDL_Color sc = ToSdlColor(text.effectiveColor());
    const float k = frame.k;
    // Falls back to the font size in pixels when the layout gave no line height.
    const float caretH = layout.caretHeight > 0.0f ? layout.caretHeight : text.fontSize() * base;
    // The caret's position is in layout pixels like the pieces', so it takes the same scale and
    // flip, plus one pixel of space after the text.
    SDL_FRect bar{frame.topLeft.x + layout.caretX * k + 1.0f,
                  float(outputHeight_) - frame.topLeft.y + layout.caretY * k,
                  std::max(2.0f, 2.0f * k * base), caretH * k};
    // Uses the text's colour at full alpha, so the caret stays clear even in faint text.
    out_->Rect(bar, SDL_Color{sc.r, sc.g, sc.b, 255}, SDL_BLENDMODE_BLEND);
}

void UiRenderer::DrawText(engine::Text& text, const engine::Canvas& canvas) {
    const engine::RectTransform* rect = text.rectTransform();
    if (!rect) return;
    const engine::Rect own = rect->rect();
    const float base = canvas.scaleFactor();
    const float boxW = own.width * base, boxH = own.height * base;
    // Created on the first draw and found by serial afterwards; the frame stamp keeps it from the
    // sweep in Record.
    Layout& layout = layouts_[text.serial()];
    layout.lastFrame = frame_;
    // Comes first because the steps below read the pieces, their aligned positions and the caret
    // it produces.
    RefreshLayout(text, base, boxW, boxH, layout);
    WriteLinkRegions(text, layout, own, base);
    const TextFrame frame = PlaceText(*rect, boxW);
    DrawPieces(text, layout, frame);
    DrawCaret(text, layout, frame, base);
}

}  // namespace platform::sdl
