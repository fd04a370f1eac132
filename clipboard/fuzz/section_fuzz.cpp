// "Kelvane Section" data from hostile bytes, pasted both ways into a small
// song: as a section at a late From and as a selection. Afterwards every
// track must be in time order within the song's ticks, and must pack and
// copy again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "clipboard/copysection.h"
#include "clipboard/pastesection.h"
#include "clipboard/sectiondata.h"
#include "platform/fakemessages.h"
#include "song/pack.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/timemaps.h"
#include "song/trackstore.h"

namespace {

constexpr int kTracks = 5;

// A conductor and four tracks, each with a note, a controller and a text.
struct SmallSong {
    std::unique_ptr<kv::Song> song = std::make_unique<kv::Song>();
    kv::FakeMessages messages;

    SmallSong()
    {
        song->messages = &messages;
        kv::ResetSong(*song);
        song->trackCount = kTracks;
        for (int t = 1; t < kTracks; ++t) {
            kv::Reserve(*song, t, 3);
            kv::Event* ev = kv::LockNotes(*song, t, false);
            ev[0] = {0, 0x90, 60, 100, 0, 240};
            ev[1] = {480, 0xB0, 7, 90, 0, 0};
            ev[2] = {960, 0x20, 1, 0, 0, kv::SubHeapAlloc(*song, t, 4)};
            song->tracks[t].eventCount = 3;
            kv::Unlock(*song, t, true);
        }
    }
};

void Check(kv::Song& song)
{
    for (int t = 0; t < song.trackCount; ++t) {
        kv::Track& track = song.tracks[t];
        if (!track.eventsBuilt)
            continue;
        for (int32_t i = 0; i < track.eventCount; ++i) {
            const kv::Event& e = track.events[size_t(i)];
            if (e.time < 0 || e.time >= kv::kOpenEnd || (i > 0 && e.time < track.events[size_t(i - 1)].time))
                __builtin_trap();
            if (e.Kind() == kv::EventKind::NoteOn &&
                (e.value < 1 || int64_t(e.time) + e.value > kv::kOpenEnd))
                __builtin_trap();
        }
        if (kv::Pack(song, t, false) != 0 && track.HasStream())
            __builtin_trap();
    }
    std::vector<int> all;
    for (int t = 0; t < song.trackCount; ++t)
        all.push_back(t);
    std::vector<uint8_t> again;
    kv::BuildSectionData(song, all, 0, kv::kOpenEnd, kv::SectionMode::Section, again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    kv::SectionHeader header;
    std::vector<int> targets;
    if (kv::ReadSectionHeader(bytes, header))
        for (int t = 1; t <= header.blockCount && t < kTracks; ++t)
            targets.push_back(t);
    for (const kv::SectionMode mode : {kv::SectionMode::Section, kv::SectionMode::Selection}) {
        SmallSong s;
        kv::PasteOptions options;
        options.mode = mode;
        options.at = mode == kv::SectionMode::Section ? 720 : 0x7FFF0000;
        options.useTrackChannel = true;
        kv::PasteSectionData(*s.song, bytes, targets, options);
        Check(*s.song);
    }
    return 0;
}
