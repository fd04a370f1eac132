#pragma once

#include <cstdint>
#include <vector>

#include "song/event.h"
#include "song/timemaps.h"

namespace kv {

struct Song;

// What Track Select selects: events of one kind in a time range, channel
// events in a channel range, then by kind (every range inclusive):
// - Tempo: whole beats per minute in value;
// - Note: key in value, velocity in second, duration in length;
// - Key Pressure, Controller Change: key or controller number in value,
//   pressure or data in second;
// - Program Change: program (0..127) in value; Channel Pressure: pressure
//   in value; Pitch Bend: the bend -8192..8191 in value;
// - other kinds: no value test.
// With a portion, only events in measures of exactly that time signature
// whose position in the measure lies in from..to; when from >= to the
// portion wraps over the bar line (position >= from or <= to). Negative
// ends count back from the end of the measure.
struct SelectParams {
    EventKind kind = EventKind::NoteOn;
    int32_t from = 0;
    int32_t to = kOpenEnd;
    int lowChannel = 0;  // 0..15
    int highChannel = 15;
    int32_t lowValue = INT32_MIN;
    int32_t highValue = INT32_MAX;
    int32_t lowSecond = INT32_MIN;
    int32_t highSecond = INT32_MAX;
    int32_t lowLength = INT32_MIN;
    int32_t highLength = INT32_MAX;
    bool portion = false;
    uint8_t numerator = 4;
    uint8_t denomPower = 2;
    int32_t portionFrom = 0;
    int32_t portionTo = 0;
};

// The kinds a Select chooses from, in the "&Event Type:" list's order.
inline constexpr int kSelectKindCount = 13;
EventKind SelectKindAt(int entry);
int SelectKindEntry(EventKind kind);  // -1 for a kind not in the list

// Whether e matches, apart from its portion of the measure.
bool SelectMatches(const SelectParams& params, const Event& e);
// Whether a time lies in the portion (true without one).
bool InPortion(const SelectParams& params, const TimeSigMap& sigs, int32_t timebase, int32_t time);

// Select on one track: unless add, every event is first deselected; then
// every matching event not yet selected is selected, each telling the views
// (kind 9). Changes no data and makes no undo step. Returns how many were
// newly selected.
int32_t SelectEvents(Song& song, int track, const SelectParams& params, bool add);

// The selected events of the tracks, as "%ld Selected Events" counts them.
int64_t SelectedEventCount(const Song& song, const std::vector<int>& tracks);

}  // namespace kv
