/*
 * Checks IconRowPositions with 100 x 30 icons in an area 300 high: the first row sits at y 270,
 * icons go left to right, and a row wraps 30 pixels up when the next icon would pass the area's
 * width.
 */
#include <gtest/gtest.h>

#include <vector>

#include "windows/windowarrange.h"

namespace kv {
namespace {

TEST(WindowArrange, IconsLineUpAlongTheBottomAndWrapUpwards)
{
    struct Case {
        const char* what;
        int count;
        int32_t areaWidth;
        std::vector<IconPosition> positions;
    };
    // Icons 100 x 30 in an area 300 pixels high.
    const Case cases[] = {
        {"none", 0, 500, {}},
        {"one row", 3, 500, {{0, 270}, {100, 270}, {200, 270}}},
        {"a full row continues above", 3, 250, {{0, 270}, {100, 270}, {0, 240}}},
        {"narrower than an icon: one a row", 2, 60, {{0, 270}, {0, 240}}},
    };
    // Each case's name goes into the failure message, so a failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(IconRowPositions(c.count, 100, 30, c.areaWidth, 300), c.positions) << c.what;
}

}  // namespace
}  // namespace kv
