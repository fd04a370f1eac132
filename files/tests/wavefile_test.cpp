/*
 * Tests loading and saving waves, both from bytes as the clipboard path does and from files.
 * Inputs are built with the wave builder helpers. The checks cover sample bytes, duration in
 * hundredths of a second, the description line, and the message numbers recorded by FakeMessages.
 * A failed load must leave the target entry as it was. Saving must give the same bytes to a file
 * and to the clipboard, and a failed save must leave the earlier file alone with no other file
 * beside it.
 */
#include "files/wavefile.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "files/fileops.h"
#include "files/tests/wavebuilder.h"
#include "platform/fakemessages.h"

namespace kv::test {
namespace {

// 22050 Hz, 16-bit mono: block align 2 and 44100 bytes per second. So the 10 bytes in kSamples
// last 10 × 100 / 44100, which truncates to 0 hundredths.
const WaveBytes kFmt16 = RiffChunk("fmt ", FmtBody(1, 1, 22050, 16));
const WaveBytes kSamples = RiffChunk("data", WaveBytes(10, 0x55));

// Local to this file. Each instance is a new folder under /tmp, removed with its contents when the
// object is destroyed.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        char pattern[] = "/tmp/kv_wavefile_XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

// The temporary stream closes at the end of the statement, so the file is complete before any
// later read.
void WriteBytes(const std::string& path, const WaveBytes& b)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

WaveBytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return WaveBytes(std::istreambuf_iterator<char>(in), {});
}

// Loads through the clipboard path and adds, as the dialog does.
struct Loaded {
    // True only when both LoadWave and AddWave succeed.
    bool ok = false;
    WaveEntry wave;
    std::vector<int> messages;
};
// AddWave runs on a copy and only if the load succeeded. On success the table's first entry
// replaces wave, so the name the table gave is what gets checked. Messages are collected in either
// case.
Loaded LoadBytes(const WaveBytes& bytes)
{
    FakeMessages m;
    Loaded r;
    WaveTable table;
    r.ok = LoadWave(bytes, r.wave, m) && AddWave(table, WaveEntry(r.wave), m);
    if (r.ok)
        r.wave = table.waves[0];
    r.messages = m.numbers();
    return r;
}

TEST(LoadWave, ReadsTheChunksInAnyOrderAndComputesTheDuration)
{
    // 88200 bytes is 2 s at 44100 bytes per second.
    const WaveBytes twoSeconds(88200, 0);
    struct Case {
        const char* name;
        WaveBytes file;
        size_t samples;
        uint32_t hundredths;
        const char* line;
    };
    // Example for the extensible case: 2 channels × 4 bytes gives align 8, so 48000 Hz is 384000
    // bytes per second, and 384000 bytes last 100 hundredths. For the fact-first case, 22050
    // samples at 22050 Hz also give 100.
    const Case cases[] = {
        // 88200 bytes at 44100 bytes per second.
        {"2 s of 22050 Hz 16-bit mono, no fact", PcmWave(22050, 16, 1, 88200), 88200, 200,
         "2.00 seconds, 88200 bytes"},
        // 88199 x 100 / 44100 = 199.99...: truncated, not rounded.
        {"one byte short of 2 s", PcmWave(22050, 16, 1, 88199), 88199, 199, "1.99 seconds, 88199 bytes"},
        // The fact chunk's sample count wins over the data size: 11025 / 22050 s.
        {"fact after data",
         RiffWave({kFmt16, RiffChunk("data", twoSeconds), RiffChunk("fact", FactBody(11025))}), 88200, 50,
         "0.50 seconds, 88200 bytes"},
        {"fact before fmt", RiffWave({RiffChunk("fact", FactBody(22050)), kFmt16, kSamples}), 10, 100,
         "1.00 seconds, 10 bytes"},
        // An odd chunk is followed by its pad byte before the next header.
        {"odd-sized chunk before data", RiffWave({kFmt16, RiffChunk("LIST", {1, 2, 3}), kSamples}), 10, 0,
         "0.00 seconds, 10 bytes"},
        {"float with extensible format",
         RiffWave(
             {RiffChunk("fmt ", ExtensibleBody(3, 2, 48000, 32)), RiffChunk("data", WaveBytes(384000, 0))}),
         384000, 100, "1.00 seconds, 384000 bytes"},
        // A zero byte rate leaves the duration 0 instead of dividing by it.
        {"zero bytes per second",
         RiffWave(
             {RiffChunk("fmt ", WaveBytes{1, 0, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0}), kSamples}),
         10, 0, "0.00 seconds, 10 bytes"},
        {"zero sample rate with fact",
         RiffWave({RiffChunk("fmt ", WaveBytes(16, 0)), RiffChunk("fact", FactBody(5)), kSamples}), 10, 0,
         "0.00 seconds, 10 bytes"},
        // A RIFF size past the end of the file is read up to the end.
        {"RIFF size past the end", RiffWave({kFmt16, kSamples}, 0x7FFFFFF0), 10, 0, "0.00 seconds, 10 bytes"},
    };
    // Every case must load with no message at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded r = LoadBytes(c.file);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(r.wave.samples.size(), c.samples);
        EXPECT_EQ(r.wave.duration, c.hundredths);
        EXPECT_EQ(WaveDescription(r.wave), c.line);
        EXPECT_EQ(r.wave.name, kClipboardWaveName);
    }
}

