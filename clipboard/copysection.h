#pragma once

#include <cstdint>
#include <vector>

#include "song/event.h"

namespace kv {

class CMidiDoc;
class Clipboard;
struct Song;

// What a "Kelvane Section" copy holds of each track, and how a paste places it.
enum class SectionMode {
    Section,    // the events from From to To of each track; a paste opens a gap for them
    Selection,  // each track's selected events; a paste merges them in, selected
};

// Builds "Kelvane Section" data of the tracks of set, in the order given: in
// section mode the events with from <= time <= to (to = 0x7FFFFFFF runs to
// the song's end), in selection mode the selected events. The tracks are
// left as they are. False (out empty) when set names a track outside the song
// or a track cannot be written; out of memory shows nothing here.
bool BuildSectionData(Song& song, const std::vector<int>& set, Tick from, Tick to, SectionMode mode,
                      std::vector<uint8_t>& out);

// Copy (and Cut) of the song view and of every event window. Puts the data of
// BuildSectionData on the clipboard, replacing what was there; message 290
// when it cannot be built or the clipboard refuses it. With cut, once the
// data is on the clipboard (never before: a failed copy must not lose the
// events): in section mode each track loses the section, later events moving
// earlier by its length (undo step "Cut Section", then a song-replaced hint);
// in selection mode each track loses its selected events (undo step "Delete
// Event"). A selection copy of a set without selected events does nothing
// and returns false, as does an empty set.
bool CopySection(CMidiDoc& doc, const std::vector<int>& set, Tick from, Tick to, SectionMode mode,
                 Clipboard& clipboard, bool cut = false);

}  // namespace kv
