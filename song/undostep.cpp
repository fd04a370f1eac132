/*
 * Forwards each undo helper to the journal at song.undo, so callers need not check for one; with
 * none, every call does nothing and IsUndoAvailable returns false.
 */
#include "song/undostep.h"

#include "song/song.h"

namespace kv {

void BeginStep(Song& song, const char* label, bool suppress)
{
    if (song.undo)
        song.undo->BeginStep(song, label, suppress);
}

void EndStep(Song& song)
{
    if (song.undo)
        song.undo->EndStep(song);
}

void DiscardUndo(Song& song)
{
    if (song.undo)
        song.undo->Discard();
}

bool IsUndoAvailable(Song& song)
{
    return song.undo && song.undo->IsUndoAvailable();
}

// Must come before the deletion, because the journal takes the whole track out of its table
// record.
void UndoDelTrk(Song& song, int track)
{
    if (song.undo)
        song.undo->UndoDelTrk(song, track);
}

void UndoClrTrk(Song& song, int track)
{
    if (song.undo)
        song.undo->UndoClrTrk(song, track);
}

void UndoSongTiming(Song& song)
{
    if (song.undo)
        song.undo->UndoSongTiming(song);
}

}  // namespace kv
