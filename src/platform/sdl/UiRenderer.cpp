#include "platform/sdl/UiRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "platform/sdl/FontLibrary.h"

namespace platform::sdl {

namespace {

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdlColor(const engine::Color& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

glm::vec2 Lerp(const glm::vec2& a, const glm::vec2& b, float t) {
    return a + (b - a) * t;
}

// One laid-out piece of text: a run's text on one line, with its style.
struct Piece {
    std::string text;
    int pixelSize;
    bool bold;
    engine::Color color;
    float raise;  // pixels above the baseline line position
    int width = 0;
    int height = 0;
};

}  // namespace

UiRenderer::UiRenderer(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), fonts_(fonts) {
    vertices_.reserve(6 * 256);
}

void UiRenderer::InstallMeasurer() {
    FontLibrary* fonts = &fonts_;
    engine::Text::SetMeasurer([fonts](const engine::Text& text, float) {
        int w = 0, h = 0;
        const int size = std::max(1, static_cast<int>(text.fontSize()));
        if (!fonts->Measure(text.shownText(), size, false, &w, &h)) {
            return glm::vec2(0.0f, text.fontSize());
        }
        return glm::vec2(static_cast<float>(w), static_cast<float>(h));
    });
}

void UiRenderer::Draw(int outputWidth, int outputHeight) {
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    engine::Canvas::ForceUpdateCanvases();
    for (engine::Canvas* canvas : engine::Canvas::SortedCanvases()) {
        if (canvas->isActiveAndEnabled()) DrawCanvas(*canvas);
    }
}

void UiRenderer::DrawCanvas(engine::Canvas& canvas) {
    DrawObject(*canvas.gameObject(), canvas);
}

void UiRenderer::DrawObject(engine::GameObject& object, const engine::Canvas& canvas) {
    if (!object.activeInHierarchy()) return;
    // A nested canvas that sorts on its own is drawn in its own turn.
    if (auto* nested = object.GetComponent<engine::Canvas>();
        nested && nested != &canvas && nested->sortingCanvas() == nested) {
        return;
    }
    for (const auto& component : object.components()) {
        if (auto* image = dynamic_cast<engine::Image*>(component.get())) {
            if (image->isActiveAndEnabled()) DrawImage(*image);
        } else if (auto* text = dynamic_cast<engine::Text*>(component.get())) {
            if (text->isActiveAndEnabled()) DrawText(*text, canvas.scaleFactor());
        }
    }
    for (size_t i = 0; i < object.childCount(); ++i) DrawObject(*object.child(i), canvas);
}

void UiRenderer::Quad(const std::array<glm::vec2, 4>& c, const engine::Color& color) {
    if (color.a <= 0.0f) return;
    SDL_Color sc = ToSdlColor(color);
    vertices_.clear();
    // Corners: bottom-left, top-left, top-right, bottom-right.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) vertices_.push_back(SDL_Vertex{ToSdl(c[i]), sc, SDL_FPoint{0, 0}});
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       nullptr, 0);
}

void UiRenderer::DrawImage(const engine::Image& image) {
    const engine::RectTransform* rect = image.rectTransform();
    if (!rect) return;
    auto c = rect->GetWorldCorners();
    engine::Color color = image.effectiveColor();
    if (image.type() == engine::Image::Type::Filled && image.fillAmount() < 1.0f) {
        const float f = image.fillAmount();
        if (f <= 0.0f) return;
        using FM = engine::Image::FillMethod;
        if (image.fillMethod() == FM::Horizontal) {
            if (image.fillOrigin() == 0) {
                c[2] = Lerp(c[1], c[2], f);
                c[3] = Lerp(c[0], c[3], f);
            } else {
                c[1] = Lerp(c[2], c[1], f);
                c[0] = Lerp(c[3], c[0], f);
            }
        } else {
            // Vertical fills, and radial ones drawn as a vertical reveal until
            // the renderer draws sectors.
            if (image.fillOrigin() == 0) {
                c[1] = Lerp(c[0], c[1], f);
                c[2] = Lerp(c[3], c[2], f);
            } else {
                c[0] = Lerp(c[1], c[0], f);
                c[3] = Lerp(c[2], c[3], f);
            }
        }
    }
    Quad(c, color);
}

void UiRenderer::DrawText(const engine::Text& text, float scale) {
    const engine::RectTransform* rect = text.rectTransform();
    if (!rect) return;
    const engine::Rect box = rect->screenRect();
    const engine::Color base = text.effectiveColor();
    const float baseSize = text.fontSize() * scale;

    // Lay the runs out into lines (explicit line breaks only, for now).
    std::vector<std::vector<Piece>> lines(1);
    for (const auto& run : text.parsed().runs()) {
        float size = (run.fontSize ? *run.fontSize * scale : baseSize) * run.sizeScale;
        float raise = 0.0f;
        if (run.script != engine::TextScript::Normal) {
            raise = run.script == engine::TextScript::Superscript ? size * 0.45f : -size * 0.15f;
            size *= 0.6f;
        }
        engine::Color color = run.color ? *run.color : text.color();
        color = color * engine::Color(1, 1, 1, base.a / std::max(text.color().a, 1e-6f));
        color.a = std::min(color.a, 1.0f);
        size_t start = 0;
        while (start <= run.text.size()) {
            size_t nl = run.text.find('\n', start);
            std::string part =
                run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!part.empty()) {
                lines.back().push_back(
                    Piece{part, std::max(1, static_cast<int>(std::lround(size))),
                          run.bold || text.fontStyle() == engine::Text::FontStyle::Bold ||
                              text.fontStyle() == engine::Text::FontStyle::BoldItalic,
                          color, raise});
            }
            if (nl == std::string::npos) break;
            lines.emplace_back();
            start = nl + 1;
        }
    }

    float totalHeight = 0.0f;
    std::vector<float> lineWidths, lineHeights;
    for (auto& line : lines) {
        float w = 0.0f, h = baseSize * 1.2f;
        for (auto& piece : line) {
            fonts_.Measure(piece.text, piece.pixelSize, piece.bold, &piece.width, &piece.height);
            w += static_cast<float>(piece.width);
            h = std::max(h, static_cast<float>(piece.height));
        }
        lineWidths.push_back(w);
        lineHeights.push_back(h * text.lineSpacing());
        totalHeight += lineHeights.back();
    }

    const float hx = engine::HorizontalFraction(text.alignment());
    const float vy = engine::VerticalFractionFromTop(text.alignment());
    float top = box.yMax() - (box.height - totalHeight) * vy;  // screen y, upward
    for (size_t li = 0; li < lines.size(); ++li) {
        float x = box.xMin() + (box.width - lineWidths[li]) * hx;
        const float lineBottom = top - lineHeights[li];
        for (const auto& piece : lines[li]) {
            int w = 0, h = 0;
            SDL_Texture* texture = fonts_.Text(piece.text, piece.pixelSize, piece.bold, &w, &h);
            if (texture) {
                SDL_Color sc = ToSdlColor(piece.color);
                SDL_SetTextureColorMod(texture, sc.r, sc.g, sc.b);
                SDL_SetTextureAlphaMod(texture, sc.a);
                const float y =
                    lineBottom + (lineHeights[li] - static_cast<float>(h)) * 0.5f + piece.raise;
                SDL_FRect dst{x, static_cast<float>(outputHeight_) - (y + static_cast<float>(h)),
                              static_cast<float>(w), static_cast<float>(h)};
                SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
            }
            x += static_cast<float>(w);
        }
        top = lineBottom;
    }
}

}  // namespace platform::sdl