TEST(LoadWave, RefusesDamagedDataWithItsMessageAndKeepsTheEntry)
{
    // 100000 empty junk chunks of 8 bytes each. The pad chunk built from them claims 8 bytes less
    // than it holds, so its last junk header lies past the claimed body.
    WaveBytes tinyChunks;
    for (int i = 0; i < 100000; ++i) {
        const WaveBytes c = RiffChunk("junk", {});
        tinyChunks.insert(tinyChunks.end(), c.begin(), c.end());
    }
    struct Case {
        const char* name;
        WaveBytes file;
        int message;
    };
    const Case cases[] = {
        {"nothing", {}, 205},
        {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, 207},
        {"RIFF of another form", RiffChunk("RIFF", {'A', 'V', 'I', ' '}), 207},
        {"RIFF too short for a form", RiffChunk("RIFF", {'W', 'A'}), 207},
        {"no fmt", RiffWave({kSamples}), 208},
        {"a 2-byte fmt", RiffWave({RiffChunk("fmt ", {1, 0}), kSamples}), 208},
        {"fmt past the end", RiffWave({RiffChunk("fmt ", FmtBody(1, 1, 8000, 8), 4000)}), 208},
        {"a short fact", RiffWave({kFmt16, RiffChunk("fact", {1, 2}), kSamples}), 210},
        {"fact past the end", RiffWave({kFmt16, kSamples, RiffChunk("fact", FactBody(1), 999)}), 210},
        {"no data", RiffWave({kFmt16}), 211},
        {"a hundred thousand tiny chunks and no data",
         RiffWave({kFmt16, RiffChunk("pad ", tinyChunks, int64_t(tinyChunks.size()) - 8)}), 211},
        {"empty data", RiffWave({kFmt16, RiffChunk("data", {})}), 212},
        {"data claiming 4 GB", RiffWave({kFmt16, RiffChunk("data", {1, 2, 3, 4}, 0xFFFFFFFF)}), 213},
        {"data one byte past the end", RiffWave({kFmt16, RiffChunk("data", {1, 2, 3, 4}, 5)}), 213},
    };
    // Each case must report exactly one message, and the name, samples and format set before the
    // call must stay unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMessages m;
        WaveEntry wave;
        wave.name = "before";
        wave.samples = {9};
        EXPECT_FALSE(LoadWave(c.file, wave, m));
        EXPECT_EQ(m.numbers(), std::vector<int>{c.message});
        EXPECT_EQ(wave.name, "before");
        EXPECT_EQ(wave.samples, WaveBytes{9});
        EXPECT_TRUE(wave.format.empty());
    }
}

