#pragma once

#include <vector>

#include "song/event.h"

namespace kv {

class CMidiDoc;
struct Song;

// The song view's section edits that need no clipboard, on a set of tracks
// and a From..To range. Each marks the song modified, runs in its own undo
// step and ends with a song-replaced hint (is-new 0) to every view.

// The tracks the song view's commands act on: tracks 0 to trackCount - 1
// whose trackSelected is set, in table order (never the next-track row).
std::vector<int> SelectedSectionTracks(const Song& song);

// Delete Section: on every track of set the events from from to to go and
// the later ones move to - from + 1 ticks earlier. To unset (0x7FFFFFFF)
// runs to the song's end. False when there is nothing to delete from.
bool DeleteSections(CMidiDoc& doc, const std::vector<int>& set, Tick from, Tick to);

// New Measures: to - from + 1 empty ticks open at from on every track of
// set, every event from from on moving that much later. With to unset
// (0x7FFFFFFF) the song's end serves as to, so the song's length from from
// opens up; a from past the song's end (with to unset) or after to opens
// nothing. The time-signature map is rebuilt once, after the last track,
// however many the set holds. Message 292 when a moved event would pass the
// song's last tick (the end of measure 9999), where the track storage would
// cut it; nothing changes then. False when nothing was opened.
bool NewMeasures(CMidiDoc& doc, const std::vector<int>& set, Tick from, Tick to);

}  // namespace kv
