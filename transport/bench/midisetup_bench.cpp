// What remote control and resets cost.
//
// BM_RemotePlayTrigger: a note assigned to Play goes out through the
// loopback and comes back as input; the engine intercepts it, the main
// thread takes the report on its wake-up and the remote dispatch starts the
// run. Timed from the send until the transport plays. BM_ThruSameMessage:
// the same note through the loopback, passed by the engine's MIDI thru to
// the capture port, timed until the capture port has it. Counters median_us
// and p99_us over the iterations.
//
// BM_ManualReset16Ports: the Reset command on 16 output ports with the
// default strings (16 x 16 x 133 = 34,048 messages). BM_BareSendLoop: the
// same messages sent by a plain loop over the ports, channels and messages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "files/tests/smfbuilder.h"
#include "transport/midiconfigure.h"
#include "transport/remotecontrol.h"
#include "transport/resets.h"
#include "transport/resettable.h"
#include "transport/tests/transportfixture.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

// Takes the samples by value and sorts the copy; the median is the element at size/2 and p99 the
// one at size*99/100, capped at the last. With 200 samples these are indices 100 and 198. No
// samples, no counters.
void Percentiles(benchmark::State& state, std::vector<double> us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Takes the echoed and intercepted messages for the remote dispatch.
class RemoteSink : public EngineNotificationSink, public RemoteHost {
public:
    // m_transport is declared before remote, so it is already set when remote is built with this
    // sink as its host.
    RemoteSink(Settings& settings, ProgramTransport& transport)
        : m_transport(transport), remote(settings, *this)
    {
    }
    // Only short echoes go to the remote dispatch; other notifications are ignored.
    void OnEngineNotification(const MidiLibMessage& m) override
    {
        if (m.message == ML_SHORT_ECHO)
            remote.OnShortEcho(m.wParam, m.lParam);
    }
    bool RunTransportCommand(int32_t id) override { return m_transport.OnCommand(id); }
    bool IsPlaying() const override { return m_transport.IsPlaying(); }
    bool EngineBusy() const override { return m_transport.EngineBusy(); }

private:
    ProgramTransport& m_transport;

public:
    RemoteControl remote;
};

void BM_RemotePlayTrigger(benchmark::State& state)
{
    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    settings.config =
        BuildConfigString({"", {"Kelvane Capture", "Kelvane Loopback Out"}, {"Kelvane Loopback In"}});
    settings.aReset = false;
    settings.automate = true;
    test::SongFixture songs;
    if (!songs.Read(test::Smf(120, {test::Body().Note(0, 0, 60, 90, 4800).End(0)}))) {
        state.SkipWithError("song not read");
        return;
    }
    test::RecordingHost host;
    WakeLoop loop;
    ProgramTransport transport(messages, settings, songs.song, host);
    transport.SetWake(loop.Callback());
    if (!transport.Setup().Configure(settings)) {
        state.SkipWithError("engine not loaded");
        return;
    }
    transport.ConnectAtStartUp();
    RemoteSink sink(settings, transport);
    // Binds the note sent below to slot 1, the Play assignment.
    sink.remote.Assignments()[1] = {0x90, 0x3C};  // Play
    transport.Notifications().Subscribe(sink, {ML_SHORT_ECHO});
    // Runs after every connection, so the remote is set up on the engine that Connect below has
    // just opened.
    transport.Engine().connected = [&] { sink.remote.SetUpEngine(transport.Engine().Lib()); };
    transport.Engine().Connect(kConnectRenew);
    std::vector<double> samples;
    for (auto _ : state) {
        const MidiLibrary& lib = *transport.Engine().Lib();
        // Sends on output port 1, the loopback out in the configured list; port 0 is the capture
        // port.
        lib.SetOption(kOptImmediatePort, 1);
        const auto t0 = Clock::now();
        lib.SendShort(0x90, 0x3C, 100);
        // Pumps the wake loop and the transport by hand until playing starts; after two seconds
        // the iteration gives up and records the time anyway.
        while (!transport.IsPlaying() && Clock::now() - t0 < std::chrono::seconds(2)) {
            loop.Wait(1);
            transport.OnWake();
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        // Manual time: only the span from the send to playing counts, not the stop that follows.
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
        // Stops the run and drains until the transport is idle, so the next send starts from a
        // stopped transport.
        transport.OnCommand(kCmdStop);
        while (transport.IsPlaying()) {
            loop.Wait(5);
            transport.OnWake();
        }
    }
    Percentiles(state, samples);
}
BENCHMARK(BM_RemotePlayTrigger)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_ThruSameMessage(benchmark::State& state)
{
    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    settings.config =
        BuildConfigString({"", {"Kelvane Capture", "Kelvane Loopback Out"}, {"Kelvane Loopback In"}});
    settings.thru = true;
    settings.thruPort = 0;
    EngineBinding engine(messages, settings);
    if (!engine.Configure(settings) || !engine.Connect(kConnectEnsure)) {
        state.SkipWithError("engine not configured");
        return;
    }
    const MidiLibrary& lib = *engine.Lib();
    // Thru on, to port 0, the capture port, so the note coming back on the loopback input goes out
    // there.
    lib.SetFlag(kFlagThru, 1);
    lib.SetOption(kOptThruPort, 0);
    std::vector<double> samples;
    for (auto _ : state) {
        // Cleared each time so the count below sees only this iteration's note.
        lib.CaptureClear();
        lib.SetOption(kOptImmediatePort, 1);
        const auto t0 = Clock::now();
        lib.SendShort(0x90, 0x3C, 100);
        // Spins without waiting on any loop, for at most two seconds.
        while (lib.CaptureCount() == 0 && Clock::now() - t0 < std::chrono::seconds(2)) {
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
    }
    Percentiles(state, samples);
}
BENCHMARK(BM_ThruSameMessage)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

constexpr int kPorts = 16;

// The engine with the capture port as each of 16 output ports.
struct SixteenPorts {
    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    // Declared after messages and settings, so both exist when the engine binds to them.
    EngineBinding engine{messages, settings};

    bool Configure()
    {
        settings.config = BuildConfigString({"", std::vector<std::string>(kPorts, "Kelvane Capture"), {}});
        // Fails unless all 16 outputs open, so the benchmarks below run only on 16 ports.
        return engine.Configure(settings) && engine.OutputCount() == kPorts && engine.Connect(kConnectEnsure);
    }
};

void BM_ManualReset16Ports(benchmark::State& state)
{
    SixteenPorts ports;
    if (!ports.Configure()) {
        state.SkipWithError("engine not configured");
        return;
    }
    ResetTable table;
    int64_t sent = 0;
    for (auto _ : state) {
        // Clearing the capture is left out of the measured time.
        state.PauseTiming();
        ports.engine.Lib()->CaptureClear();
        state.ResumeTiming();
        std::vector<PortResetCount> counts;
        // The messages SendResets reports per port are summed and averaged per iteration below.
        SendResets(ports.engine, ports.settings, table, ports.messages, false, &counts);
        for (const PortResetCount& c : counts)
            sent += c.messages;
    }
    state.counters["messages"] = double(sent) / double(state.iterations());
}
BENCHMARK(BM_ManualReset16Ports)->Unit(benchmark::kMillisecond);

void BM_BareSendLoop(benchmark::State& state)
{
    SixteenPorts ports;
    if (!ports.Configure()) {
        state.SkipWithError("engine not configured");
        return;
    }
    const MidiLibrary& lib = *ports.engine.Lib();
    // Five fixed messages plus the 128 keys make 133 messages per channel, the count the reset
    // sends with its default strings.
    static constexpr uint8_t kMessages[5][3] = {
        {0xB0, 0x7B, 0x00}, {0xB0, 0x01, 0x00}, {0xB0, 0x79, 0x00}, {0xB0, 0x40, 0x00}, {0xE0, 0x00, 0x40}};
    int64_t sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lib.CaptureClear();
        state.ResumeTiming();
        for (int port = 0; port < kPorts; ++port) {
            lib.SetOption(kOptImmediatePort, port);
            for (int channel = 0; channel < 16; ++channel) {
                for (const auto& m : kMessages)
                    sent += lib.SendShort(m[0] + channel, m[1], m[2]);
                for (int key = 0; key < 128; ++key)
                    sent += lib.SendShort(0x90 + channel, key, 0);
            }
        }
    }
    // Sums what SendShort returned, averaged per iteration, for comparison with the reset's count.
    state.counters["messages"] = double(sent) / double(state.iterations());
}
BENCHMARK(BM_BareSendLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv

BENCHMARK_MAIN();
