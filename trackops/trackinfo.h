#pragma once

#include <array>
#include <functional>
#include <string>

#include "song/timemaps.h"

namespace kv {

struct Song;

// The patch-name set's text for a program (Part of the patch names
// database): a name, or "Patch #n" when the set has none.
using PatchTextFn = std::function<std::string(int port, int channel, int program, int bank)>;

// The "Track Information" box of a track: its title and six lines.
struct TrackInfo {
    std::string title;
    std::array<std::string, 6> lines;
};

// The summary of the track as it stands: channels, length in the song's
// time format, events and the bytes its stored form takes (packed afresh
// into a scratch buffer when the Events changed since), polyphony, the note
// range by name and number, and the patch with its bank and name. Without
// patchText, or when it gives "Patch #...", the patch line has no name.
TrackInfo TrackInformation(Song& song, int track, const TimeParams& p, int patchBase,
                           const PatchTextFn& patchText);

}  // namespace kv
