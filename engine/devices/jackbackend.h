#pragma once

#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/devices/device.h"
#include "engine/followclock.h"

namespace kv::engine {

class JackOut;
class JackIn;

// The JACK server's MIDI ports, through a client of the engine's own. An
// output writes each message at the frame its due time falls on, one period
// later than that time, so that nothing is ever late and the latency is the
// same for every message; the port publishes it. An input stamps what
// arrives with the time of its frame. Both work the same on PipeWire's JACK
// library. Lists nothing when no server runs; never starts one.
//
// While a port is open the engine's clock, when given as follow, follows the
// server's frames, so that a run keeps to the audio however long it lasts and
// due times map to frames exactly; closing the last port hands the clock
// back to the system's.
class JackBackend final : public Backend {
public:
    explicit JackBackend(const Clock& clock, FollowClock* follow = nullptr);
    ~JackBackend() override;
    const char* Name() const override { return "jack"; }
    void Refresh() override;
    int OutputCount() const override { return static_cast<int>(m_outputs.size()); }
    int InputCount() const override { return static_cast<int>(m_inputs.size()); }
    const char* OutputName(int index) const override;
    const char* InputName(int index) const override;
    const char* OutputDetail(int index) override;
    const char* InputDetail(int index) override;
    MidiOut* OpenOutput(int index, OpenResult* result) override;
    MidiIn* OpenInput(int index, InputCallback callback, void* context, OpenResult* result) override;

    // The latency every output adds: one period, in frames (0 without a
    // client).
    uint32_t LatencyFrames() const;

    struct Port {
        std::string name;        // as listed: the full name, cut to 31 characters
        std::string systemName;  // "client:port"
    };

    // The process thread's view; the open ports register here.
    static constexpr int kMaxPorts = 32;
    void Detach(JackOut* out);
    void Detach(JackIn* in);

private:
    bool EnsureClient();
    void CloseClient();
    static int Process(jack_nframes_t frames, void* self);
    static void Latency(jack_latency_callback_mode_t mode, void* self);
    static void Shutdown(void* self);
    // Waits until the process thread has finished a cycle begun after now,
    // so that what it was handed is no longer in use (bounded).
    void WaitForCycle() const;
    std::string UniquePortName(const char* stem);
    std::string Detail(const std::string& systemName, bool output);

    bool AnyPortOpen() const;

    const Clock& m_clock;
    FollowClock* m_follow;
    jack_client_t* m_client = nullptr;
    std::atomic<bool> m_alive{false};
    std::atomic<uint64_t> m_cycles{0};
    std::atomic<JackOut*> m_outs[kMaxPorts] = {};
    std::atomic<JackIn*> m_ins[kMaxPorts] = {};
    // System clock minus JACK clock, measured in the process thread.
    int64_t m_systemMinusJackUs = 0;
    bool m_offsetKnown = false;
    std::vector<Port> m_outputs;
    std::vector<Port> m_inputs;
    std::string m_detail;
    int m_portSerial = 0;

    friend class JackOut;
    friend class JackIn;
};

}  // namespace kv::engine
