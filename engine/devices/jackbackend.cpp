#include "engine/devices/jackbackend.h"

#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/devices/jacktiming.h"
#include "engine/devices/rtmidibackend.h"

namespace kv::engine {

namespace {

// What an output holds between the engine's sends and the process thread:
// about a second of dense playback, or a few large system exclusive dumps.
constexpr size_t kRingBytes = 256 * 1024;

struct Header {
    int64_t dueUs = 0;  // engine clock
    uint32_t length = 0;
};

// Copies n bytes that start skip bytes into the ring's readable part.
void CopyOut(const jack_ringbuffer_data_t (&vec)[2], size_t skip, uint8_t* dest, size_t n)
{
    for (const jack_ringbuffer_data_t& part : vec) {
        if (n == 0)
            return;
        if (skip >= part.len) {
            skip -= part.len;
            continue;
        }
        const size_t take = std::min(n, part.len - skip);
        std::memcpy(dest, part.buf + skip, take);
        dest += take;
        n -= take;
        skip = 0;
    }
}

// The open ports the process thread serves, in fixed slots.
template <typename Port, size_t N>
int FreeSlot(const std::atomic<Port*> (&slots)[N])
{
    for (size_t slot = 0; slot < N; ++slot)
        if (slots[slot].load() == nullptr)
            return static_cast<int>(slot);
    return -1;
}

template <typename Port, size_t N>
void ClearSlot(std::atomic<Port*> (&slots)[N], Port* port)
{
    for (auto& slot : slots)
        if (slot.load() == port)
            slot.store(nullptr, std::memory_order_release);
}

}  // namespace

// --- outputs

class JackOut final : public MidiOut {
public:
    JackOut(JackBackend& backend, jack_port_t* port)
        : m_backend(backend), m_port(port), m_ring(jack_ringbuffer_create(kRingBytes))
    {
    }
    ~JackOut() override
    {
        // What was sent last (a run's Stop, the note-offs and resets after
        // it) still goes out: the process thread empties the ring within a
        // cycle or two of its due time, and a server that stopped running
        // is not waited for.
        for (int i = 0; i < 200 && m_backend.m_alive.load(std::memory_order_acquire) && m_ring != nullptr &&
                        jack_ringbuffer_read_space(m_ring) > 0;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A port's buffer keeps what was last written in it: a cycle has to
        // empty it before the port leaves the process thread, or the server
        // would hand the same messages on again until it is unregistered.
        m_closing.store(true, std::memory_order_release);
        m_backend.WaitForCycle();
        m_backend.Detach(this);
        if (m_backend.m_client != nullptr)
            jack_port_unregister(m_backend.m_client, m_port);
        if (m_ring != nullptr)
            jack_ringbuffer_free(m_ring);
    }
    bool Valid() const { return m_ring != nullptr; }
    jack_port_t* Port() const { return m_port; }

    bool Send(const uint8_t* bytes, size_t length) override
    {
        return SendAt(bytes, length, m_backend.m_clock.NowUs());
    }
    // Real-time: no allocation, no lock, no wait. A full ring, a server that
    // has gone, or another sender inside at the same moment is a refusal
    // the engine retries.
    bool SendAt(const uint8_t* bytes, size_t length, int64_t dueUs) override
    {
        if (length == 0 || length > kRingBytes / 2 || !m_backend.m_alive.load(std::memory_order_acquire))
            return false;
        if (m_writing.test_and_set(std::memory_order_acquire))
            return false;
        bool ok = jack_ringbuffer_write_space(m_ring) >= sizeof(Header) + length;
        if (ok) {
            const Header h{dueUs, static_cast<uint32_t>(length)};
            jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(&h), sizeof h);
            jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(bytes), length);
        }
        m_writing.clear(std::memory_order_release);
        return ok;
    }

