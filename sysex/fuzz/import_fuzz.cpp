// A dump file is hostile: the import must answer for any bytes, insert one
// event per complete message and leave the track sorted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/fakemessages.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "sysex/sysexscan.h"
#include "sysex/sysimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The song lives across inputs, and each run resets track 1 to nothing but an end-of-track
    // event before importing.
    static auto song = std::make_unique<kv::Song>();
    static kv::FakeMessages messages;
    song->messages = &messages;
    song->trackCount = 2;
    kv::Track& t = song->tracks[1];
    t.Reset(true);
    t.stream = {0x00, 0xFF, 0x2F, 0x00};
    t.streamSize = 4;
    // BuildEvents must turn that fixed stream into events without error; a failure here means the
    // setup itself is broken.
    if (kv::BuildEvents(*song, 1) != 0)
        std::abort();
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t> filtered = bytes;
    filtered.resize(kv::FilterSysEx(filtered.data(), filtered.size()));
    // The expected count is the number of complete messages left after Filter drops everything
    // else, while ImportSysEx gets the unfiltered bytes and must still match that count.
    const size_t messagesIn =
        kv::ForEachSysEx(filtered.data(), filtered.size(), [](const uint8_t*, size_t) {});
    const int32_t imported = kv::ImportSysEx(*song, 1, bytes, 5, 3);
    if (imported != int32_t(messagesIn) || t.eventCount != imported)
        std::abort();
    for (int32_t i = 0; i < t.eventCount; ++i) {
        const kv::Event& e = t.events[size_t(i)];
        const int32_t n = t.heap.PayloadSize(e.value);
        // With start 5 and step 3, the events must fall at 5, 8, 11, and so on, and each payload
        // must end in F7.
        if (e.time != 5 + 3 * i || n < 1 || t.heap.Payload(e.value)[n - 1] != 0xF7)
            std::abort();
    }
    return 0;
}
