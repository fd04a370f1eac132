/*
 * Tests the engine against its built-in virtual ports and its device helpers. The fixture
 * configures port 0 as the loopback output, port 1 as the capture and the loopback input as a
 * recording input, all on a simulated clock. Messages sent to the loopback come back as input
 * notifications, and the capture records what it is sent along with the clock time. Further tests
 * cover the order in which audio drivers are tried, the FluidSynth output's opening, idling and
 * frame-exact timing, and how system MIDI port names are shortened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/devices/audiodriver.h"
#include "engine/devices/fluidbackend.h"
#include "engine/devices/rtmidibackend.h"
#include "engine/devices/synthout.h"
#include "engine/tests/enginefixture.h"

namespace kv::engine::testing {
namespace {

// Builds on EngineTest: the engine reads time from a SimClock owned by the fixture, so a test can
// move time forward itself.
class EngineVirtualPortsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine.UseClock(&clock);
        // The capture is emptied before each test, so counts and indices start at zero.
        MidiLibCaptureClear();
        // Port 0 the loopback, port 1 the capture; the loopback input records.
        ConfigureAndConnect(("D0," + loopOut + "," + capture + ";" + loopIn).c_str());
    }
    SimClock clock;
};

TEST_F(EngineVirtualPortsTest, LoopbackDeliversToTheInputAndEchoesWithFlag19)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagEchoInput, 1), 1);
    ASSERT_EQ(MidiLibSendShort(0x91, 60, 100), 1);
    ASSERT_EQ(MidiLibSendShort(0xC1, 5, 0), 1);
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 2u);
    // The loopback input echoes each message with wParam 0, and lParam packs status, first and
    // second data byte from high to low: 0x91, 60 (0x3C) and 100 (0x64) give 0x913C64.
    EXPECT_EQ(all[0].message, ML_SHORT_ECHO);
    EXPECT_EQ(all[0].wParam, 0);
    EXPECT_EQ(all[0].lParam, 0x913C64);
    EXPECT_EQ(all[1].lParam, 0xC10500);
}

TEST_F(EngineVirtualPortsTest, EchoFilterAndSentEchoes)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagEchoInput, 1), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagEchoSent, 1), 1);
    ASSERT_EQ(MidiLibSetOption(kOptFilterLow, 0xE4), 1);
    ASSERT_EQ(MidiLibSetOption(kOptEchoFilter, 0), 1);
    ASSERT_EQ(MidiLibSendShort(0xE0, 0, 64), 1);          // pitch bend: input echo filtered
    // Only port 0 loops back to the input, so this message yields the sent echo and no input echo.
    ASSERT_EQ(MidiLibSendShortToPort(1, 0x90, 1, 2), 1);  // to the capture: no input
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].wParam, -1);  // MidiLibSendShort
    EXPECT_EQ(all[0].lParam, 0xE00040);
    EXPECT_EQ(all[1].wParam, -3);  // MidiLibSendShortToPort
}

TEST_F(EngineVirtualPortsTest, ThruCopiesInputToTheThruPort)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagThru, 1), 1);
    // Thru port 1 is the capture, so the copied note shows up as one three-byte capture record.
    ASSERT_EQ(MidiLibSetOption(kOptThruPort, 1), 1);
    ASSERT_EQ(MidiLibSendShort(0x90, 64, 1), 1);
    ASSERT_EQ(MidiLibCaptureCount(), 1u);
    MidiLibCaptureRecord r;
    ASSERT_EQ(MidiLibCaptureRead(0, &r), 1);
    EXPECT_EQ(r.length, 3u);
    EXPECT_EQ(r.bytes[1], 64);
}

TEST_F(EngineVirtualPortsTest, CaptureKeepsEveryMessageWithItsSendTime)
{
    // Each capture record holds the clock time at the send, so advancing the clock by 2500 µs
    // shows up as the same gap between records.
    int64_t start = clock.NowUs();
    ASSERT_EQ(MidiLibSendShortToPort(1, 0x90, 60, 100), 1);
    clock.Advance(2500);
    ASSERT_EQ(MidiLibSendShortToPort(1, 0xD0, 7, 0), 1);
    const uint8_t dump[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0, 1, 2, 3, 4, 5, 6, 7, 0xF7};
    ASSERT_EQ(MidiLibSetOption(kOptSysExPort, 1), 1);
    ASSERT_EQ(MidiLibSendSysEx(dump, sizeof dump), 1);
    ASSERT_EQ(MidiLibCaptureCount(), 3u);
    MidiLibCaptureRecord r[3];
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_EQ(MidiLibCaptureRead(i, &r[i]), 1);
    EXPECT_EQ(r[0].timeUs, start);
    EXPECT_EQ(r[1].timeUs, start + 2500);
    EXPECT_EQ(r[1].length, 2u);  // channel pressure has one data byte
    EXPECT_EQ(r[2].length, 14u);
    // Index 11 of the dump is its data byte 6: the record keeps the full length of 14 but stores
    // only the first 12 bytes.
    EXPECT_EQ(r[2].bytes[11], 6);  // long messages keep their first 12 bytes
    EXPECT_EQ(MidiLibCaptureRead(3, &r[0]), 0);
    EXPECT_EQ(MidiLibCaptureRead(0, nullptr), 0);
}

TEST_F(EngineVirtualPortsTest, BadShortAndSysExArgumentsAreRefused)
{
    struct Short {
        int32_t port, status, d1, d2, error;
    };
    const Short shorts[] = {
        {0, 0x7F, 0, 0, kErrInvalidRequest},   {0, 0xF0, 0, 0, kErrInvalidRequest},
        {0, 0x90, 128, 0, kErrInvalidRequest}, {0, 0x90, 0, -1, kErrInvalidRequest},
        {2, 0x90, 0, 0, kErrInvalidRequest},   {-1, 0x90, 0, 0, kErrInvalidRequest},
    };
    for (const Short& s : shorts) {
        EXPECT_EQ(MidiLibSendShortToPort(s.port, s.status, s.d1, s.d2), 0);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), s.error);
    }
    const uint8_t notSysEx[] = {0x90, 1, 2};
    EXPECT_EQ(MidiLibSendSysEx(notSysEx, 3), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    EXPECT_EQ(MidiLibSendSysEx(nullptr, 10), 0);
    EXPECT_EQ(MidiLibSendSysEx(notSysEx, 0), 0);
    // A one-off message gets a buffer of its own size, whatever the pools'
    // size; a count of gigabytes is no dump but a wrong count.
    std::vector<uint8_t> huge(5000, 0);
    huge[0] = 0xF0;
    huge.back() = 0xF7;
    EXPECT_EQ(MidiLibSendSysEx(huge.data(), huge.size()), 1);
    // The same 5000-byte buffer with a count of 0x80000000 is refused before anything is read from
    // it.
    EXPECT_EQ(MidiLibSendSysEx(huge.data(), 0x80000000u), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    EXPECT_EQ(MidiLibSendSysExToPort(0, 5, huge.data(), 10), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
}

TEST(EngineAudioDriverTest, DesktopServerFirstThenJackThenAlsa)
{
    struct Case {
        const char* what;
        std::set<std::string> running;  // drivers that open
        bool jackServer;
        const char* chosen;  // null: none
        const char* tried;
    };
    const Case cases[] = {
        {"a PipeWire desktop", {"pipewire", "pulseaudio", "alsa"}, false, "pipewire", "pipewire"},
        {"a PulseAudio desktop", {"pulseaudio", "alsa"}, false, "pulseaudio", "pipewire, pulseaudio"},
        {"JACK before the bare device", {"jack", "alsa"}, true, "jack", "pipewire, pulseaudio, jack"},
        {"no JACK server: JACK is not asked", {"jack", "alsa"}, false, "alsa", "pipewire, pulseaudio, alsa"},
        {"nothing opens", {}, true, nullptr, "pipewire, pulseaudio, jack, alsa"},
    };
    // Drivers are tried in the order DefaultAudioDrivers gives; tried collects every driver
    // attempted, joined by ", ", and chosen indexes drivers, or is -1 when none opens.
    const std::vector<std::string> drivers = DefaultAudioDrivers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With no JACK server, jack is not usable and is skipped without an attempt, so it never
        // appears in tried.
        auto usable = [&](const std::string& d) { return d != "jack" || c.jackServer; };
        auto open = [&](const std::string& d) { return c.running.count(d) > 0; };
        std::string tried;
        int chosen = ChooseAudioDriver(drivers, usable, open, &tried);
        if (c.chosen == nullptr) {
            EXPECT_EQ(chosen, -1);
        } else {
            ASSERT_GE(chosen, 0) << tried;
            EXPECT_EQ(drivers[chosen], c.chosen);
        }
        EXPECT_EQ(tried, c.tried);
    }
}

TEST(EngineFluidSynthTest, WithoutAnAudioOutputTheOpenFailsAndSaysWhy)
{
    // A driver no FluidSynth has: nothing can be tried.
    FluidBackend synth({"no-such-driver"});
    OpenResult why = OpenResult::Ok;
    EXPECT_EQ(synth.OpenOutput(0, &why), nullptr);
    EXPECT_EQ(why, OpenResult::Failed);
    EXPECT_STREQ(synth.OpenErrorText(), "No audio output is available.");
    EXPECT_STREQ(synth.OutputDetail(0), "no audio output");
    // Only output 0 exists, so index 1 reports NoDevice rather than Failed.
    EXPECT_EQ(synth.OpenOutput(1, &why), nullptr);
    EXPECT_EQ(why, OpenResult::NoDevice);
}

TEST(EngineFluidSynthTest, TakesEveryKindOfMessage)
{
    std::unique_ptr<SynthOut> out(SynthOut::Create());
    ASSERT_NE(out, nullptr);
    const uint8_t program[] = {0xC0, 19};
    const uint8_t on[] = {0x90, 60, 100};
    const uint8_t off[] = {0x80, 60, 0};
    const uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(out->Send(program, 2));
    EXPECT_TRUE(out->Send(on, 3));
    EXPECT_TRUE(out->Send(off, 3));
    EXPECT_TRUE(out->Send(reset, sizeof reset));
    // A length of zero is refused.
    EXPECT_FALSE(out->Send(on, 0));
}

// Idle, the synthesiser is not rendered at all; a message wakes it, and it
// goes quiet again once its voices and their tail have died away.
TEST(EngineFluidSynthTest, RendersOnlyWhileSomethingSounds)
{
    if (FindSoundFont() == nullptr)
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    std::unique_ptr<SynthOut> out(SynthOut::Create());
    ASSERT_NE(out, nullptr);
    constexpr int kFrames = 64;
    float left[kFrames], right[kFrames];
    // Clears both channels and renders one period; the result tells whether the synthesiser
    // rendered at all.
    auto period = [&] {
        std::fill(left, left + kFrames, 0.0f);
        std::fill(right, right + kFrames, 0.0f);
        return out->RenderPeriod(kFrames, left, right);
    };
    EXPECT_FALSE(period()) << "rendered with nothing sounding";
    const uint8_t on[] = {0x90, 60, 100};
    const uint8_t off[] = {0x80, 60, 0};
    ASSERT_TRUE(out->Send(on, 3));
    bool heard = false;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(period());
        heard = heard || std::any_of(left, left + kFrames, [](float v) { return v != 0.0f; });
    }
    EXPECT_TRUE(heard);
    ASSERT_TRUE(out->Send(off, 3));
    // The release and the tail end within a few seconds of audio.
    int rendered = 0;
    // The cap is ten seconds of audio: 44100 * 10 / 64 = 6890 periods, so a tail that never ends
    // fails the next check instead of looping forever.
    while (period() && rendered < 44100 * 10 / kFrames)
        ++rendered;
    EXPECT_LT(rendered, 44100 * 10 / kFrames);
    EXPECT_FALSE(period());
    // Any message wakes it, even one that starts no voice.
    const uint8_t volume[] = {0xB0, 7, 90};
    ASSERT_TRUE(out->Send(volume, 3));
    EXPECT_TRUE(period());
}

// On the engine's clock the synthesiser places a message at the frame its
// due time falls on inside the period being rendered (FluidSynth starts it at
// its next 64-frame block), a late one at once, and keeps a later one for the
// period it falls in.
TEST(EngineFluidSynthTest, PlacesEachMessageAtTheFrameOfItsTime)
{
    if (FindSoundFont() == nullptr)
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    // One period of 1024 frames lasts 1024 / 44100 s, about 23220 µs, the step used between period
    // start times below.
    constexpr int kFrames = 1024;  // 23.2 ms at 44.1 kHz
    constexpr int64_t kStart = 5000000;
    struct Case {
        const char* name;
        int64_t dueUs;  // from the first period's start
        int period;     // the period it sounds in, from 0
        int frame;      // the frame its time falls on there (0: at once)
    };
    // Expected frames come from the due time at 44.1 kHz: 10000 µs gives 441 frames; 28220 µs
    // lands in period 1, 5000 µs after its start, giving 220.
    const Case cases[] = {
        {"inside the period", 10000, 0, 441},
        {"late", -3000, 0, 0},
        {"in the next period", 23220 + 5000, 1, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimClock clock;
        std::unique_ptr<SynthOut> out(SynthOut::Create(true, &clock));
        ASSERT_NE(out, nullptr);
        const uint8_t on[] = {0x90, 60, 127};
        ASSERT_TRUE(out->SendAt(on, 3, kStart + c.dueUs));
        std::vector<float> left(kFrames), right(kFrames);
        for (int period = 0; period <= c.period; ++period) {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            out->RenderPeriodAt(kFrames, left.data(), right.data(), kStart + period * 23220);
            const auto sound = std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; });
            if (period < c.period) {
                EXPECT_EQ(sound, left.end()) << "sounded a period early";
                continue;
            }
            ASSERT_NE(sound, left.end());
            const int onset = static_cast<int>(sound - left.begin());
            EXPECT_GE(onset, c.frame);
            // The onset may fall up to the next 64-frame block plus 16 frames of slack: for frame
            // 441 that is 448 + 16, so onsets 441 to 463 pass.
            EXPECT_LT(onset, c.frame / 64 * 64 + 64 + 16);
        }
    }
}

TEST(EngineRtMidiNamesTest, SystemNamesLoseVolatileNumbersAndRepeatedClientNames)
{
    struct Case {
        const char* system;
        bool alsa;
        const char* name;
    };
    // On ALSA the trailing client:port numbers are dropped, along with the client name when the
    // port name repeats it; a trailing number that is not a pair stays, and names from other
    // systems are kept unchanged.
    const Case cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", true, "Midi Through Port-0"},
        {"USB Keys:USB Keys MIDI 1 20:0", true, "USB Keys MIDI 1"},
        {"Synth:Out 128:3", true, "Synth:Out"},
        {"Synth:Out 2", true, "Synth:Out 2"},  // not a client:port pair
        {"A very long client name here:and its very long port 130:0", true,
         "A very long client name here:an"},  // cut to 31 characters
        {"peer:midi_out", false, "peer:midi_out"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        EXPECT_EQ(RtMidiBackend::ShortName(c.system, c.alsa), c.name);
    }
}

}  // namespace
}  // namespace kv::engine::testing
