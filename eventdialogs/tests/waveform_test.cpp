// The "Wave" dialog's rules: its rows and line, loading, pasting, copying,
// listening and what OK hands to the event.
#include "eventdialogs/waveform.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "files/tests/wavebuilder.h"
#include "files/wavefile.h"
#include "platform/clipboard.h"
#include "platform/fakemessages.h"
#include "platform/virtualwaveoutput.h"
#include "song/song.h"
#include "transport/waveplayer.h"

namespace kv {
namespace {

// 8000 Hz 8-bit mono: 8000 bytes are one second.
WaveEntry Wave(const char* name, uint32_t bytes, uint16_t tag = 1)
{
    // Fills every sample with the same byte and lets WaveDuration derive the duration from the
    // format and the byte count, so the test controls the length only through the byte count.
    WaveEntry w;
    w.name = name;
    w.format = test::FmtBody(tag, 1, 8000, 8);
    w.samples.assign(bytes, 0x80);
    w.duration = WaveDuration(w);
    return w;
}

struct Fixture {
    // Three waves: one second, 4040 bytes, and a 10-byte wave with format tag 6, which the
    // listening cases use as a format that no output plays.
    Fixture() { song.waves.waves = {Wave("kick", 8000), Wave("snare", 4040), Wave("odd", 10, 6)}; }
    WaveForm Form(int32_t wave = 0, bool withPlayer = true)
    {
        // Passing false gives the form a null player, which is what the "no player" listening case
        // relies on.
        return WaveForm(song, wave, messages, &clipboard, withPlayer ? &player : nullptr);
    }

    Song song;
    FakeMessages messages;
    MemoryClipboard clipboard;
    int64_t now = 0;
    bool cutOff = true;
    // The device's clock reads this fixture's `now`. The player has no output until a test calls
    // SetDevice.
    VirtualWaveOutput device{[this] { return now; }, true};
    // Declared after `song` and `cutOff` because it is built from references to both.
    WavePlayer player{song, cutOff, nullptr};
};

TEST(WaveForm, ListsTheWavesAndTheRowsThatAddOne)
{
    Fixture f;
    WaveForm form = f.Form(1);
    // The rows are the wave names in table order plus an add row. Rows() is worked out at each
    // call, so the paste row shows up only after the clipboard holds wave data.
    EXPECT_EQ(form.Rows(), (std::vector<std::string>{"kick", "snare", "odd", "<Load a new WAV file>"}));
    struct Case {
        int row;
        std::string line;
        bool chosen;
    };
    ASSERT_TRUE(f.clipboard.Put(kMimeWave, {1, 2, 3}));
    EXPECT_EQ(form.Rows().back(), "<Paste from Clipboard>");
    // Rows 3 and 4 are action rows: choosing one leaves no wave chosen, so Copy fails.
    const Case cases[] = {
        {0, "1.00 seconds, 8000 bytes", true},
        {1, "0.50 seconds, 4040 bytes", true},  // 4040 / 8000 s, truncated
        {3, "Add a new WAVE file", false},
        {4, "Paste a WAVE from the clipboard", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        form.ChooseRow(c.row);
        EXPECT_EQ(form.Line(), c.line);
        EXPECT_EQ(form.WaveChosen(), c.chosen);
        EXPECT_EQ(form.Copy(), c.chosen);
    }
}

TEST(WaveForm, LoadAndPasteAddAWaveOrLeaveTheTableAsItWas)
{
    Fixture f;
    // mkdtemp replaces the trailing XXXXXX in place, giving each run its own folder.
    char folder[] = "/tmp/kv_waveform_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string good = std::string(folder) + "/hat.wav";
    // 800 bytes at 8000 Hz, 8-bit mono is 800 / 8000 = 0.10 seconds, the line checked below.
    const test::WaveBytes bytes = test::PcmWave(8000, 8, 1, 800);
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    WaveForm form = f.Form(0);
    // Three failures in a row: a missing file, an empty clipboard and a clipboard holding only the
    // RIFF tag. Each one adds one message, in order, and leaves the table and the chosen row
    // unchanged.
    EXPECT_FALSE(form.LoadFile(std::string(folder) + "/missing.wav"));
    EXPECT_FALSE(form.Paste());  // nothing on the clipboard
    ASSERT_TRUE(f.clipboard.Put(kMimeWave, {'R', 'I', 'F', 'F'}));
    EXPECT_FALSE(form.Paste());
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{206, 215, 207}));
    EXPECT_EQ(f.song.waves.Count(), 3);
    EXPECT_EQ(form.Row(), 0);

    ASSERT_TRUE(form.LoadFile(good));
    // The loaded wave is appended after the three existing ones and chosen. Its name is the file
    // name without the folder.
    EXPECT_EQ(form.Row(), 3);
    EXPECT_EQ(form.Name(), "hat.wav");
    EXPECT_EQ(form.Line(), "0.10 seconds, 800 bytes");
    ASSERT_TRUE(f.clipboard.Put(kMimeWave, bytes));
    ASSERT_TRUE(form.Paste());
    EXPECT_EQ(form.Name(), "Clipboard WAVE");
    EXPECT_EQ(f.song.waves.Count(), 5);
    std::filesystem::remove_all(folder);
}

TEST(WaveForm, CopyPutsTheWaveOnTheClipboardAsAFile)
{
    Fixture f;
    WaveForm form = f.Form(1);
    // Copy writes the chosen wave as file bytes. Reading them back through LoadWave shows that the
    // samples and the format survive the round trip.
    ASSERT_TRUE(form.Copy());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(f.clipboard.Get(kMimeWave, bytes));
    WaveEntry back;
    ASSERT_TRUE(LoadWave(bytes, back, f.messages));
    EXPECT_EQ(back.samples, f.song.waves.waves[1].samples);
    EXPECT_EQ(back.format, f.song.waves.waves[1].format);
}

TEST(WaveForm, ListenReportsWhyAWaveDoesNotPlay)
{
    struct Case {
        const char* name;
        int row;
        bool player;
        bool device;
        int listens;
        std::vector<int> messages;
    };
    // In "already playing" the second Listen raises the message, but the device still holds the
    // one sound from the first Listen.
    const Case cases[] = {
        {"plays", 0, true, true, 1, {}},         {"already playing", 0, true, true, 2, {217}},
        {"no player", 0, false, true, 1, {216}}, {"a format no output plays", 2, true, true, 1, {223}},
        {"no output", 0, true, false, 1, {218}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.device)
            f.player.SetDevice(&f.device);
        WaveForm form = f.Form(c.row, c.player);
        for (int i = 0; i < c.listens; ++i)
            form.Listen();
        EXPECT_EQ(f.messages.numbers(), c.messages);
        EXPECT_EQ(f.device.played().size(), c.messages.empty() || c.messages[0] == 217 ? 1u : 0u);
    }
}

TEST(WaveForm, OkRenamesTheChosenWaveAndNamesItForTheEvent)
{
    Fixture f;
    WaveForm form = f.Form(0);
    form.ChooseRow(1);
    // Accept keeps only the part after the last '/' and cuts it to 59 characters. It renames only
    // the chosen wave (row 1) and returns its index.
    form.SetName("path/ignored/" + std::string(70, 'x'));
    EXPECT_EQ(form.Accept(), 1);
    EXPECT_EQ(f.song.waves.waves[1].name, std::string(59, 'x'));
    EXPECT_EQ(f.song.waves.waves[0].name, "kick");
}

}  // namespace
}  // namespace kv
