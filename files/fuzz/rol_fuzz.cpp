// The ROL import from hostile bytes: header, tempo track and the eleven
// voices with every question answered Yes, then the patch assignments, and
// the song saved to memory so the writer runs on whatever the import let in.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/rolimport.h"
#include "files/songfiles.h"
#include "platform/fakemessages.h"
#include "song/mapbuild.h"
#include "song/song.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::Song song;
    kv::FakeMessages messages;
    kv::TimeMapBuilder maps;
    song.messages = &messages;
    song.timeMaps = &maps;
    std::vector<kv::RolInstrument> instruments;
    if (!kv::ReadRol(song, std::span<const uint8_t>(data, size), "FUZZ.ROL", {}, instruments))
        return 0;
    for (kv::RolInstrument& r : instruments)
        r.program = (r.program * 7 + 3) % 128;
    kv::ApplyRolPatches(song, instruments, nullptr);
    for (int i = 0; i < song.trackCount; ++i)
        song.tracks[i].trackSelected = 1;
    kv::SongFiles files{song};
    std::vector<uint8_t> block;
    kv::WriteSong(files, true, false, &block);
    return 0;
}
