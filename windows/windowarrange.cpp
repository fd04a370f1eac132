/*
 * Places Arrange Icons' minimised windows in rows, filling from the bottom-left corner upwards.
 */
#include "windows/windowarrange.h"

#include <algorithm>

namespace kv {

std::vector<IconPosition> IconRowPositions(int count, int32_t iconWidth, int32_t iconHeight,
                                           int32_t areaWidth, int32_t areaHeight)
{
    std::vector<IconPosition> positions;
    if (count <= 0)
        return positions;
    // Clamping keeps a zero or negative size from dividing by zero.
    iconWidth = std::max<int32_t>(iconWidth, 1);
    iconHeight = std::max<int32_t>(iconHeight, 1);
    const int32_t perRow = std::max<int32_t>(areaWidth / iconWidth, 1);
    for (int i = 0; i < count; ++i) {
        const int32_t column = i % perRow;
        const int32_t row = i / perRow;
        // For an area of width 250 and height 400 with 100x30 icons, a row holds two icons, so the
        // third icon goes to (0, 340).
        positions.push_back({column * iconWidth, areaHeight - (row + 1) * iconHeight});
    }
    return positions;
}

}  // namespace kv