    // The process thread: every message whose frame falls in this cycle,
    // in order, at its offset. follow: the engine's clock when it follows
    // the server's frames, else null.
    void Process(const JackCycle& c, const FollowClock* follow, int64_t engineMinusJackUs, uint32_t latency)
    {
        void* buffer = jack_port_get_buffer(m_port, c.frames);
        jack_midi_clear_buffer(buffer);
        if (m_closing.load(std::memory_order_acquire))
            return;
        int32_t floor = 0;
        bool wrote = false;
        for (;;) {
            const size_t readable = jack_ringbuffer_read_space(m_ring);
            Header h;
            if (readable < sizeof h)
                break;
            jack_ringbuffer_peek(m_ring, reinterpret_cast<char*>(&h), sizeof h);
            if (readable < sizeof h + h.length)
                break;  // the sender is still writing the bytes
            const uint32_t frame = (follow != nullptr ? static_cast<uint32_t>(follow->FrameAtUs(h.dueUs))
                                                      : FrameAtTime(c, h.dueUs - engineMinusJackUs)) +
                                   latency;
            const int32_t offset = OffsetInCycle(c, frame, floor);
            if (offset < 0)
                break;  // due in a later cycle
            jack_midi_data_t* dest =
                jack_midi_event_reserve(buffer, static_cast<jack_nframes_t>(offset), h.length);
            if (dest == nullptr && wrote)
                break;  // the cycle's buffer is full: the rest goes next cycle
            if (dest != nullptr) {
                jack_ringbuffer_data_t vec[2];
                jack_ringbuffer_get_read_vector(m_ring, vec);
                CopyOut(vec, sizeof h, dest, h.length);
                floor = offset;
                wrote = true;
            }
            // A message larger than an empty buffer holds is dropped.
            jack_ringbuffer_read_advance(m_ring, sizeof h + h.length);
        }
    }

private:
    JackBackend& m_backend;
    jack_port_t* m_port;
    jack_ringbuffer_t* m_ring;
    std::atomic_flag m_writing = ATOMIC_FLAG_INIT;
    std::atomic<bool> m_closing{false};
};

// --- inputs

class JackIn final : public MidiIn {
public:
    JackIn(JackBackend& backend, jack_port_t* port, InputCallback callback, void* context)
        : m_backend(backend), m_port(port), m_callback(callback), m_context(context)
    {
    }
    ~JackIn() override
    {
        m_backend.Detach(this);
        if (m_backend.m_client != nullptr)
            jack_port_unregister(m_backend.m_client, m_port);
    }
    bool Start() override
    {
        m_started.store(true, std::memory_order_release);
        return true;
    }
    void Stop() override
    {
        m_started.store(false, std::memory_order_release);
        m_backend.WaitForCycle();
    }
    // The process thread: each message with the time of its frame.
    void Process(const JackCycle& c, const FollowClock* follow, int64_t engineMinusJackUs)
    {
        void* buffer = jack_port_get_buffer(m_port, c.frames);
        if (!m_started.load(std::memory_order_acquire))
            return;
        const uint32_t count = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t e;
            if (jack_midi_event_get(&e, buffer, i) != 0 || e.size == 0)
                continue;
            const uint32_t frame = c.firstFrame + e.time;
            const int64_t timeUs = follow != nullptr ? follow->UsAtFrame(follow->Extend(frame))
                                                     : TimeAtFrame(c, frame) + engineMinusJackUs;
            m_callback(m_context, e.buffer, e.size, timeUs);
        }
    }

private:
    JackBackend& m_backend;
    jack_port_t* m_port;
    InputCallback m_callback;
    void* m_context;
    std::atomic<bool> m_started{false};
};

// --- the back-end

JackBackend::JackBackend(const Clock& clock, FollowClock* follow) : m_clock(clock), m_follow(follow) {}

JackBackend::~JackBackend()
{
    CloseClient();
}

bool JackBackend::EnsureClient()
{
    if (m_client != nullptr && !m_alive.load(std::memory_order_acquire)) {
        // The server went away; a client of the old one is of no use, but
        // its ports may still be open: it is closed once they are.
        if (AnyPortOpen())
            return false;
        CloseClient();
    }
    if (m_client != nullptr)
        return true;
    if (!JackServerRunning())
        return false;
    m_client = jack_client_open(kClientName, JackNoStartServer, nullptr);
    if (m_client == nullptr)
        return false;
    m_offsetKnown = false;
    jack_set_process_callback(m_client, &JackBackend::Process, this);
    jack_set_latency_callback(m_client, &JackBackend::Latency, this);
    jack_on_shutdown(m_client, &JackBackend::Shutdown, this);
    if (jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
        return false;
    }
    m_alive.store(true, std::memory_order_release);
    return true;
}

void JackBackend::CloseClient()
{
    if (m_follow != nullptr)
        m_follow->Leave();
    if (m_client == nullptr)
        return;
    if (m_alive.exchange(false))
        jack_deactivate(m_client);
    jack_client_close(m_client);
    m_client = nullptr;
}

void JackBackend::Shutdown(void* self)
{
    static_cast<JackBackend*>(self)->m_alive.store(false, std::memory_order_release);
}