TEST(LoadWave, NamesTheWaveAfterTheFileAndReportsAFileItCannotRead)
{
    TempDir dir;
    // 57 bytes of 'a' plus the two-byte é make 59 bytes before ".wav".
    const std::string longName = std::string(57, 'a') + "\xC3\xA9.wav";  // é straddles byte 59
    WriteBytes(dir.File("kick.wav"), PcmWave(8000, 8, 1, 100));
    WriteBytes(dir.File(longName), PcmWave(8000, 8, 1, 100));
    FakeMessages m;
    WaveEntry wave;
    ASSERT_TRUE(LoadWave(dir.File("kick.wav"), wave, m));
    EXPECT_EQ(wave.name, "kick.wav");
    ASSERT_TRUE(LoadWave(dir.File(longName), wave, m));
    // The long name keeps its first 59 bytes, including the whole é, but not ".wav", while the
    // short name keeps its extension.
    EXPECT_EQ(wave.name, std::string(57, 'a') + "\xC3\xA9");
    // A missing file and a folder both fail with one message whose text contains the path.
    for (const std::string& bad : {dir.File("missing.wav"), dir.path.string()}) {
        m.Clear();
        EXPECT_FALSE(LoadWave(bad, wave, m));
        ASSERT_EQ(m.numbers(), std::vector<int>{206});
        EXPECT_NE(m.shown()[0].text.find(bad), std::string::npos);
    }
}

// A wave with a fact chunk and an odd data size, so padding is written.
WaveEntry OddWave()
{
    FakeMessages m;
    WaveEntry w;
    EXPECT_TRUE(LoadWave(
        RiffWave({kFmt16, RiffChunk("fact", FactBody(3)), RiffChunk("data", {1, 2, 3, 4, 5})}), w, m));
    return w;
}

TEST(SaveWave, FileAndClipboardGiveBackTheSameWave)
{
    TempDir dir;
    FakeMessages m;
    const WaveEntry original = OddWave();
    ASSERT_TRUE(SaveWave(dir.File("out.wav"), original, m));
    std::vector<uint8_t> clip;
    ASSERT_TRUE(SaveWave(clip, original, m));
    // The file and the clipboard save must be byte for byte the same.
    EXPECT_EQ(ReadBytes(dir.File("out.wav")), clip);
    // RIFF size = 4 + (8 + 16) + (8 + 4) + (8 + 5 + 1 pad) = 54.
    ASSERT_EQ(clip.size(), 62u);
    // The RIFF size is little-endian at offset 4. 54 fits in its low byte, and the 62 total is 8
    // header bytes plus 54.
    EXPECT_EQ(clip[4], 54);
    WaveEntry fromFile, fromClip;
    ASSERT_TRUE(LoadWave(dir.File("out.wav"), fromFile, m));
    ASSERT_TRUE(LoadWave(clip, fromClip, m));
    // Reloading either copy must give back the same format, fact and samples.
    for (const WaveEntry* w : {&fromFile, &fromClip}) {
        EXPECT_EQ(w->format, original.format);
        EXPECT_EQ(w->fact, original.fact);
        EXPECT_EQ(w->samples, original.samples);
    }
    EXPECT_TRUE(m.numbers().empty());
}

// Fails the write after a few bytes, as a full disk would.
class FullDisk : public FileOps {
public:
    // Every call fails with ENOSPC, so nothing is written through this object. All other
    // operations are inherited from FileOps.
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        (void)fd, (void)data, (void)size;
        errno = ENOSPC;
        return -1;
    }
};

TEST(SaveWave, AFailedSaveKeepsThePreviousFile)
{
    TempDir dir;
    const std::string path = dir.File("keep.wav");
    const WaveBytes before = PcmWave(8000, 8, 1, 3);
    WriteBytes(path, before);
    FakeMessages m;
    FullDisk full;
    // The one entry left in the folder must be the earlier file, with its earlier bytes.
    EXPECT_FALSE(SaveWave(path, OddWave(), m, &full));
    EXPECT_EQ(m.numbers(), std::vector<int>{222});
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

    m.Clear();
    // Without injected operations, a path into a missing folder fails with a different message,
    // and the message text contains the path.
    EXPECT_FALSE(SaveWave(dir.File("no/such/folder.wav"), OddWave(), m));
    ASSERT_EQ(m.numbers(), std::vector<int>{221});
    EXPECT_NE(m.shown()[0].text.find("no/such/folder.wav"), std::string::npos);
}

}  // namespace
}  // namespace kv::test
