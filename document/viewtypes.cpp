/*
 * Maps view types to the class names the layout stores, by indexing a table in ViewType order, and
 * maps names back by a linear search.
 */
#include "document/viewtypes.h"

#include <array>

namespace kv {
namespace {

constexpr std::array<std::string_view, kLastViewType + 1> kClassNames = {
    "",       "CTrkList",    "CEvtList",    "CPiano", "CKeyboard", "CSongView",
    "CScore", "CStepRecord", "CController", "CMixer", "CDrumView",
};

}  // namespace

std::string_view ViewClassName(int type)
{
    // kNoView and out-of-range types give an empty name.
    return type > kNoView && type <= kLastViewType ? kClassNames[size_t(type)] : std::string_view();
}

int ViewTypeOfClass(std::string_view className)
{
    // The search starts at kTrkList, so an empty name never matches the kNoView slot.
    for (int t = kTrkList; t <= kLastViewType; ++t)
        if (kClassNames[size_t(t)] == className)
            return t;
    return kNoView;
}

bool IsSingleInstance(int type)
{
    return type == kKeyboard || type == kSongView || type == kStepRecord;
}

}  // namespace kv