uint32_t JackBackend::LatencyFrames() const
{
    return m_client != nullptr && m_alive.load(std::memory_order_acquire) ? jack_get_buffer_size(m_client)
                                                                          : 0;
}

void JackBackend::Latency(jack_latency_callback_mode_t mode, void* self)
{
    auto* b = static_cast<JackBackend*>(self);
    if (mode != JackPlaybackLatency)
        return;
    // What every output adds: one period.
    jack_latency_range_t range;
    range.min = range.max = b->LatencyFrames();
    for (int i = 0; i < kMaxPorts; ++i)
        if (JackOut* out = b->m_outs[i].load(std::memory_order_acquire))
            jack_port_set_latency_range(out->Port(), JackPlaybackLatency, &range);
}

int JackBackend::Process(jack_nframes_t frames, void* self)
{
    auto* b = static_cast<JackBackend*>(self);
    JackCycle c;
    jack_nframes_t first = 0;
    jack_time_t firstUs = 0, nextUs = 0;
    float periodUs = 0;
    if (jack_get_cycle_times(b->m_client, &first, &firstUs, &nextUs, &periodUs) == 0) {
        c = {first, static_cast<int64_t>(firstUs), static_cast<int64_t>(nextUs), frames};
    } else {
        first = jack_last_frame_time(b->m_client);
        const int64_t at = static_cast<int64_t>(jack_frames_to_time(b->m_client, first));
        c = {first, at,
             at + int64_t{frames} * 1000000 / std::max<jack_nframes_t>(jack_get_sample_rate(b->m_client), 1),
             frames};
    }
    // JACK's clock against the system's monotonic one and the engine's:
    // JACK reads its own (on Linux the raw monotonic clock, apart by however
    // much the system's has been slewed since boot), so they are compared
    // each cycle, keeping only readings not interrupted in between.
    const SteadyClock system;
    const int64_t before = system.NowUs();
    const int64_t jack = static_cast<int64_t>(jack_get_time());
    const int64_t after = system.NowUs();
    if (!b->m_offsetKnown || after - before <= 4) {
        b->m_systemMinusJackUs = (before + after) / 2 - jack;
        b->m_offsetKnown = true;
    }
    const int64_t toSystem = b->m_systemMinusJackUs;
    const FollowClock* follow = nullptr;
    if (b->m_follow != nullptr && b->AnyPortOpen()) {
        b->m_follow->Follow({c.firstFrame, c.firstUs + toSystem, c.nextUs + toSystem, c.frames},
                            jack_get_sample_rate(b->m_client));
        if (b->m_follow->Following())
            follow = b->m_follow;
    }
    // Without following, the engine's clock runs with the system's.
    const int64_t engineMinusJackUs = b->m_clock.FromSystemUs(toSystem);
    for (int i = 0; i < kMaxPorts; ++i) {
        if (JackOut* out = b->m_outs[i].load(std::memory_order_acquire))
            out->Process(c, follow, engineMinusJackUs, frames);
        if (JackIn* in = b->m_ins[i].load(std::memory_order_acquire))
            in->Process(c, follow, engineMinusJackUs);
    }
    b->m_cycles.fetch_add(1, std::memory_order_release);
    return 0;
}

