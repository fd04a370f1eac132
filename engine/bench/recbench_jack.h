#pragma once

#include <jack/jack.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/bench/recbench_workload.h"
#include "engine/clock.h"

namespace kv::engine::bench {

inline constexpr uint32_t kJackRate = 48000;
inline constexpr uint32_t kJackPeriod = 256;

// A JACK server of the benchmark's own on the dummy driver (no sound card),
// under a private name so that nothing else on the machine is touched. JACK
// clients of this process find it through JACK_DEFAULT_SERVER.
class PrivateJackd {
public:
    ~PrivateJackd() { Stop(); }
    bool Start(const std::string& name, bool realTime);
    void Stop();

private:
    pid_t m_pid = 0;
};

// Where and when the sender put a message: its frame and that frame's time
// on JACK's clock.
struct SentFrame {
    uint64_t frame = 0;
    int64_t jackUs = 0;
};

// A JACK client that plays messages on its "out" port at exact frames, the
// way a keyboard's driver would, and notes each one's frame.
class JackSender {
public:
    static constexpr const char* kClientName = "KV Bench Sender";
    ~JackSender() { Close(); }
    // Retries while the server comes up.
    bool Open();
    void Close();
    std::string PortName() const { return std::string(kClientName) + ":out"; }
    jack_client_t* Client() const { return m_client; }
    // Plays the messages from the next cycle on, framesApart frames apart.
    // The messages must outlive the playing.
    void Play(const std::vector<Message>& messages, uint32_t framesApart);
    size_t Played() const { return m_played.load(std::memory_order_acquire); }
    bool Done() const { return m_total.load(std::memory_order_acquire) > 0 && Played() == m_log.size(); }
    // Complete once Done.
    const std::vector<SentFrame>& Log() const { return m_log; }
    size_t WriteFailures() const { return m_writeFailures.load(std::memory_order_acquire); }
    uint64_t Cycles() const { return m_cycles.load(std::memory_order_acquire); }
    // Whether the process thread runs with real-time scheduling.
    bool RealTime() const { return m_realTime.load(std::memory_order_acquire); }
    // How far the engine's clock is ahead of JACK's, measured now. The two
    // need not be the same clock, nor run at quite the same rate.
    struct ClockPair {
        int64_t jackUs = 0;
        int64_t engineMinusJackUs = 0;
    };
    ClockPair CompareClocks(const Clock& engineClock) const;

private:
    static int Process(jack_nframes_t frames, void* arg);
    jack_client_t* m_client = nullptr;
    jack_port_t* m_out = nullptr;
    const std::vector<Message>* m_messages = nullptr;
    std::vector<SentFrame> m_log;
    uint32_t m_framesApart = 1;
    std::atomic<size_t> m_total{0};
    std::atomic<size_t> m_played{0};
    std::atomic<size_t> m_writeFailures{0};
    std::atomic<uint64_t> m_cycles{0};
    std::atomic<bool> m_realTime{false};
    bool m_started = false;
    uint64_t m_startFrame = 0;
};

// The peer: jack_midi_dump, run as its own process on the same server,
// printing every message it receives with its frame.
class MidiDump {
public:
    static constexpr const char* kClientName = "KV Bench Dump";
    ~MidiDump() { Stop(); }
    static bool Installed();
    bool Start(const std::string& outPath, const std::string& errorPath);
    std::string PortName() const { return std::string(kClientName) + ":input"; }
    // Stops it, so that it writes out everything it printed.
    void Stop();

    struct Line {
        uint64_t frame = 0;  // counted from the dump's own start
        std::vector<uint8_t> bytes;
    };
    std::vector<Line> Read() const;
    // Lines the dump wrote on its error output (messages it skipped).
    size_t ErrorLines() const;

private:
    pid_t m_pid = 0;
    std::string m_outPath, m_errorPath;
};

// The engine's time of a JACK time, between two comparisons of the clocks.
int64_t EngineTimeOf(int64_t jackUs, const JackSender::ClockPair& first, const JackSender::ClockPair& last);

// Waits until the port exists (another process registers it).
bool WaitForPort(jack_client_t* client, const std::string& name);
// Connects two ports, waiting while their clients are not active yet.
bool ConnectPorts(jack_client_t* client, const std::string& from, const std::string& to);

}  // namespace kv::engine::bench
