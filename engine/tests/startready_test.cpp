// A run's clock starts only once every output plays at its own pace: notes
// sent to an audio stream that is still starting come out late and together.
#include "engine/tests/playbackfixture.h"

namespace kv::engine::testing {
namespace {

// The capture port (port 0) records the notes; the fake synthesiser (port 1)
// stands for an audio stream that starts running at a chosen time.
class StartReadyTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        ASSERT_EQ(MidiLibDisconnect(), 1);
        ASSERT_EQ(MidiLibReconfigure(("D0," + capture + "," + KeyText("Fake Synth A")).c_str()), 1)
            << "error " << PeekError();
        ASSERT_EQ(MidiLibConnect(window->Id()), 1);
        TakeAll();
        ASSERT_EQ(MidiLibSetTimebase(96), 1);
    }
};

TEST_F(StartReadyTest, ClockStartsWhenTheLastOutputBecomesReady)
{
    constexpr int64_t kNeverReady = -1;
    struct Case {
        const char* what;
        int64_t readyMs;        // when the fake output starts running
        int64_t firstEarliest;  // the first note, in ms after Go
        int64_t firstLatest;
    };
    const Case cases[] = {
        {"ready from the start", 0, 0, 0},
        // The start is looked at every millisecond while it waits.
        {"ready 40 ms after Go", 40, 40, 41},
        {"ready 1.3 s after Go", 1300, 1300, 1301},
        {"never ready: the run starts after the longest wait", kNeverReady, kReadyWaitUs / 1000,
         kReadyWaitUs / 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->outputsReady = c.readyMs == 0;
        // Two quarters apart at 120 bpm: 500 ms between the notes.
        Add({TrackBuilder().Raw(0, {0x90, 60, 100}).Raw(96, {0x90, 62, 100}).End(10)});
        Go();
        if (c.readyMs > 0) {
            RunTo(c.readyMs);
            EXPECT_EQ(Captured().size(), 0u) << "a note went out before the output was ready";
            fake->outputsReady = true;
        }
        RunTo(5000);
        auto sent = Captured();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_GE(sent[0].us, c.firstEarliest * 1000);
        EXPECT_LE(sent[0].us, c.firstLatest * 1000);
        // The song's own timing holds from the real start on.
        EXPECT_EQ(sent[1].us - sent[0].us, 500000);
        ASSERT_EQ(Of(ML_STOPPED).size(), 1u);
        ASSERT_EQ(MidiLibReleaseTracks(), 1);
    }
}

}  // namespace
}  // namespace kv::engine::testing
