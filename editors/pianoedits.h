#pragma once

#include <cstdint>

#include "song/event.h"
#include "windows/timegrid.h"

namespace kv {

struct Song;

// The piano roll's changes to one track, each one undo step with the label
// the user sees. A change that would change nothing records no step. The
// track's Events must be built. Times stay within 0..0x7FFFFFFF and keys
// within 0..127 whatever the amounts.

// The length of a newly drawn note: the note value (dotted x 3/2, then
// triplet x 2/3) scaled by the length percentage, minus 1 so that
// consecutive notes do not touch. At least 1.
int32_t NewNoteLength(int32_t timebase, const NoteValue& value, int32_t lengthPercent);

// The length Change Note Lengths gives: the note value, x 3/2 when only
// dotted, x 2/3 when only triplet (both or neither leave it), minus 1.
int32_t ChangedNoteLength(int32_t timebase, const NoteValue& value);

// "Draw new note": inserts note in time order; its index, or -1 when the
// track has no room (message 226 was shown).
int32_t DrawNewNote(Song& song, int track, const Event& note);

// "Move notes": every selected event moves by dt ticks, then every selected
// note and key pressure by dk semitones (aftertouch follows its key, or it
// would stay on keys that no longer sound). False when both are 0.
bool MoveSelected(Song& song, int track, int32_t dt, int dk);

// "Copy Notes": a copy of every selected event, moved as MoveSelected moves,
// payloads duplicated; the copies end up selected and the originals not.
// Message 337 and nothing copied when the track cannot hold them.
bool CopySelected(Song& song, int track, int32_t dt, int dk);

// "Transpose Notes": the selected notes and key pressure by amount. False
// (the caller beeps) when nothing is selected.
bool TransposeSelected(Song& song, int track, int amount);

// "Change Note Length": the note at index gets length (at least 1).
bool ChangeNoteLength(Song& song, int track, int32_t index, int32_t length);

// "Change Note Lengths": every selected note gets length (at least 1).
bool SetSelectedLengths(Song& song, int track, int32_t length);

// "Force Accidental": every selected note whose spelling (the natural or
// the accidental of its row, by the key signature at its time) differs from
// accidental moves to the other key of its row, when the row has one.
bool RespellSelected(Song& song, int track, bool accidental);

}  // namespace kv
