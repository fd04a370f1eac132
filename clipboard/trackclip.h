#pragma once

#include <vector>

namespace kv {

class CMidiDoc;
class Clipboard;

// Copy of the track list: the tracks of set (in table order, whatever the
// order of set) go to the clipboard as a Standard MIDI File ("audio/midi"),
// as the song writer puts them there: every track packed, the waves
// compacted, the song's header and timebase, one chunk per track, no wave
// chunk. Message 274 when the data cannot be written or the clipboard
// refuses it. False, and nothing shown, for a set without a track of the
// song. The tracks' selection plays no part.
bool CopyTracks(CMidiDoc& doc, const std::vector<int>& set, Clipboard& clipboard);

// Paste of the track list: the clipboard's Standard MIDI File tracks become
// new tracks, rescaled to the song's timebase and without wave events. With
// the current track i below trackCount they go to i, i + 1, ... and the old
// tracks from i on move after them; track 0, the conductor track, is never
// displaced (with it current they go to 1); otherwise they are appended.
//
// Messages: 253 when the clipboard holds no such data; the reader's own
// messages; 254 when the data is no song (nothing could be read) or when
// nothing may be pasted. A song that would reach more than 255 tracks (the
// table keeps its next-track row) asks message 259 with 255 and the total;
// Cancel pastes nothing. On any failure the song is as it was.
//
// The paste cannot be undone, yet it is a change like any other: the
// document's change counter advances, the song is marked modified and the
// automatic save is armed, so a crash does not lose the pasted tracks. It
// runs in its own undo step, which it then forgets; called inside a step the
// caller opened, it joins that step instead (and is undone with it). Ends
// with a song-replaced hint to every view.
bool PasteTracks(CMidiDoc& doc, const Clipboard& clipboard);

}  // namespace kv
