#pragma once

#include <cstdint>
#include <vector>

namespace kv {

struct IconPosition {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const IconPosition&) const = default;
};

// Where Arrange Icons puts the minimised windows: side by side along the
// bottom of the window area from the left, a full row continuing in the row
// above it. A row holds at least one icon, however narrow the area; rows
// above the top edge are not moved back in (the area scrolls).
std::vector<IconPosition> IconRowPositions(int count, int32_t iconWidth, int32_t iconHeight,
                                           int32_t areaWidth, int32_t areaHeight);

}  // namespace kv
