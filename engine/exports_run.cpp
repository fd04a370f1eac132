// Run exports: state checks and argument ranges here, playback in Player,
// system exclusive output in SysExOut and the patch-cache tables in
// PatchCache.

#include "engine/blocks.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/exports.h"
#include "engine/patchcache.h"
#include "engine/player.h"
#include "engine/recorder.h"
#include "engine/sysexout.h"

namespace kv::engine {

namespace {

// Records code as the last error and returns 0, so any export whose failure value is 0 can end
// with return Fail(code).
int32_t Fail(int32_t code)
{
    SetError(code);
    return 0;
}

constexpr int32_t kMinTimebase = 48;
constexpr int32_t kMaxTimebase = 960;
constexpr uint32_t kMinTempoUs = 171249;
constexpr uint32_t kMaxTempoUs = 7500000;

// Bit flags for Check, combined with |. kStopped and kRunning asked together could never both
// pass.
enum Needs : unsigned { kStopped = 1, kNotRaw = 2, kRunning = 4 };

// Connected, then raw mode, then run state, in the order the errors are
// checked; returns false with the error recorded.
bool Check(unsigned needs)
{
    Engine& engine = Engine::Get();
    if (!engine.RequireConnected())
        return false;
    RunState& run = engine.Run();
    if ((needs & kNotRaw) && run.rawCapture.load(std::memory_order_acquire)) {
        SetError(kErrRawMode);
        return false;
    }
    if ((needs & kStopped) && run.Running()) {
        SetError(kErrBusy);
        return false;
    }
    if ((needs & kRunning) && !run.Running()) {
        SetError(kErrCannotStop);
        return false;
    }
    return true;
}

// Accepts channel messages only: status 0x80 to 0xEF, so every system status from 0xF0 up is
// refused. data2 must be 0 to 127 for every status, including those with a single data byte.
bool ValidShort(int32_t status, int32_t data1, int32_t data2)
{
    return status >= 0x80 && status <= 0xEF && data1 >= 0 && data1 <= 127 && data2 >= 0 && data2 <= 127;
}

// Sends at once through the player's immediate queue. It returns false when the port has no output
// or the queue refuses the message, and callers report that as kErrRetry. origin reaches only the
// echo notification.
bool SendShortTo(int port, int32_t status, int32_t data1, int32_t data2, int32_t origin)
{
    Engine& engine = Engine::Get();
    if (engine.Output(port) == nullptr)
        return false;
    // The status goes in the low byte, then data1, then data2: 0x90, 60, 100 packs to 0x00643C90.
    uint32_t message = static_cast<uint32_t>(status) | data1 << 8 | data2 << 16;
    if (!Player::Get().SendNow(OutputQueues::kImmediate, port, message))
        return false;
    if (engine.Set().Flag(kFlagEchoSent))
        engine.Notify(ML_SHORT_ECHO, origin, (status << 16) | (data1 << 8) | data2);
    return true;
}

// A one-off message is copied into a buffer of its own size; beyond this
// it is no dump but a wrong count.
constexpr uint32_t kMaxOneOff = 1u << 24;

// Needs at least two bytes and a first byte of 0xF0. No other byte is examined here.
bool ValidSysEx(const void* data, uint32_t count)
{
    if (data == nullptr || count < 2 || count > kMaxOneOff)
        return false;
    auto* bytes = static_cast<const uint8_t*>(data);
    return bytes[0] == 0xF0;
}

}  // namespace

// maximum must be 1 to 256. The player's result is returned unchanged.
int32_t MidiLibAllocTracks(int32_t maximum)
{
    if (!Check(kStopped | kNotRaw))
        return 0;
    if (maximum <= 0 || maximum > 256)
        return Fail(kErrInvalidRequest);
    return Player::Get().AllocTracks(maximum);
}

// A count above BlockTable::kMaxSize is refused before the player ever sees the data.
uint32_t MidiLibAddTrack(const void* data, uint32_t count, int32_t trackId)
{
    if (!Check(kStopped | kNotRaw))
        return 0;
    if (data == nullptr || count == 0 || count > BlockTable::kMaxSize)
        return Fail(kErrInvalidRequest);
    return Player::Get().AddTrack(data, count, trackId);
}

// Unlike MidiLibAddTrack, this needs a run in progress, so the track is swapped while it plays.
uint32_t MidiLibReplaceTrack(const void* data, uint32_t count, int32_t trackId)
{
    if (!Check(kRunning | kNotRaw))
        return 0;
    if (data == nullptr || count == 0 || count > BlockTable::kMaxSize)
        return Fail(kErrInvalidRequest);
    return Player::Get().ReplaceTrack(data, count, trackId);
}

// Only connection and raw capture are checked. Run state and argument ranges are left to
// Player::TrackCommand.
int32_t MidiLibTrackCommand(int32_t command, int32_t trackId, int32_t value)
{
    if (!Check(kNotRaw))
        return 0;
    return Player::Get().TrackCommand(command, trackId, value);
}

int32_t MidiLibSetTimebase(int32_t ticksPerQuarter)
{
    if (!Check(kStopped | kNotRaw))
        return 0;
    // Ticks per clock are timebase / 24, and the timer period assumes at
    // most 960 ticks per quarter.
    if (ticksPerQuarter < kMinTimebase || ticksPerQuarter > kMaxTimebase || ticksPerQuarter % 24 != 0)
        return Fail(kErrInvalidRequest);
    // 96 passes, giving 4 ticks per clock, while 100 fails because 100 % 24 is 4.
    Engine::Get().Set().timebase.store(ticksPerQuarter, std::memory_order_release);
    return 1;
}

int32_t MidiLibSetTempo(uint32_t usPerQuarter)
{
    if (!Check(kNotRaw))
        return 0;
    // About 350 down to 8 beats per minute; outside it the timer period
    // and the tempo reports would no longer match what is played.
    if (usPerQuarter < kMinTempoUs || usPerQuarter > kMaxTempoUs)
        return Fail(kErrInvalidRequest);
    Engine::Get().Set().usPerQuarter.store(usPerQuarter, std::memory_order_release);
    // The value is stored first. The player is told of it only while a run is on.
    if (Engine::Get().Run().Running())
        Player::Get().TempoChanged();
    return 1;
}

uint32_t MidiLibGetTempo()
{
    if (!Check(kNotRaw))
        return 0;
    return Engine::Get().Set().usPerQuarter.load(std::memory_order_acquire);
}

int32_t MidiLibSetMetronome(int32_t countInTicks, int32_t mode)
{
    if (!Check(kNotRaw))
        return 0;
    if (countInTicks < 0 || mode < 0 || mode > 2)
        return Fail(kErrInvalidRequest);
    Settings& s = Engine::Get().Set();
    // During a run, countInTicks is dropped without an error and only the mode is stored; the call
    // still returns 1.
    if (!Engine::Get().Run().Running())
        s.countIn.store(countInTicks, std::memory_order_release);
    s.metronomeMode.store(mode, std::memory_order_release);
    return 1;
}

// which picks one of two note slots, and velocity 0 is refused.
int32_t MidiLibSetMetronomeNote(int32_t which, int32_t channel, int32_t note, int32_t velocity)
{
    if (!Check(kNotRaw))
        return 0;
    if (which < 0 || which > 1 || channel < 0 || channel > 15 || note < 0 || note > 127 || velocity < 1 ||
        velocity > 127)
        return Fail(kErrInvalidRequest);
    // Each field takes one byte: channel 9, note 36, velocity 100 packs to 0x00642409.
    uint32_t packed = channel | (note << 8) | (velocity << 16);
    Engine::Get().Set().metronomeNotes[which].store(packed, std::memory_order_release);
    return 1;
}

int32_t MidiLibGo()
{
    if (!Check(kStopped | kNotRaw))
        return 0;
    return Player::Get().Go();
}

int32_t MidiLibStop()
{
    if (!Check(kNotRaw))
        return 0;
    Engine& engine = Engine::Get();
    Recorder& recorder = Recorder::Get();
    // Either recording stream being active counts as something to stop.
    bool recording = recorder.Stream(kInputStream)->Active() || recorder.Stream(kSentStream)->Active();
    // With no run in progress, the stop still ends the streams and sends ML_STOPPED, provided
    // tracks are loaded or a stream records. With neither, it fails with kErrCannotStop.
    if (!engine.Run().Running()) {
        if (!Player::Get().HasTracks() && !recording)
            return Fail(kErrCannotStop);
        recorder.EndStreams();
        engine.Notify(ML_STOPPED, 5, engine.Run().clockTicks.load(std::memory_order_acquire));
        return 1;
    }
    // Nothing more is recorded once the program asked to stop. The streams
    // end before the stop is handed to the timer thread, so that their
    // reports (the byte counts of the last blocks) come before its
    // ML_STOPPED, on which the program reads the take.
    recorder.EndStreams();
    return Player::Get().Stop();
}

int32_t MidiLibReleaseTracks()
{
    if (!Check(kStopped | kNotRaw))
        return 0;
    // The streams are released before the tracks, and both only while stopped.
    Recorder::Get().ReleaseStreams();
    return Player::Get().ReleaseTracks();
}

int32_t MidiLibGetTrackEventIndex(int32_t trackId)
{
    // On failure this export returns -1, not the 0 the others use.
    if (!Check(kRunning | kNotRaw))
        return -1;
    return Player::Get().EventIndex(trackId);
}

int32_t MidiLibCountHeldNotes(int32_t trackId)
{
    if (!Check(kNotRaw))
        return -1;
    return Player::Get().CountHeldNotes(trackId);
}

int32_t MidiLibSetPositionTimer(uint32_t milliseconds)
{
    if (!Check(kRunning))
        return 0;
    // Zero is accepted, as is anything from 10 to 3600000 milliseconds; every other value is
    // refused. Raw capture is not checked here, only that a run is on.
    if (milliseconds != 0 && (milliseconds < 10 || milliseconds > 3600000))
        return Fail(kErrInvalidRequest);
    return Player::Get().SetPositionTimer(milliseconds);
}

// Goes to the port that holds the immediate role. The message is recorded as sent only after the
// send succeeds.
int32_t MidiLibSendShort(int32_t status, int32_t data1, int32_t data2)
{
    if (!Check(kNotRaw))
        return 0;
    if (!ValidShort(status, data1, data2))
        return Fail(kErrInvalidRequest);
    Engine& engine = Engine::Get();
    if (!SendShortTo(engine.RolePort(kImmediatePort), status, data1, data2, -1))
        return Fail(kErrRetry);
    Recorder::Get().RecordSent(static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                               static_cast<uint8_t>(data2));
    return 1;
}

// Needs only a configured engine, with no connection or run state, and records nothing. Its echoes
// carry origin -3, where MidiLibSendShort uses -1.
int32_t MidiLibSendShortToPort(int32_t port, int32_t status, int32_t data1, int32_t data2)
{
    Engine& engine = Engine::Get();
    if (!engine.RequireConfigured())
        return 0;
    if (port < 0 || port >= engine.OutputCount() || !ValidShort(status, data1, data2))
        return Fail(kErrInvalidRequest);
    if (!SendShortTo(port, status, data1, data2, -3))
        return Fail(kErrRetry);
    return 1;
}

int32_t MidiLibSendSysEx(const void* data, uint32_t count)
{
    Engine& engine = Engine::Get();
    if (!engine.RequireConnected())
        return 0;
    // Raw capture is not checked here. With no window set and queue mode off, the send is refused
    // with kErrCannotStop.
    if (engine.Window() == 0 && !engine.Set().Flag(kFlagQueueMode))
        return Fail(kErrCannotStop);
    if (!ValidSysEx(data, count))
        return Fail(kErrInvalidRequest);
    // A nonzero result from SendOneOff is itself the error code, and it becomes the last error.
    if (int32_t error = SysExOut::Get().SendOneOff(engine.RolePort(kSysExPort),
                                                   static_cast<const uint8_t*>(data), count, true))
        return Fail(error);
    return 1;
}

int32_t MidiLibSendSysExToPort(uint32_t window, int32_t port, const void* data, uint32_t count)
{
    Engine& engine = Engine::Get();
    if (!engine.RequireConfigured())
        return 0;
    if (port < 0 || port >= engine.OutputCount() || !ValidSysEx(data, count))
        return Fail(kErrInvalidRequest);
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t state = engine.State();
    // When connected, the send goes through MidiLibSendSysEx with the sysex role moved to port and
    // then put back. window is ignored in that case, and that function's checks apply.
    if (state == kConnected) {
        // The system exclusive port is the given one for the time of the call.
        int former = engine.RolePort(kSysExPort);
        engine.SetRolePort(kSysExPort, port);
        int32_t result = MidiLibSendSysEx(data, count);
        engine.SetRolePort(kSysExPort, former);
        return result;
    }
    // When idle, window must pass IsWindow before it is set.
    if (state == kIdle) {
        if (!engine.IsWindow(window))
            return Fail(kErrInvalidRequest);
        // The window stays the engine's window afterwards.
        engine.SetWindow(window);
    } else if ((engine.Window() == 0 || !engine.IsWindow(engine.Window())) &&
               !engine.Set().Flag(kFlagQueueMode)) {
        // In any other state, the engine's own window must be nonzero and valid unless queue mode
        // is on.
        return Fail(kErrCannotStop);
    }
    // This path passes false to SendOneOff, where the connected path passes true.
    if (int32_t error = SysExOut::Get().SendOneOff(port, bytes, count, false))
        return Fail(error);
    return 1;
}

int32_t MidiLibSendBytesToPort(int32_t port, const void* data, uint32_t count)
{
    Engine& engine = Engine::Get();
    if (!engine.RequireConfigured())
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Takes a single message of one to three bytes, beginning with a status byte; 0xF0 and 0xF7
    // are refused.
    if (port < 0 || port >= engine.OutputCount() || bytes == nullptr || count == 0 || count > 3 ||
        bytes[0] < 0x80 || bytes[0] == 0xF0 || bytes[0] == 0xF7)
        return Fail(kErrInvalidRequest);
    static const uint8_t kSystemLength[16] = {0, 2, 3, 2, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    // Channel statuses 0xC0 to 0xDF take two bytes and the other channel statuses three, so 0xC3
    // 0x05 passes and 0x93 0x3C fails. System statuses take their length from the table by low
    // nibble, and an entry of 0 can never equal count.
    uint32_t length = bytes[0] >= 0xF0 ? kSystemLength[bytes[0] & 0x0F] : ((bytes[0] & 0xE0) == 0xC0 ? 2 : 3);
    if (length != count)
        return Fail(kErrInvalidRequest);
    // Every byte after the status must be a data byte, below 0x80.
    for (uint32_t i = 1; i < count; ++i)
        if (bytes[i] >= 0x80)
            return Fail(kErrInvalidRequest);
    // Goes straight to the engine's port send, not the player's queue. A refusal becomes
    // kErrRetry.
    if (!engine.SendToPort(port, bytes, count))
        return Fail(kErrRetry);
    return 1;
}

// read is treated as a boolean. A nonzero result from PatchCache::Read is the error code.
int32_t MidiLibGetPatchCache(int32_t port, int32_t read, void* buffer, int32_t length)
{
    if (!Check(kRunning | kNotRaw))
        return 0;
    if (port < 0 || port >= Engine::Get().OutputCount())
        return Fail(kErrInvalidRequest);
    if (int32_t error = PatchCache::Get().Read(port, read != 0, buffer, length))
        return Fail(error);
    return 1;
}

}  // namespace kv::engine
