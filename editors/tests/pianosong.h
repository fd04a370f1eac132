/*
 * Builds songs for piano roll tests. PianoSong resets a heap-held Song, sends its messages to a
 * fake, installs the given events as track 0 and derives the time-signature map and time
 * parameters from them. Note builds a note-on event whose length rides in value.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/fakemessages.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/tests/conductorevents.h"

namespace kv::test {

// A song at timebase 120 whose conductor track holds the given signatures;
// the maps come from the map builder.
class PianoSong {
public:
    explicit PianoSong(std::vector<Event> conductor = {})
    {
        ResetSong(*song);
        song->messages = &messages;
        Track& zero = song->tracks[0];
        zero.events = conductor;
        // Capacity and count both equal the list size, so the track holds exactly the given events
        // and no spare slots.
        zero.capacity = int32_t(conductor.size());
        zero.eventCount = int32_t(conductor.size());
        zero.eventsBuilt = true;
        // The map is built before TimeParamsOf reads the song, so params reflect the given
        // signatures.
        UpdateTimeSigMap(*song);
        params = TimeParamsOf(*song);
    }
    std::unique_ptr<Song> song = std::make_unique<Song>();
    FakeMessages messages;
    TimeParams params;
};

inline Event Note(int32_t time, int key, int velocity, int32_t length, bool selected = false)
{
    Event e;
    e.time = time;
    e.status = 0x90;
    e.data1 = uint8_t(key);
    e.data2 = uint8_t(velocity);
    e.value = length;
    e.SetSelected(selected);
    return e;
}

}  // namespace kv::test
