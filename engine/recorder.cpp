/*
 * Handles input as it arrives and records what the program sends. Each device callback feeds its
 * bytes to the port's parser, which calls back Short, SysEx or Invalid; these pass to the single
 * Recorder. In a raw capture, messages are copied into a locked block. Otherwise system messages
 * go to thru, program notification and the synchronisation handler. Channel messages pass the
 * intercept list and then the channel remap, and go to thru, echo and the input record stream. Raw
 * capture state is shared between input callbacks and the window thread under a spin guard.
 */
#include "engine/recorder.h"

#include <algorithm>

#include "engine/blocks.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/player.h"

namespace kv::engine {

namespace {

// Bytes of a message by its status, as raw capture stores it.
size_t MessageLength(uint8_t status)
{
    // This only picks how many bytes of a three-byte buffer raw capture copies: 0xC3 gives 2, 0xF2
    // gives 3 and 0xF8 gives 1.
    if ((status >= 0x80 && status < 0xC0) || (status >= 0xE0 && status < 0xF0) || status == 0xF2)
        return 3;
    if ((status >= 0xC0 && status < 0xE0) || status == 0xF1 || status == 0xF3)
        return 2;
    return 1;
}

int32_t EventWord(uint8_t status, uint8_t data1, uint8_t data2)
{
    // Status goes in bits 16 to 23, data 1 in bits 8 to 15 and data 2 in bits 0 to 7; 90 3C 64
    // gives 0x903C64.
    return status << 16 | data1 << 8 | data2;
}

// System messages a synchronisation input passes on through MIDI thru.
bool ThruSystem(uint8_t status)
{
    // Song position, song select, tune request, start, continue, stop and reset pass; every other
    // system status does not.
    switch (status) {
        case 0xF2:
        case 0xF3:
        case 0xF6:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFF:
            return true;
        default:
            return false;
    }
}

// A guard word for raw capture: the window thread ends a capture only when
// no callback is inside copying into the block.
std::atomic_flag g_rawGuard = ATOMIC_FLAG_INIT;

struct RawGuard {
    RawGuard()
    {
        // The loop spins until test_and_set finds the flag clear. Acquire on entry and release in
        // the destructor let the next holder see the previous holder's writes.
        while (g_rawGuard.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~RawGuard() { g_rawGuard.clear(std::memory_order_release); }
};

}  // namespace

// --- InputPort

void InputPort::Open(int index, int32_t kind, size_t sysExSize)
{
    m_index = index;
    m_kind = kind;
    m_parser.Open(sysExSize);
    // A reopened port starts with no notes held through thru.
    for (auto& h : thruHeld)
        h.store(0, std::memory_order_relaxed);
}

void InputPort::Received(void* context, const uint8_t* bytes, size_t length, int64_t timeUs)
{
    auto* port = static_cast<InputPort*>(context);
    if (port == nullptr || bytes == nullptr || length == 0)
        return;
    Engine& engine = Engine::Get();
    engine.Rewake();
    // This is set before Feed, so the Short and SysEx calls made during Feed stamp messages with
    // this delivery's arrival time.
    port->m_timeUs = timeUs;
    port->m_parser.Feed(bytes, length, *port);
    engine.Rewake();
}

void InputPort::Short(uint8_t status, uint8_t data1, uint8_t data2)
{
    Recorder::Get().ShortMessage(*this, status, data1, data2, m_timeUs);
}

void InputPort::SysEx(const uint8_t* data, size_t length, bool first, bool)
{
    Recorder::Get().SysExPiece(*this, data, length, first, m_timeUs);
}

void InputPort::Invalid()
{
    // The bad input is only recorded as an error; the parser decides what happens to the bytes.
    SetError(kErrInvalidInput);
}

// --- Recorder

Recorder& Recorder::Get()
{
    static Recorder recorder;
    return recorder;
}

RecordStream* Recorder::Stream(int32_t id)
{
    // Only the two stream ids are known; any other id gives nullptr.
    if (id == kInputStream)
        return &m_input;
    if (id == kSentStream)
        return &m_sent;
    return nullptr;
}

int64_t Recorder::EventTick(int64_t timeUs) const
{
    Engine& engine = Engine::Get();
    // Until the run starts every event is recorded at its start.
    if (!engine.Run().Running())
        return engine.Set().startTicks.load(std::memory_order_acquire);
    return Player::Get().RecordTick(timeUs);
}

void Recorder::Capture(const uint8_t* bytes, size_t length)
{
    // The guard is held for the whole copy, so EndRawCapture cannot clear the block or unlock it
    // while bytes are still being written.
    RawGuard guard;
    uint8_t* data = m_rawData.load(std::memory_order_acquire);
    if (data == nullptr)
        return;
    uint32_t size = m_rawSize.load(std::memory_order_relaxed);
    uint32_t count = m_rawCount.load(std::memory_order_relaxed);
    // The copy is cut to the room left: with size 100, count 99 and length 3, one byte is copied.
    // Once the block is full, nothing is copied or notified.
    size_t n = std::min<size_t>(length, size - count);
    if (n == 0)
        return;
    std::copy(bytes, bytes + n, data + count);
    // The count is published with release after the copy, so RawCount readers using acquire see
    // the bytes.
    m_rawCount.store(count + static_cast<uint32_t>(n), std::memory_order_release);
    Engine& engine = Engine::Get();
    if (engine.Set().Flag(kFlagRawNotify))
        engine.Notify(ML_RAW_DATA, 0, 0);
}

bool Recorder::Intercepted(uint8_t status, uint8_t data1) const
{
    const Settings& s = Engine::Get().Set();
    // The count is loaded with acquire before the entries are read. Each key has the status in its
    // low byte and data 1 in its high byte, matching the key built by ShortMessage.
    int count = s.interceptCount.load(std::memory_order_acquire);
    if (count == 0)
        return false;
    uint16_t key = static_cast<uint16_t>(status | data1 << 8);
    for (int i = 0; i < count; ++i)
        if (s.interceptList[i].load(std::memory_order_relaxed) == key)
            return true;
    return false;
}

void Recorder::SystemMessage(InputPort& port, uint8_t status, uint8_t data1, uint8_t data2, int64_t timeUs)
{
    // A record-only input leaves timing to the synchronisation input.
    if (port.Kind() == kRecordInput)
        return;
    Engine& engine = Engine::Get();
    Settings& s = engine.Set();
    int thruPort = engine.RolePort(kThruPort);
    // Thru packs status, data 1 and data 2 from the low byte up, the reverse of EventWord's order.
    if (s.Flag(kFlagThru) && engine.Output(thruPort) != nullptr && ThruSystem(status))
        Player::Get().SendNow(OutputQueues::kThru, thruPort, status | data1 << 8 | data2 << 16);
    // Each bit stands for the low nibble of a status, and a set bit suppresses the report; 0xF8 is
    // bit 8.
    uint32_t mask = s.systemReportMask.load(std::memory_order_acquire);
    if (!(mask & (1u << (status & 0x0F))))
        engine.Notify(ML_SYSTEM_MESSAGE, 0, status | data1 << 8 | data2 << 16);
    SyncHandler sync = m_sync.load(std::memory_order_acquire);
    if (sync != nullptr)
        sync(status, data1, data2, timeUs);
}

void Recorder::ShortMessage(InputPort& port, uint8_t status, uint8_t data1, uint8_t data2, int64_t timeUs)
{
    Engine& engine = Engine::Get();
    if (engine.State() != kConnected)
        return;
    RunState& run = engine.Run();
    // Raw capture takes every message, system messages included, before any other processing.
    if (run.rawCapture.load(std::memory_order_acquire)) {
        uint8_t bytes[3] = {status, data1, data2};
        Capture(bytes, MessageLength(status));
        return;
    }
    if (status >= 0xF0) {
        SystemMessage(port, status, data1, data2, timeUs);
        return;
    }
    // A synchronisation input contributes only system messages.
    if (port.Kind() == kSyncInput)
        return;
    Settings& s = engine.Set();
    uint8_t kind = status & 0xF0;
    uint8_t channel = status & 0x0F;
    // A note on of velocity 0 is a note off to the intercept list.
    uint8_t keyStatus = kind == 0x90 && data2 == 0 ? static_cast<uint8_t>(0x80 | channel) : status;
    if (Intercepted(keyStatus, data1)) {
        if (s.Flag(kFlagEchoIntercepted))
            engine.Notify(ML_SHORT_ECHO, -2, EventWord(status, data1, data2));
        return;
    }
    // The remap replaces the channel nibble with the low nibble of the table entry. Thru, echo and
    // recording all see the remapped status.
    status = static_cast<uint8_t>(kind | (s.inputRemap[channel].load(std::memory_order_relaxed) & 0x0F));
    bool thru = s.Flag(kFlagThru);
    int thruPort = engine.RolePort(kThruPort);
    if (thru && engine.Output(thruPort) != nullptr)
        Player::Get().SendNow(OutputQueues::kThru, thruPort, status | data1 << 8 | data2 << 16);
    if (s.Flag(kFlagEchoInput) &&
        PassesFilter(s.echoFilter.load(std::memory_order_acquire), status, data1, data2))
        engine.Notify(ML_SHORT_ECHO, 0, EventWord(status, data1, data2));
    // Held notes are tracked only while the input stream exists and thru is on, so ReleaseThru can
    // later silence them.
    if (m_input.Active()) {
        Record(m_input, EventTick(timeUs), status, data1, data2, s.Flag(kFlagRecordedNotify));
        if (thru)
            UpdateHeld(port.thruHeld, status, data1, data2);
    }
}

void Recorder::Record(RecordStream& stream, int64_t tick, uint8_t status, uint8_t data1, uint8_t data2,
                      bool notify)
{
    Engine& engine = Engine::Get();
    Settings& s = engine.Set();
    // A filtered message still reaches WriteShort, which then writes nothing and returns the
    // current count. The notification depends only on recordedFilter.
    bool filtered = !PassesFilter(s.recordFilter.load(std::memory_order_acquire), status, data1, data2);
    uint32_t count = stream.WriteShort(tick, status, data1, data2, filtered);
    if (notify && PassesFilter(s.recordedFilter.load(std::memory_order_acquire), status, data1, data2))
        engine.Notify(ML_EVENT_RECORDED, static_cast<int32_t>(count),
                      static_cast<int32_t>((stream.Id() & 0xFF) << 24 | EventWord(status, data1, data2)));
}

void Recorder::RecordSysEx(RecordStream& stream, int64_t tick, const uint8_t* data, size_t length, bool first,
                           bool notify)
{
    Engine& engine = Engine::Get();
    // Only a piece with first set counts as a new event. A negative result means nothing was
    // written and nothing is reported.
    int64_t before = stream.WriteSysEx(tick, data, length, first);
    if (before < 0 || !notify)
        return;
    if (engine.Set().Flag(kFlagSysExNotify))
        engine.Notify(ML_SYSEX_RECORDED, stream.Id(), static_cast<int32_t>(before));
    else
        engine.Notify(ML_EVENT_RECORDED, static_cast<int32_t>(stream.EventCount()),
                      static_cast<int32_t>((stream.Id() & 0xFF) << 24 | 0xF00000));
}

void Recorder::SysExPiece(InputPort& port, const uint8_t* data, size_t length, bool first, int64_t timeUs)
{
    Engine& engine = Engine::Get();
    if (engine.State() != kConnected || length == 0)
        return;
    if (engine.Run().rawCapture.load(std::memory_order_acquire)) {
        Capture(data, length);
        return;
    }
    // System exclusive belongs to recording only; a synchronisation-only
    // input does not record.
    if (port.Kind() == kSyncInput || !m_input.Active() || !engine.Set().Flag(kFlagRecordSysEx))
        return;
    RecordSysEx(m_input, EventTick(timeUs), data, length, first, engine.Set().Flag(kFlagRecordedNotify));
}

void Recorder::RecordSent(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (!m_sent.Active())
        return;
    Engine& engine = Engine::Get();
    // A sent message has no arrival time, so the engine's current time places it.
    Record(m_sent, EventTick(engine.NowUs()), status, data1, data2, engine.Set().Flag(kFlagRecordedNotify2));
}

void Recorder::RecordSentSysEx(const uint8_t* data, size_t length)
{
    Engine& engine = Engine::Get();
    if (!m_sent.Active() || !engine.Set().Flag(kFlagRecordSysEx))
        return;
    // Each sent message arrives whole, so it is always passed as a first piece and counted.
    RecordSysEx(m_sent, EventTick(engine.NowUs()), data, length, true,
                engine.Set().Flag(kFlagRecordedNotify2));
}

void Recorder::EndStreams()
{
    Engine& engine = Engine::Get();
    for (RecordStream* stream : {&m_input, &m_sent}) {
        if (!stream->Active())
            continue;
        // End leaves the stream active but full, so later writes are refused until ReleaseStreams.
        uint32_t bytes = stream->End();
        engine.Notify(ML_RECORD_ENDED, stream->Id(), static_cast<int32_t>(bytes), true);
    }
}

void Recorder::ReleaseStreams()
{
    // Held notes are released before the streams go, while thru state still refers to them.
    ReleaseThru();
    m_input.Release();
    m_sent.Release();
}

void Recorder::ReleaseThru()
{
    Engine& engine = Engine::Get();
    int thruPort = engine.RolePort(kThruPort);
    bool canSend = engine.Output(thruPort) != nullptr;
    for (InputPort& port : m_ports)
        for (auto& h : port.thruHeld) {
            // Exchanging to 0 sends each held entry at most once. Entries are cleared even when
            // there is no thru output.
            uint16_t held = h.exchange(0, std::memory_order_acq_rel);
            if (held != 0 && canSend)
                Player::Get().SendNow(OutputQueues::kImmediate, thruPort, held);  // velocity 0
        }
}

void Recorder::SetRemap(const uint8_t* table, int length)
{
    Settings& s = Engine::Get().Set();
    uint8_t next[16];
    for (int i = 0; i < 16; ++i)
        next[i] = table != nullptr && i < length ? table[i] : static_cast<uint8_t>(i);
    bool changed = false;
    for (int i = 0; i < 16; ++i)
        changed |= s.inputRemap[i].exchange(next[i], std::memory_order_acq_rel) != next[i];
    // The note offs of held notes would now go out on other channels.
    if (changed && m_input.Active() && s.Flag(kFlagThru))
        ReleaseThru();
}

bool Recorder::BeginRawCapture(uint32_t handle)
{
    // Any earlier capture is ended and its block unlocked before the count restarts at 0. Handle 0
    // only stops capture.
    EndRawCapture();
    m_rawCount.store(0, std::memory_order_release);
    if (handle == 0)
        return true;
    uint8_t* data = Blocks().Lock(handle);
    if (data == nullptr) {
        SetError(kErrMemory);
        return false;
    }
    RawGuard guard;
    m_rawHandle = handle;
    m_rawSize.store(Blocks().Size(handle), std::memory_order_relaxed);
    // The handle and size are set before data is published with release under the guard, so a
    // Capture that sees data also sees its size.
    m_rawData.store(data, std::memory_order_release);
    return true;
}

void Recorder::EndRawCapture()
{
    {
        RawGuard guard;
        // Clearing data under the guard waits out any Capture still copying. The block is unlocked
        // only afterwards, so no callback is writing into it.
        m_rawData.store(nullptr, std::memory_order_release);
        m_rawSize.store(0, std::memory_order_relaxed);
    }
    if (m_rawHandle != 0)
        Blocks().Unlock(m_rawHandle);
    m_rawHandle = 0;
}

}  // namespace kv::engine
