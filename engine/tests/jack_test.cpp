#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/devices/jackbackend.h"
#include "engine/devices/rtmidibackend.h"
#include "engine/recordstream.h"
#include "engine/tests/enginefixture.h"
#include "engine/tests/takereader.h"

namespace kv::engine::testing {
namespace {

bool JackdInstalled()
{
    return access("/usr/bin/jackd", X_OK) == 0;
}

// A second JACK client that sends back on "out" whatever arrives on "in",
// and can play messages of its own on "out" like a keyboard would.
struct EchoPeer {
    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    std::atomic<uint64_t> cycles{0};
    // What Play hands over: fixed before playing starts, then read only by
    // the process callback, a few messages per cycle.
    static constexpr size_t kPerCycle = 3;
    std::vector<std::vector<uint8_t>> toPlay;
    std::atomic<size_t> playable{0};
    std::atomic<size_t> played{0};

    // Where each message that arrived lay: its offset in the cycle and the
    // time of its frame on JACK's clock. Fixed before playing, filled by the
    // process callback.
    struct Arrival {
        uint32_t offset = 0;
        int64_t us = 0;
        uint8_t status = 0;
        uint32_t frame = 0;  // the server's frame count
    };
    std::vector<Arrival> arrivals = std::vector<Arrival>(1024);
    std::atomic<size_t> arrived{0};

    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* peer = static_cast<EchoPeer*>(arg);
        peer->cycles.fetch_add(1, std::memory_order_release);
        void* inBuffer = jack_port_get_buffer(peer->in, frames);
        void* outBuffer = jack_port_get_buffer(peer->out, frames);
        jack_midi_clear_buffer(outBuffer);
        jack_nframes_t first = 0;
        jack_time_t firstUs = 0, nextUs = 0;
        float period = 0;
        jack_get_cycle_times(peer->client, &first, &firstUs, &nextUs, &period);
        size_t n = peer->arrived.load(std::memory_order_relaxed);
        uint32_t count = jack_midi_get_event_count(inBuffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, inBuffer, i) != 0)
                continue;
            jack_midi_event_write(outBuffer, event.time, event.buffer, event.size);
            if (n < peer->arrivals.size())
                peer->arrivals[n++] = {
                    event.time, static_cast<int64_t>(firstUs + (nextUs - firstUs) * event.time / frames),
                    event.buffer[0], first + event.time};
        }
        peer->arrived.store(n, std::memory_order_release);
        // Several messages at distinct frames of one cycle, and the rest in
        // later cycles.
        size_t next = peer->played.load(std::memory_order_relaxed);
        const size_t end = std::min(next + kPerCycle, peer->playable.load(std::memory_order_acquire));
        for (jack_nframes_t frame = 10; next < end; ++next, frame += 10) {
            const std::vector<uint8_t>& m = peer->toPlay[next];
            if (jack_midi_event_write(outBuffer, frame, m.data(), m.size()) != 0)
                break;
        }
        peer->played.store(next, std::memory_order_release);
        return 0;
    }
    // Any thread, once: the messages go out over the next cycles.
    void Play(std::vector<std::vector<uint8_t>> messages)
    {
        toPlay = std::move(messages);
        playable.store(toPlay.size(), std::memory_order_release);
    }
    bool Open()
    {
        client = jack_client_open("KV Echo Peer", JackNoStartServer, nullptr);
        if (client == nullptr)
            return false;
        in = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, &EchoPeer::Process, this);
        return in && out && jack_activate(client) == 0;
    }
    void Close()
    {
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
        client = nullptr;
    }
};

