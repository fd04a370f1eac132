// Times Filter and the import of a dump file into a track on a 10 MB file
// of 4 KB dumps with a stray note and a timing clock between every few:
//
//     kv_sysex_bench [FILE.syx]
//
// Without FILE the file is made (and left in the temporary folder for other
// readers to be timed on it). Prints one line per step: bytes, messages and
// milliseconds, the best of five runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/fakemessages.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "sysex/sysexscan.h"
#include "sysex/sysimport.h"

namespace {

std::vector<uint8_t> MakeDumps(size_t size)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size + 4200);
    for (size_t n = 0; bytes.size() < size; ++n) {
        bytes.push_back(0xF0);
        for (int i = 0; i < 4094; ++i) {
            bytes.push_back(uint8_t(i & 0x7F));
            if (i == 2000 && n % 4 == 0)
                bytes.push_back(0xF8);  // a clock inside the dump
        }
        bytes.push_back(0xF7);
        if (n % 3 == 0)
            bytes.insert(bytes.end(), {0x90, 60, 100});
    }
    return bytes;
}

template <typename Fn>
double BestMs(Fn&& fn)
{
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<uint8_t> bytes;
    std::string path = argc > 1 ? argv[1] : "/tmp/kv_sysex_bench.syx";
    if (argc > 1) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return 1;
        std::fseek(f, 0, SEEK_END);
        bytes.resize(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            return 1;
        std::fclose(f);
    } else {
        bytes = MakeDumps(10u * 1000 * 1000);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
            return 1;
        std::fclose(f);
    }
    size_t kept = 0;
    const double filterMs = BestMs([&] {
        std::vector<uint8_t> copy = bytes;
        kept = kv::FilterSysEx(copy.data(), copy.size());
    });
    std::printf("filter\t%zu bytes\t%zu kept\t%.1f ms\n", bytes.size(), kept, filterMs);

    int32_t imported = 0;
    kv::FakeMessages messages;
    const double readImportMs = BestMs([&] {
        auto song = std::make_unique<kv::Song>();
        song->messages = &messages;
        song->trackCount = 2;
        kv::Track& t = song->tracks[1];
        t.Reset(true);
        t.stream = {0x00, 0xFF, 0x2F, 0x00};
        t.streamSize = 4;
        kv::BuildEvents(*song, 1);
        std::vector<uint8_t> file;
        kv::ReadSysExFile(*song, path, file);
        imported = kv::ImportSysEx(*song, 1, std::move(file), 0, 15);
    });
    std::printf("read+import\t%zu bytes\t%d messages\t%.1f ms\n", bytes.size(), imported, readImportMs);
    return 0;
}
