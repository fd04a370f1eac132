/*
 * Maps the Region combo box's entries to their texts and to regions, giving empty text or the
 * entire track for numbers outside 0..2. RegionTest copies the song's From and To once, when it is
 * made.
 */
#include "trackops/region.h"

#include "song/song.h"

namespace kv {

std::string_view RegionText(int region)
{
    static constexpr std::string_view kTexts[kRegionCount] = {"Entire Track(s)", "Inside From/To Times",
                                                              "Selected Events"};
    return region >= 0 && region < kRegionCount ? kTexts[region] : std::string_view{};
}

Region RegionFromIndex(int32_t index)
{
    return index >= 0 && index < kRegionCount ? Region(index) : Region::kEntireTrack;
}

RegionTest::RegionTest(const Song& song, Region region) : m_region(region), m_from(song.from), m_to(song.to)
{
}

}  // namespace kv
