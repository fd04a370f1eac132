#pragma once

#include <gtest/gtest.h>

#include "document/tests/docfixture.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/trackstore.h"

namespace kv::test {

// The shipped default song (the conductor and sixteen channel tracks, 120
// ticks per quarter note) with one note, key 60 at tick 59, 30 ticks long,
// in track 1; nothing to undo, not modified.
struct OneNoteSong : DocFixture {
    OneNoteSong()
    {
        doc->SetDefaultSongFile(ShippedDefaultSong());
        EXPECT_TRUE(doc->OnNewDocument());
        LockNotes(doc->song(), 1, false);
        Event note;
        note.time = 59;
        note.status = 0x90;
        note.data1 = 60;
        note.data2 = 100;
        note.value = 30;
        InsertEvent(doc->song(), 1, note, 0, false);
        Unlock(doc->song(), 1, true);
        doc->journal().Discard();
        doc->SetModifiedFlag(false);
    }
    // The note of track 1; the track's first event when it has none.
    const Event& Note() const
    {
        const Track& t = doc->song().tracks[1];
        for (int32_t i = 0; i < t.eventCount; ++i)
            if (t.events[size_t(i)].Kind() == EventKind::NoteOn)
                return t.events[size_t(i)];
        return t.events[0];
    }
};

}  // namespace kv::test