void JackBackend::WaitForCycle() const
{
    if (m_client == nullptr || !m_alive.load(std::memory_order_acquire))
        return;
    const uint64_t start = m_cycles.load(std::memory_order_acquire);
    // Two cycles: the one that may be running now, and a whole one after.
    for (int i = 0; i < 500 && m_cycles.load(std::memory_order_acquire) < start + 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool JackBackend::AnyPortOpen() const
{
    for (int i = 0; i < kMaxPorts; ++i)
        if (m_outs[i].load(std::memory_order_acquire) != nullptr ||
            m_ins[i].load(std::memory_order_acquire) != nullptr)
            return true;
    return false;
}

void JackBackend::Detach(JackOut* out)
{
    ClearSlot(m_outs, out);
    WaitForCycle();
    if (m_follow != nullptr && !AnyPortOpen())
        m_follow->Leave();
}

void JackBackend::Detach(JackIn* in)
{
    ClearSlot(m_ins, in);
    WaitForCycle();
    if (m_follow != nullptr && !AnyPortOpen())
        m_follow->Leave();
}

void JackBackend::Refresh()
{
    m_outputs.clear();
    m_inputs.clear();
    if (!EnsureClient())
        return;
    auto list = [&](unsigned long flags, std::vector<Port>& into) {
        const char** names = jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
        if (names == nullptr)
            return;
        for (int i = 0; names[i] != nullptr; ++i) {
            const std::string systemName = names[i];
            // Our own ports, and those of another copy of the program, are
            // not devices to configure.
            if (systemName.rfind(kClientName, 0) == 0)
                continue;
            into.push_back({RtMidiBackend::ShortName(systemName, false), systemName});
        }
        jack_free(names);
    };
    // We write to the ports that take input, and read those that give output.
    list(JackPortIsInput, m_outputs);
    list(JackPortIsOutput, m_inputs);
}

const char* JackBackend::OutputName(int index) const
{
    return index >= 0 && index < OutputCount() ? m_outputs[index].name.c_str() : "";
}

const char* JackBackend::InputName(int index) const
{
    return index >= 0 && index < InputCount() ? m_inputs[index].name.c_str() : "";
}

std::string JackBackend::Detail(const std::string& systemName, bool output)
{
    if (m_client == nullptr)
        return "";
    jack_port_t* port = jack_port_by_name(m_client, systemName.c_str());
    jack_latency_range_t range{0, 0};
    if (port != nullptr)
        jack_port_get_latency_range(port, output ? JackPlaybackLatency : JackCaptureLatency, &range);
    // An output adds its period to what the port itself publishes.
    const uint32_t frames = range.max + (output ? LatencyFrames() : 0);
    char text[48];
    std::snprintf(text, sizeof text, "latency %u frames", frames);
    return text;
}

const char* JackBackend::OutputDetail(int index)
{
    m_detail = index >= 0 && index < OutputCount() ? Detail(m_outputs[index].systemName, true) : "";
    return m_detail.c_str();
}

const char* JackBackend::InputDetail(int index)
{
    m_detail = index >= 0 && index < InputCount() ? Detail(m_inputs[index].systemName, false) : "";
    return m_detail.c_str();
}

std::string JackBackend::UniquePortName(const char* stem)
{
    return std::string(stem) + " " + std::to_string(++m_portSerial);
}

MidiOut* JackBackend::OpenOutput(int index, OpenResult* result)
{
    *result = OpenResult::NoDevice;
    if (index < 0 || index >= OutputCount() || !EnsureClient())
        return nullptr;
    const int slot = FreeSlot(m_outs);
    if (slot < 0) {
        *result = OpenResult::Failed;
        return nullptr;
    }
    jack_port_t* port = jack_port_register(m_client, UniquePortName("out").c_str(), JACK_DEFAULT_MIDI_TYPE,
                                           JackPortIsOutput, 0);
    if (port == nullptr) {
        *result = OpenResult::Failed;
        return nullptr;
    }
    auto out = std::make_unique<JackOut>(*this, port);
    if (!out->Valid()) {
        *result = OpenResult::Failed;
        return nullptr;
    }
    // The system's ports can change after the list was built; by name.
    if (jack_connect(m_client, jack_port_name(port), m_outputs[index].systemName.c_str()) != 0)
        return nullptr;  // the port has gone: no device
    jack_latency_range_t range;
    range.min = range.max = LatencyFrames();
    jack_port_set_latency_range(port, JackPlaybackLatency, &range);
    jack_recompute_total_latencies(m_client);
    m_outs[slot].store(out.get(), std::memory_order_release);
    *result = OpenResult::Ok;
    return out.release();
}

MidiIn* JackBackend::OpenInput(int index, InputCallback callback, void* context, OpenResult* result)
{
    *result = OpenResult::NoDevice;
    if (index < 0 || index >= InputCount() || !EnsureClient())
        return nullptr;
    const int slot = FreeSlot(m_ins);
    if (slot < 0) {
        *result = OpenResult::Failed;
        return nullptr;
    }
    jack_port_t* port = jack_port_register(m_client, UniquePortName("in").c_str(), JACK_DEFAULT_MIDI_TYPE,
                                           JackPortIsInput, 0);
    if (port == nullptr) {
        *result = OpenResult::Failed;
        return nullptr;
    }
    auto in = std::make_unique<JackIn>(*this, port, callback, context);
    if (jack_connect(m_client, m_inputs[index].systemName.c_str(), jack_port_name(port)) != 0)
        return nullptr;
    m_ins[slot].store(in.get(), std::memory_order_release);
    *result = OpenResult::Ok;
    return in.release();
}

}  // namespace kv::engine
