// LoadWave from hostile bytes, once as clipboard data and once as a file
// (an in-memory file, so the file reader's windowed reads run too); what
// loads is added, described, saved as clipboard data and read back.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "files/wavefile.h"
#include "platform/fakemessages.h"
#include "platform/waveformat.h"
#include "song/wavetable.h"

namespace {

void RoundTrip(kv::WaveEntry& wave, kv::FakeMessages& messages)
{
    kv::WaveTable table;
    if (!kv::AddWave(table, std::move(wave), messages))
        return;
    (void)kv::WaveDescription(table.waves[0]);
    (void)kv::PlayableSamples(kv::ReadWaveFormat(table.waves[0].format));
    std::vector<uint8_t> clip;
    kv::WaveEntry back;
    if (kv::SaveWave(clip, table.waves[0], messages) && kv::LoadWave(clip, back, messages) &&
        back.samples != table.waves[0].samples)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::FakeMessages messages;
    kv::WaveEntry wave;
    if (kv::LoadWave(std::span<const uint8_t>(data, size), wave, messages))
        RoundTrip(wave, messages);

    const int fd = ::memfd_create("kv_wave_fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (size == 0 || ::write(fd, data, size) == ssize_t(size)) {
        kv::WaveEntry fromFile;
        if (kv::LoadWave("/proc/self/fd/" + std::to_string(fd), fromFile, messages))
            RoundTrip(fromFile, messages);
    }
    ::close(fd);
    return 0;
}
