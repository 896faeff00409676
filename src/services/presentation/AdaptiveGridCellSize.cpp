/*
 * Runs the grid's two layout input passes once, and does nothing when the object has no grid.
 */
#include "services/presentation/AdaptiveGridCellSize.h"

#include "engine/GameObject.h"
#include "engine/GridLayoutGroup.h"

void AdaptiveGridCellSize::Start() {
    if (auto* grid = GetComponent<engine::GridLayoutGroup>()) {
        grid->CalculateLayoutInputHorizontal();
        grid->CalculateLayoutInputVertical();
    }
}
