#pragma once

#include <glm/vec2.hpp>

#include "engine/LayoutGroup.h"

namespace engine {

// Children in a grid of equal cells, filled along the start axis from the start
// corner. The column count follows the constraint: as many as fit the width
// (Flexible), a fixed number of columns, or as many as a fixed row count needs.
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    glm::vec2 PreferredSize() const override;
    void Arrange() override;

    // Columns and rows for a number of cells at the current width.
    glm::ivec2 GridShape(int cells) const;
};

}  // namespace engine
