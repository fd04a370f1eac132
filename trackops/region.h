#pragma once

#include <cstdint>
#include <string_view>

#include "song/event.h"

namespace kv {

struct Song;

// Which events of a track a Track-menu command touches: the "&Region:" combo
// box of its dialog, entries in this order.
enum class Region : int32_t {
    kEntireTrack = 0,  // "Entire Track(s)": every event
    kFromTo = 1,       // "Inside From/To Times": From <= time <= To
    kSelected = 2,     // "Selected Events": the selected flag is set
};

inline constexpr int kRegionCount = 3;

// The combo box's text of a region; empty outside 0..2.
std::string_view RegionText(int region);
// A region typed or stored as a number; the entire track for any other.
Region RegionFromIndex(int32_t index);

// The region's test for one track. From and To are read when the track is
// processed (made), and the test is made on the event as it is when the
// walk reaches it.
class RegionTest {
public:
    RegionTest(const Song& song, Region region);
    bool Contains(const Event& e) const
    {
        switch (m_region) {
            case Region::kEntireTrack:
                return true;
            case Region::kFromTo:
                return e.time >= m_from && e.time <= m_to;
            case Region::kSelected:
                return e.Selected();
        }
        return false;
    }
    bool Entire() const { return m_region == Region::kEntireTrack; }

private:
    Region m_region;
    int32_t m_from = 0;
    int32_t m_to = 0;
};

}  // namespace kv
