#pragma once

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/EventSystemHandlers.h"
#include "engine/Graphic.h"
#include "engine/Ref.h"

namespace engine {

// Base of the interface controls (button, toggle, slider, drop-down, input
// field): an interactable flag, the visual state from the pointer, and the
// colour tint of a target graphic for each state. A control is interactable
// when its own flag and every enclosing CanvasGroup allow it; a control that is
// not still blocks pointers from the world, but does nothing.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    // Tints multiplied into the target graphic's colour per state.
    struct ColorBlock {
        Color normalColor = Color::white();
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1.0f;
        // Seconds the renderer may take to blend between tints.
        float fadeDuration = 0.1f;
    };

    bool interactable() const { return interactable_; }
    void setInteractable(bool v);
    // Own flag, enclosing canvas groups, and live.
    bool IsInteractable() const;

    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void setTargetGraphic(Graphic* g);
    const ColorBlock& colors() const { return colors_; }
    void setColors(const ColorBlock& c) { colors_ = c; }

    State currentState() const;
    bool isPointerDown() const { return pointerDown_; }
    bool isPointerInside() const { return pointerInside_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnSelect() override {
        selected_ = true;
        ApplyTint();
    }
    void OnDeselect() override {
        selected_ = false;
        ApplyTint();
    }

  protected:
    void Awake() override;
    void OnEnable() override { ApplyTint(); }
    void OnDisable() override;
    // Keeps the tint in step with canvas groups that change interactability.
    void LateUpdate() override { ApplyTint(); }
    void ApplyTint();

  private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    ColorBlock colors_;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
    bool selected_ = false;
};

}  // namespace engine
