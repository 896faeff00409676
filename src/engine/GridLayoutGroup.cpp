/*
 * Places children in equal cells. Measuring and arranging both turn the child count into columns
 * and rows through GridShape, which reads the current width when the grid is flexible, so the
 * preferred height then depends on a width set beforehand. Arrange aligns the block of cells as a
 * whole inside the padding, then mirrors indices for the start corner.
 */
#include "engine/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/RectTransform.h"

namespace engine {

glm::ivec2 GridLayoutGroup::GridShape(int cells) const {
    if (cells <= 0) return {0, 0};
    int columns = 1;
    int count = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = count;
            break;
        case Constraint::FixedRowCount:
            // Rounds up: 7 cells in 3 rows need (7 + 2) / 3 = 3 columns.
            columns = (cells + count - 1) / count;
            break;
        case Constraint::Flexible: {
            RectTransform* self = rectTransform();
            float width = self ? self->rect().width - padding.horizontal() : 0.0f;
            float step = cellSize.x + spacing.x;
            // The last column has no spacing after it, so one spacing is added before dividing:
            // width 320, cells of 100 and spacing 10 give 330 / 110 = 3 columns.
            columns = step > 0.0f ? static_cast<int>(std::floor((width + spacing.x) / step)) : 1;
            columns = std::max(1, columns);
            break;
        }
    }
    columns = std::min(columns, cells);
    int rows = (cells + columns - 1) / columns;
    if (constraint == Constraint::FixedRowCount) rows = std::min(rows, count);
    return {columns, rows};
}

glm::vec2 GridLayoutGroup::PreferredSize() const {
    int cells = static_cast<int>(LayoutChildren().size());
    glm::ivec2 shape = GridShape(cells);
    RectTransform* self = rectTransform();
    float width = self ? self->rect().width : 0.0f;
    // A flexible grid reports its current width, since its columns were derived from that.
    if (constraint != Constraint::Flexible && shape.x > 0) {
        width = padding.horizontal() + shape.x * cellSize.x + (shape.x - 1) * spacing.x;
    }
    float height = padding.vertical();
    if (shape.y > 0) height += shape.y * cellSize.y + (shape.y - 1) * spacing.y;
    return {width, height};
}

void GridLayoutGroup::Arrange() {
    RectTransform* self = rectTransform();
    if (!self) return;
    auto children = LayoutChildren();
    int cells = static_cast<int>(children.size());
    if (cells == 0) return;
    glm::ivec2 shape = GridShape(cells);
    int columns = shape.x;
    int rows = shape.y;
    if (startAxis == Axis::Vertical) {
        // Filling down the columns first: as many rows as the height allows.
        rows = std::max(1, std::min(rows, cells));
        // The row count from GridShape stays and the columns are recounted: 5 cells with 4 fixed
        // columns give 2 rows, hence 3 columns.
        columns = (cells + rows - 1) / rows;
    }
    glm::vec2 used{columns * cellSize.x + (columns - 1) * spacing.x,
                   rows * cellSize.y + (rows - 1) * spacing.y};
    glm::vec2 inner = self->rect().size() - glm::vec2(padding.horizontal(), padding.vertical());
    glm::vec2 start{padding.left + (inner.x - used.x) * HorizontalFraction(childAlignment),
                    padding.top + (inner.y - used.y) * VerticalFractionFromTop(childAlignment)};
    bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < cells; ++i) {
        int col = startAxis == Axis::Horizontal ? i % columns : i / rows;
        int row = startAxis == Axis::Horizontal ? i / columns : i % rows;
        // Mirrors the index: of 3 columns, 0 becomes 2.
        if (fromRight) col = columns - 1 - col;
        if (fromBottom) row = rows - 1 - row;
        Place(*children[static_cast<size_t>(i)], start.x + col * (cellSize.x + spacing.x),
              start.y + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
}

}  // namespace engine
