#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Collider2D.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace Korvane::Selvo {

// Gives an interface element a 2D collider the size of its rectangle. The
// rectangle is measured at start and again each frame until it has a size
// (layouts may size it a few frames late), and while delayLoad is set the
// collider waits. type "Box" adds a box over the rectangle, "Circle" the
// largest circle inside it, scaled by scaler; any other type adds nothing. A
// collider already on the object is kept. With autoSize, a rectangle that
// shrinks (by more than 0.2 units) gets its collider made anew.
class Collider : public engine::Behaviour {
  public:
    static constexpr float kShrinkTolerance = 0.2f;

    std::string type = "Box";
    bool isTrigger = false;
    bool delayLoad = false;
    bool autoSize = false;
    float scaler = 1.0f;
    // This object's rectangle (set at start).
    engine::Ref<engine::RectTransform> rect;
    // The rectangle's size as last measured, canvas units.
    float width = 0.0f;
    float height = 0.0f;

    // Removes the collider of the current type and fits a new one.
    void Reload();
    // The collider this component fits, of its current type, or null.
    engine::Collider2D* shape() const;

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Routine Load();
    void AddShape();

    engine::Coroutine loading_;
};

}  // namespace Korvane::Selvo
