#pragma once

#include <vector>

#include "engine/LayoutGroup.h"

namespace engine {

// Lays children out in one row (horizontal) or one column (vertical) with
// spacing between them. With control child size on an axis the group sets the
// children's sizes on it to their preferred sizes; with force expand the spare
// space is shared among them (along the row) or they fill it (across).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0.0f;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    glm::vec2 PreferredSize() const override;
    void Arrange() override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    bool vertical_;
    // Scratch kept between frames (each group its own, so nested groups
    // measuring one another never share one).
    mutable std::vector<RectTransform*> measured_;
    std::vector<RectTransform*> arranged_;
    std::vector<float> sizeAlong_, sizeAcross_, flex_;
};

}  // namespace engine