// Starts its own JACK server on the dummy driver (no sound card needed)
// under a name of its own, and always stops it again.
class EngineJackTest : public EngineTest {
protected:
    void SetUp() override
    {
        if (!JackdInstalled())
            GTEST_SKIP() << "jackd is not installed (Debian package jackd2)";
#if defined(__SANITIZE_THREAD__)
        // Under ThreadSanitizer nothing comes back through the server: the
        // JACK client library and RtMidi are not instrumented, and their
        // process thread falls behind. The engine's own threads are covered
        // by the virtual-port tests.
        GTEST_SKIP() << "the JACK round trip is not run under ThreadSanitizer";
#endif
        // One private server at a time on this machine: servers started side
        // by side (ctest runs the JACK tests in parallel) share JACK's
        // registry in shared memory, and a client of one may then fail to
        // open. The lock goes with the process if it dies.
        m_lock = open("/tmp/kv-jackd-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_lock >= 0)
            flock(m_lock, LOCK_EX);
        EngineTest::SetUp();
        m_name = "kvtest" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        m_server = fork();
        if (m_server == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl("/usr/bin/jackd", "jackd", "-r", "-n", m_name.c_str(), "-d", "dummy", "-r", "48000", "-p",
                  "256", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(m_server, 0);
        // A loaded machine can take seconds to bring a server up.
        for (int i = 0; i < 300 && !m_peer.Open(); ++i) {
            m_peer.Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_NE(m_peer.client, nullptr) << "jackd did not come up";
        std::vector<std::unique_ptr<Backend>> backends;
        backends.push_back(std::make_unique<JackBackend>(engine.Now(), &engine.RealClock()));
        engine.SetBackends(std::move(backends));
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        m_peer.Close();
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            int status;
            for (int i = 0; i < 60; ++i) {
                if (waitpid(m_server, &status, WNOHANG) == m_server) {
                    m_server = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (m_server > 0) {
                kill(m_server, SIGKILL);
                waitpid(m_server, &status, 0);
            }
        }
        unsetenv("JACK_DEFAULT_SERVER");
        if (m_lock >= 0)
            close(m_lock);
        m_lock = -1;
    }
    bool OurPortVisible()
    {
        const char** ports = jack_get_ports(m_peer.client, "Kelvane Professional", nullptr, 0);
        bool found = ports != nullptr && ports[0] != nullptr;
        if (ports)
            jack_free(ports);
        return found;
    }
    // A connection made by the engine's ports takes effect at a later
    // process cycle of the server; what is sent before it is lost. True once
    // both of the peer's ports are connected and two cycles have run since.
    bool ConnectionsActive()
    {
        for (int i = 0; i < 500; ++i) {
            if (jack_port_connected(m_peer.in) > 0 && jack_port_connected(m_peer.out) > 0) {
                const uint64_t seen = m_peer.cycles.load(std::memory_order_acquire);
                for (int j = 0; j < 500 && m_peer.cycles.load(std::memory_order_acquire) < seen + 2; ++j)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return m_peer.cycles.load(std::memory_order_acquire) >= seen + 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string m_name;
    int m_lock = -1;
    pid_t m_server = 0;
    EchoPeer m_peer;
};

TEST_F(EngineJackTest, MessagesGoOutThroughJackAndComeBack)
{
    const char* peerIn = "KV Echo Peer:in";
    const char* peerOut = "KV Echo Peer:out";
    int outputs = MidiLibGetDeviceCount(0);
    int inputs = MidiLibGetDeviceCount(1);
    int outIndex = -1, inIndex = -1;
    char name[32];
    for (int i = 0; i < outputs; ++i)
        if (MidiLibGetDeviceName(0, i, name, sizeof name) && std::string(name) == peerIn)
            outIndex = i;
    for (int i = 0; i < inputs; ++i)
        if (MidiLibGetDeviceName(1, i, name, sizeof name) && std::string(name) == peerOut)
            inIndex = i;
    ASSERT_GE(outIndex, 0) << "the peer's input is not listed as an output device";
    ASSERT_GE(inIndex, 0) << "the peer's output is not listed as an input device";
    ASSERT_EQ(MidiLibGetDeviceBackend(0, outIndex, name, sizeof name), 1);
    EXPECT_STREQ(name, "jack");

    ConfigureAndConnect(("D0," + KeyText(peerIn) + ";" + KeyText(peerOut)).c_str());
    EXPECT_TRUE(OurPortVisible());
    ASSERT_TRUE(ConnectionsActive());
    ASSERT_EQ(MidiLibSetFlag(kFlagEchoInput, 1), 1);
    ASSERT_EQ(MidiLibSendShort(0x92, 61, 99), 1);
    ASSERT_EQ(MidiLibSendShort(0xB2, 7, 100), 1);
    std::vector<MidiLibMessage> echoes;
    for (int i = 0; i < 500 && echoes.size() < 2; ++i) {
        for (const MidiLibMessage& m : TakeAll())
            if (m.message == ML_SHORT_ECHO)
                echoes.push_back(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(echoes.size(), 2u);
    EXPECT_EQ(echoes[0].wParam, 0);
    EXPECT_EQ(echoes[0].lParam, 0x923D63);
    EXPECT_EQ(echoes[1].lParam, 0xB20764);
}

// A take recorded from a JACK input holds what was played there, whole and
// in order, also when the device then vanishes: notes, a controller, a
// bend, a program and a system exclusive message, some within one cycle and
// some in later ones. The times come from the server's cycles, so only
// their order and range are checked.
TEST_F(EngineJackTest, ATakeThroughJackHoldsWhatWasPlayedInOrderAfterTheDeviceVanished)
{
    const char* peerIn = "KV Echo Peer:in";
    const char* peerOut = "KV Echo Peer:out";
    ConfigureAndConnect(("D0," + KeyText(peerIn) + ";" + KeyText(peerOut)).c_str());
    ASSERT_TRUE(ConnectionsActive());
    // Nothing the engine sends to the peer may come back into the take.
    ASSERT_EQ(MidiLibSetOption(kOptSendClockOff, 0), 1);
    ASSERT_EQ(MidiLibSetOption(kOptSendRealTimeOff, 0), 1);
    ASSERT_EQ(MidiLibSetTimebase(96), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordSysEx, 1), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify, 1), 1);
    const std::vector<std::vector<uint8_t>> played = {
        {0x90, 60, 100}, {0xB0, 7, 90},  {0xE0, 0, 64},    {0xF0, 0x7D, 1, 2, 3, 0xF7},
        {0xC1, 5},       {0x91, 64, 80}, {0x80, 60, 0},    {0x91, 64, 0},
        {0xB0, 64, 127}, {0xD1, 33},     {0xE1, 127, 127},
    };
    const uint32_t block = MidiLibAllocBlock(4096);
    ASSERT_EQ(MidiLibStartRecordStream(block, kInputStream), 1) << "error " << PeekError();
    ASSERT_EQ(MidiLibGo(), 1) << "error " << PeekError();
    m_peer.Play(played);
    // Counted as they are recorded; the wait has room for a loaded machine.
    size_t recorded = 0;
    for (int i = 0; i < 1000 && recorded < played.size(); ++i) {
        for (const MidiLibMessage& m : TakeAll())
            recorded += m.message == ML_EVENT_RECORDED;
        if (recorded < played.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(recorded, played.size());
    // The device vanishes mid-take (its client and ports go): the run goes
    // on, and the take keeps everything that came before.
    m_peer.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(MidiLibStop(), 1);
    // The take's end is reported at once, the run's stop by the engine's
    // timer thread after it.
    int32_t bytes = -1;
    bool stopped = false;
    for (int i = 0; i < 500 && (bytes < 0 || !stopped); ++i) {
        for (const MidiLibMessage& m : TakeAll()) {
            if (m.message == ML_RECORD_ENDED && m.wParam == kInputStream)
                bytes = m.lParam;
            stopped = stopped || m.message == ML_STOPPED;
        }
        if (bytes < 0 || !stopped)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(stopped);
    ASSERT_GT(bytes, 0);
    std::vector<TakeEvent> take = ReadTake(BlockBytes(block, static_cast<uint32_t>(bytes)));
    ASSERT_FALSE(take.empty());
    EXPECT_EQ(take.back(), (TakeEvent{take.back().tick, {0xFF, 0x2F}}));
    take.pop_back();
    ASSERT_EQ(take.size(), played.size());
    // A minute at the default 120 beats per minute is far more than the take
    // can span.
    const int64_t bound = 96 * 2 * 60;
    for (size_t i = 0; i < take.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(take[i].bytes, played[i]);
        EXPECT_GE(take[i].tick, i == 0 ? 0 : take[i - 1].tick);
        EXPECT_LT(take[i].tick, bound);
    }
    ASSERT_EQ(MidiLibReleaseTracks(), 1);
    MidiLibFreeBlock(block);
}

// Notes due 50 ms apart leave at the frames their times fall on, a fixed
// latency later, not at the start of the next cycle: a period is 5.33 ms,
// so they land at offsets all over the cycle. The engine's clock follows the
// server's frames while it has ports there, so 50 ms are exactly 2,400
// frames, however the server's clock runs against the system's. They are
// handed over well ahead, so that how late this thread runs on a loaded
// machine does not come into it.
TEST_F(EngineJackTest, NotesLandOnTheFramesOfTheirTimes)
{
    const SteadyClock system;
    const int64_t engineBefore = engine.NowUs();
    const int64_t systemBefore = system.NowUs();
    ConfigureAndConnect(("D0," + KeyText("KV Echo Peer:in") + ";" + KeyText("KV Echo Peer:out")).c_str());
    ASSERT_TRUE(ConnectionsActive());
    ASSERT_EQ(MidiLibSetFlag(kFlagThru, 0), 1);  // the peer echoes: no loop back out
    MidiOut* out = engine.Output(0);
    ASSERT_NE(out, nullptr);
    constexpr int kNotes = 50;
    m_peer.arrived.store(0);
    const int64_t first = engine.NowUs() + 200000;
    const uint8_t note[3] = {0x90, 60, 100};
    for (int k = 0; k < kNotes; ++k)
        ASSERT_TRUE(out->SendAt(note, 3, first + k * 50000));
    std::vector<EchoPeer::Arrival> ons;
    for (int i = 0; i < 1000 && ons.size() < kNotes; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ons.clear();
        for (size_t k = 0; k < m_peer.arrived.load(std::memory_order_acquire); ++k)
            if (m_peer.arrivals[k].status == 0x90)
                ons.push_back(m_peer.arrivals[k]);
    }
    ASSERT_EQ(ons.size(), static_cast<size_t>(kNotes));
    int atZero = 0;
    for (int k = 0; k < kNotes; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(static_cast<int32_t>(ons[k].frame - ons[0].frame), k * 2400);
        atZero += ons[k].offset == 0;
    }
    EXPECT_LT(atZero, kNotes / 4);
    // Taking up the server's frames moved the engine's time on as the
    // system's moved (JACK's own clock stands apart from the system's).
    EXPECT_NEAR(engine.NowUs() - engineBefore, system.NowUs() - systemBefore, 20000);
}

// A send is never waited on: messages due far ahead fill the device's
// buffer, and the next send is refused at once (the engine retries it).
TEST_F(EngineJackTest, AFullDeviceRefusesASendInsteadOfWaiting)
{
    ConfigureAndConnect(("D0," + KeyText("KV Echo Peer:in")).c_str());
    MidiOut* out = engine.Output(0);
    ASSERT_NE(out, nullptr);
    const uint8_t note[3] = {0x90, 60, 100};
    const int64_t later = engine.NowUs() + 60000000;
    int accepted = 0;
    while (accepted < 1000000 && out->SendAt(note, 3, later))
        ++accepted;
    EXPECT_GT(accepted, 1000);
    EXPECT_LT(accepted, 1000000);
    EXPECT_FALSE(out->Send(note, 3));
}

// What is sent last before the device closes (a run's Stop and the resets
// after it, due a moment ahead) still reaches the port, once. Key pressures stand
// for them here: the engine sends none of its own.
TEST_F(EngineJackTest, MessagesSentJustBeforeClosingStillArrive)
{
    ConfigureAndConnect(("D0," + KeyText("KV Echo Peer:in") + ";" + KeyText("KV Echo Peer:out")).c_str());
    ASSERT_TRUE(ConnectionsActive());
    ASSERT_EQ(MidiLibSetFlag(kFlagThru, 0), 1);  // the peer echoes: no loop back out
    m_peer.arrived.store(0);
    MidiOut* out = engine.Output(0);
    ASSERT_NE(out, nullptr);
    const int64_t soon = engine.NowUs() + 30000;
    for (uint8_t channel = 0; channel < 16; ++channel) {
        const uint8_t pressure[3] = {static_cast<uint8_t>(0xA0 | channel), 60, 1};
        ASSERT_TRUE(out->SendAt(pressure, 3, soon));
    }
    // Configuring again closes every device.
    ASSERT_EQ(MidiLibDisconnect(), 1);
    ASSERT_EQ(MidiLibReconfigure("D0,0"), 1) << "error " << PeekError();
    size_t pressures = 0;
    for (size_t k = 0; k < m_peer.arrived.load(std::memory_order_acquire); ++k)
        pressures += (m_peer.arrivals[k].status & 0xF0) == 0xA0;
    EXPECT_EQ(pressures, 16u);
}

}  // namespace
}  // namespace kv::engine::testing
