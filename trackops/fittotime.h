#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

struct Song;

// The tempo limits of Fit to Time, in hundredths of beats per minute.
inline constexpr int32_t kFitSlowestTempo = 800;
inline constexpr int32_t kFitFastestTempo = 35000;

// The song's playing time: the clock time of its length through the tempo map.
uint32_t SongLengthMs(Song& song);

// A tempo value for a song of lengthMs to last targetMs: v x lengthMs /
// targetMs, truncated, then within 8.00..350.00. targetMs must not be 0.
int32_t FitTempo(int32_t value, uint32_t lengthMs, uint32_t targetMs);

// Song Fit to Time on OK: every Tempo event of track zero goes through
// FitTempo in the undo step "Fit To Time". A song without Tempo events keeps
// its implicit 120.00 and is not changed. False, and nothing changed, when
// the target is 0 or the song's length already.
bool FitToTime(Song& song, uint32_t targetMs);

// The clock field's reading of typed text: groups of digits, where ":"
// multiplies the value so far by 60 and "." by 1000 before the next group is
// added, so "1:02.500" is 62500 and "1.5" is 1005. Other characters are
// passed over; a value past 32 bits stays at 0xFFFFFFFF.
uint32_t ParseClockText(std::string_view text);

}  // namespace kv
