#pragma once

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
};

}  // namespace engine
