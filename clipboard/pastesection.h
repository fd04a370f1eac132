#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "clipboard/copysection.h"
#include "song/event.h"

namespace kv {

class CMidiDoc;
class Clipboard;
struct Song;

struct PasteOptions {
    SectionMode mode = SectionMode::Section;
    // Where the pasted events start: From for a section, the start time for
    // a selection. Below 0 counts as 0.
    Tick at = 0;
    // Every pasted channel event goes to the channel of a target track that
    // has a single channel; tracks with none or several keep the events'.
    bool useTrackChannel = false;
    // The instance value that counts as this program (0: ProgramInstance()).
    uint32_t instance = 0;
};

struct PasteResult {
    bool ok = false;  // every block was pasted
    int tracks = 0;   // blocks pasted, in target order, before any failure
};

// The rules every paste of "Kelvane Section" data follows, on data already
// taken from the clipboard. The header must read (message 291) and hold one
// block per target track (message 295 with its count and the target count);
// then, inside one undo step ("Paste Section" or "Paste Selection"), each
// block in turn must read, and announce no more Events than its bytes can
// hold (291), and must fit its track (292: no memory for the Events, or a
// pasted or moved time beyond 0x7FFFFFFE); it is converted into the track.
// The first failing block stops the paste; the tracks pasted before it stay,
// inside the step, so Undo takes the partial paste back. A track whose block
// fails is left as it was.
//
// Times from a song of another timebase s are scaled to the song's:
// t -> at + ScaleUnsigned(t, timebase, s), note lengths alike (at least 1
// tick). Wave events are kept only when the data came from this program and
// the song has at least as many waves as the source had.
//
// Section mode: in each track the Events at or after at move later by the
// section length, scaled the same way, and the block fills the gap.
// Selection mode: the block's Events are added to the track and become its
// selection, the rest of the track deselected; the track is put in time
// order as the Track menu's sort does, after each change of the pasted times.
//
// targets must be tracks of the song (the next-track row included); a target
// outside it fails the paste before anything else.
PasteResult PasteSectionData(Song& song, std::span<const uint8_t> data, const std::vector<int>& targets,
                             const PasteOptions& options);

// Takes the "Kelvane Section" data from the clipboard first: none is message
// 294 for a section paste, 296 for a selection paste. Then PasteSectionData.
PasteResult ConsumeSection(Song& song, const Clipboard& clipboard, const std::vector<int>& targets,
                           const PasteOptions& options);

// The song view's Paste: into the selected tracks (0 to trackCount - 1) at
// From, then a song-replaced hint to every view.
PasteResult PasteSection(CMidiDoc& doc, const Clipboard& clipboard);
// Paste... and Paste Here of the event windows: into the window's track set
// at the start time, then every view goes to that time (kind 8).
PasteResult PasteSelection(CMidiDoc& doc, const std::vector<int>& set, Tick at, bool useTrackChannel,
                           const Clipboard& clipboard);

}  // namespace kv
