#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/Behaviour.h"

namespace engine {

class RectTransform;

// The root of a tree of interface elements drawn over the world (screen-space
// overlay). Its RectTransform covers the screen; elements below it are laid out
// in canvas units, which the scaler maps to pixels. Canvases draw (and receive
// pointers) in increasing sortingOrder, ties in creation order; within a canvas
// later siblings draw on top of earlier ones and children on top of parents.
//
// Scaling: with ScaleWithScreenSize (the default) the factor blends the width
// and height ratios of the screen to the reference resolution (1080 x 1920
// portrait) logarithmically by matchWidthOrHeight (0 = width, 1 = height,
// default 0.5); with ConstantPixelSize it is scaleFactor as set.
//
// A canvas nested in another only sorts on its own with overrideSorting;
// otherwise it is part of the enclosing canvas.
class Canvas : public Behaviour {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void setOverrideSorting(bool value) { overrideSorting_ = value; }

    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode mode) { scaleMode_ = mode; }
    const glm::vec2& referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(const glm::vec2& r) { referenceResolution_ = r; }
    float matchWidthOrHeight() const { return match_; }
    void setMatchWidthOrHeight(float m) { match_ = m; }
    // Pixels per canvas unit.
    float scaleFactor() const;
    void setScaleFactor(float k) { constantScale_ = k; }

    // True when no enclosing canvas exists.
    bool isRootCanvas() const;
    // The outermost canvas of this one (itself when root).
    Canvas* rootCanvas() const;
    // The canvas that decides this one's draw order: itself when root or
    // overriding, else the enclosing one's.
    const Canvas* sortingCanvas() const;

    glm::vec2 screenSize() const;
    glm::vec2 screenSizeInCanvasUnits() const;
    RectTransform* rectTransform() const;

    // Enabled canvases that sort on their own, in drawing order (bottom first).
    static std::vector<Canvas*> SortedCanvases();
    // The same into `out` (cleared first), reusing its storage.
    static void SortedCanvases(std::vector<Canvas*>& out);
    // Runs layout (fitters and layout groups) over every canvas. The event
    // system calls it before routing pointers and the renderer before drawing.
    static void ForceUpdateCanvases();

  protected:
    void OnEnable() override;

  private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution_{1080.0f, 1920.0f};
    float match_ = 0.5f;
    float constantScale_ = 1.0f;
};

}  // namespace engine
