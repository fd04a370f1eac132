#pragma once

// The MIDI engine's public interface. The program loads libkvmidi.so by file
// name, calls the one exported C function KVMidiEntry for each ordinal it
// needs and casts the result to the matching function type below. This header
// must stay free of the engine's internals: the program includes it alone.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kv {

// The engine's entry points: one list, X(Name, ordinal), from which the
// ordinals (kOrdName), the program's binding (MidiLibrary::Name, of type
// MidiLibNameFn), the library's entry table (kv::engine::MidiLibName) and
// kvtool's binding are all made. The numbers are the interface: they never
// change meaning.
//
// The entry points the program binds, in its binding order; binding is valid
// only when every one of them resolves.
#define KV_MIDILIB_PROGRAM_ENTRIES(X) \
    X(Init, 4)                        \
    X(Reconfigure, 9)                 \
    X(GetInfo, 3)                     \
    X(Shutdown, 34)                   \
    X(GetPortName, 39)                \
    X(Connect, 40)                    \
    X(Disconnect, 10)                 \
    X(Reconnect, 60)                  \
    X(AllocBlock, 80)                 \
    X(FreeBlock, 81)                  \
    X(ReadBlock, 82)                  \
    X(LockBlock, 83)                  \
    X(UnlockBlock, 84)                \
    X(BeginRawCapture, 44)            \
    X(EndRawCapture, 25)              \
    X(GetRecordedCount, 37)           \
    X(SendSysEx, 42)                  \
    X(SendSysExToPort, 53)            \
    X(SendShort, 28)                  \
    X(SendShortToPort, 52)            \
    X(StartRecordStream, 19)          \
    X(QueueBuffer, 36)                \
    X(AllocTracks, 61)                \
    X(AddTrack, 41)                   \
    X(ReplaceTrack, 64)               \
    X(Go, 45)                         \
    X(Stop, 27)                       \
    X(ReleaseTracks, 16)              \
    X(GetError, 13)                   \
    X(GetErrorText, 59)               \
    X(SetTempo, 43)                   \
    X(SetTimebase, 21)                \
    X(SetOption, 22)                  \
    X(TrackCommand, 38)               \
    X(SetMetronome, 23)               \
    X(SetMetronomeNote, 33)           \
    X(SetFlag, 49)                    \
    X(InputRemap, 51)                 \
    X(SetInterceptList, 58)           \
    X(SetWindowTimer, 35)             \
    X(SetPositionTimer, 62)           \
    X(GetTrackEventIndex, 30)         \
    X(GetTempo, 47)                   \
    X(GetPatchCache, 46)              \
    X(GetMessage, 48)                 \
    X(GetValue, 50)                   \
    X(GetDeviceCount, 65)             \
    X(GetDeviceName, 66)

// Additions of this platform that the program binds when present: how a
// window is made known to the engine (it stands in for a window handle the
// engine could post to), the capture port's record and the device error
// text; and, for tests of the program's side, simulated time: the engine's
// clock becomes time that only the caller advances, so a whole run plays
// without waiting and every message is stamped with its exact due time.
#define KV_MIDILIB_OPTIONAL_ENTRIES(X) \
    X(RegisterWindow, 90)              \
    X(CaptureCount, 91)                \
    X(CaptureRead, 92)                 \
    X(CaptureClear, 93)                \
    X(GetDeviceErrorText, 95)          \
    X(SimulateTime, 100)               \
    X(AdvanceTime, 101)                \
    X(RenderStart, 102)                \
    X(RenderFrames, 103)               \
    X(RenderStop, 104)                 \
    X(SetSoundFont, 105)               \
    X(SendBytesToPort, 97)

// Entry points the library has and the program does not bind: the count of
// a track's sounding notes, stepwise configuration, device back-end names and
// a note on how a device plays (a synthesiser's audio driver), used by kvtool.
#define KV_MIDILIB_OTHER_ENTRIES(X) \
    X(CountHeldNotes, 63)           \
    X(ConfigureStep, 67)            \
    X(GetDeviceBackend, 94)         \
    X(GetDeviceDetail, 96)

#define KV_MIDILIB_ALL_ENTRIES(X) \
    KV_MIDILIB_PROGRAM_ENTRIES(X) KV_MIDILIB_OPTIONAL_ENTRIES(X) KV_MIDILIB_OTHER_ENTRIES(X)

enum MidiLibOrdinal : uint32_t {
#define KV_MIDILIB_ORDINAL(name, ordinal) kOrd##name = ordinal,
    KV_MIDILIB_ALL_ENTRIES(KV_MIDILIB_ORDINAL)
#undef KV_MIDILIB_ORDINAL
};

// The ordinals the program binds, in its binding order.
inline constexpr uint32_t kProgramOrdinals[] = {
#define KV_MIDILIB_ORDINAL(name, ordinal) ordinal,
    KV_MIDILIB_PROGRAM_ENTRIES(KV_MIDILIB_ORDINAL)
#undef KV_MIDILIB_ORDINAL
};

inline constexpr uint32_t kMidiLibVersion = 1328;  // 0x530, "5.30"
inline constexpr uint32_t kMidiLibOldestVersion = 522;
inline constexpr uint32_t kMidiLibInfoSize = 200;
inline constexpr const char* kMidiLibFileName = "libkvmidi.so";
inline constexpr const char* kMidiLibEntryName = "KVMidiEntry";

// Byte offsets in the 200-byte info block; every field is a little-endian
// unsigned 32-bit value except the two character fields.
namespace info {
inline constexpr size_t kSize = 0;
inline constexpr size_t kVersion = 4;
inline constexpr size_t kBuildDate = 8;
inline constexpr size_t kLibraryName = 12;  // 12 bytes, zero-terminated
inline constexpr size_t kOutputCount = 24;
inline constexpr size_t kConst28 = 28;
inline constexpr size_t kFirstMessage = 32;
inline constexpr size_t kLastMessage = 36;
inline constexpr size_t kOptionCount = 40;
inline constexpr size_t kConst44 = 44;
inline constexpr size_t kConst48 = 48;  // 48, 52, 56 and 60 all hold 1
inline constexpr size_t kOldestVersion = 64;
inline constexpr size_t kConfig = 68;  // 128 bytes, zero-terminated
inline constexpr size_t kConfigSize = 128;
inline constexpr size_t kThruFlag = 196;
}  // namespace info

// Error codes recorded by a failing export and read by MidiLibGetError.
enum MidiLibError : int32_t {
    kErrNone = 0,
    kErrAlreadyConfigured = 1,
    kErrNotConfigured = 2,
    kErrDevicesInUse = 3,
    kErrNotOpened = 4,
    kErrNotOwner = 5,
    kErrRawMode = 6,
    kErrCannotStop = 8,
    kErrInvalidRequest = 10,
    kErrBusy = 11,
    kErrAlreadyRecording = 12,
    kErrMemory = 13,
    kErrTooManyTracks = 14,
    kErrTooManyTimers = 16,
    kErrTooMuchData = 17,
    kErrIllegalData = 18,
    kErrMapping = 19,
    kErrRetry = 20,
    kErrNeedsInput = 21,
    kErrSysExTooLong = 22,
    kErrNotAvailable = 24,
    kErrSomePatches = 25,
    kErrPostFailed = 26,
    kErrNoWindow = 27,
    kErrLostSmpte = 28,
    kErrWaitingSmpte = 29,
    kErrMediaControl = 30,
    kErrFilesMissing = 31,
    kErrInvalidInput = 32,
    kErrCrashedConnection = 33,
    kErrSyncOnly = 34,
    kErrOpenTwice = 35,
    kErrDriverMissing = 36,
};
inline constexpr int32_t kMidiLibLastError = 36;

// Notification message numbers.
enum MidiLibNotification : uint32_t {
    ML_STOPPED = 1124,
    ML_CLOCK = 1125,
    ML_TEMPO = 1126,
    ML_EVENT_PLAYED = 1127,
    ML_RECORD_FULL = 1128,
    ML_EVENT_RECORDED = 1129,
    ML_RECORD_ENDED = 1130,
    ML_SYSTEM_MESSAGE = 1131,
    ML_ENGINE_WORK = 1132,
    ML_WINDOW_TIMER = 1133,
    ML_RECORD_BUFFER = 1134,
    ML_QUEUE_READY = 1135,
    ML_SYSEX_RECORDED = 1136,
    ML_META_REACHED = 1137,
    ML_SOLO_EVENT = 1138,
    ML_TRACK_LOOPED = 1139,
    ML_SHORT_ECHO = 1140,
    ML_SMPTE_LOCKED = 1141,
    ML_POSITION_TICK = 1142,
    ML_CONNECTED = 1143,
    ML_DISCONNECTED = 1144,
    ML_RAW_DATA = 1145,
};

// Stepwise configuration steps of MidiLibConfigureStep.
enum MidiLibStep : int32_t {
    kStepBegin = 10,
    kStepAddOutput = 11,
    kStepAddInput = 12,
    kStepSyncInput = 13,
    kStepEnd = 14,
};

inline constexpr int32_t kSyncPortSelector = 30000;  // MidiLibGetPortName
inline constexpr int32_t kOptionCount = 61;          // option codes 0..60
inline constexpr int32_t kFlagCount = 25;            // flag codes 0..24

// Option codes of MidiLibSetOption.
enum MidiLibOption : int32_t {
    kOptThruOn = 0,
    kOptThruOff = 1,
    kOptSyncInternal = 2,
    kOptSyncMidiClock = 3,
    kOptSyncSmpte = 4,
    kOptRealTimeOn = 5,
    kOptRealTimeOff = 6,
    kOptStartPosition = 7,
    kOptClockOff = 8,
    kOptPlayedOff = 9,
    kOptRecordedOff = 10,
    kOptChaseNotifyOn = 11,
    kOptChaseNotifyOff = 12,
    kOptFilterLow = 13,
    kOptTrackFilter = 14,
    kOptSendRealTimeOn = 15,
    kOptSendRealTimeOff = 16,
    kOptSendClockOn = 17,
    kOptSendClockOff = 18,
    kOptMetronomePort = 19,
    kOptImmediatePort = 20,
    kOptClockPort = 21,
    kOptThruPort = 22,
    kOptSysExPort = 23,
    kOptPlayedFilter = 24,
    kOptRecordedFilter = 25,
    kOptTimerResolution = 26,
    kOptInSysExSize = 27,
    kOptInSysExCount = 28,
    kOptOutSysExSize = 29,
    kOptOutSysExCount = 30,
    kOptRecordFilter = 31,
    kOptRecordSysExOn = 32,
    kOptRecordSysExOff = 33,
    kOptTempoScale = 34,
    kOptSystemReportMask = 35,
    kOptQueueOn = 41,
    kOptQueueOff = 42,
    kOptControllerRange = 44,
    kOptChaseAdd = 45,
    kOptChaseRemove = 46,
    kOptEchoFilter = 52,
    kOptNoPatchCaching = 53,
    kOptTimerMessage = 58,
    kOptSyncSoftware = 59,
    kOptDefaultTrackPort = 61,
};

// Flag codes of MidiLibSetFlag.
enum MidiLibFlag : int32_t {
    kFlagThru = 0,
    kFlagRealTime = 1,
    kFlagClockNotify = 2,
    kFlagPlayedNotify = 3,
    kFlagRecordedNotify = 4,
    kFlagChaseNotify = 5,
    kFlagSendRealTime = 6,
    kFlagSendClock = 7,
    kFlagRecordSysEx = 8,
    kFlagQueueMode = 9,
    kFlagChaseAllControllers = 10,
    kFlagCoalesceClock = 11,
    kFlagRecordedNotify2 = 12,
    kFlagSysExNotify = 13,
    kFlagSendSongPosition = 14,
    kFlagFollowSongPosition = 15,
    kFlagMetaNotify = 16,
    kFlagChase = 17,
    kFlagFreewheel = 18,
    kFlagEchoInput = 19,
    kFlagEchoIntercepted = 20,
    kFlagEchoSent = 21,
    kFlagChaseSysEx = 22,
    kFlagPatchCaching = 23,
    kFlagRawNotify = 24,
};

// Command codes of MidiLibTrackCommand. The start position, start at, clock
// offset, channel transpose and default controller commands name no track.
enum MidiLibTrackCommandCode : int32_t {
    kTrackCmdStartPosition = 7,          // value: the tick the run starts at
    kTrackCmdFilter = 14,                // value: the track's filter low bits (kFilterAll mutes)
    kTrackCmdStartOffset = 36,           // value: ticks added to the track's initial delay
    kTrackCmdTranspose = 37,             // value: semitones
    kTrackCmdChannel = 38,               // value: channel 0..15, or 0xFF for the track's own
    kTrackCmdVelocity = 39,              // value: velocity offset
    kTrackCmdLoops = 40,                 // value: passes left, 1..1000
    kTrackCmdScheduleFilter = 43,        // value: the tick at which the current filter mask applies
    kTrackCmdSolo = 47,                  // solo on this track; no such track: solo off
    kTrackCmdStartAt = 48,               // value: the system time in ms a waiting run starts
    kTrackCmdLocate = 49,                // value: the song tick the track is placed at
    kTrackCmdEndGap = 50,                // value: the track's length with its gap before a loop
    kTrackCmdChannelTranspose = 51,      // track: channel 0..15 or -1 for all; value: semitones
    kTrackCmdControllerOff = 54,         // value: controller, 256 for all
    kTrackCmdControllerOn = 55,          // value: controller, 256 for all
    kTrackCmdDefaultControllerOff = 56,  // value: controller, 256 for all
    kTrackCmdDefaultControllerOn = 57,   // value: controller, 256 for all
    kTrackCmdClockOffset = 60,           // value: ms added to every engine time reading
};

// Filter mask bits: bit n filters out the status class 0x80 + 16 n (0 note
// off ... 6 pitch bend, 7 system); all eight silence a track.
inline constexpr int32_t kFilterAll = 0xFF;

// Value codes of MidiLibGetValue.
enum MidiLibValue : int32_t {
    kValLastEventTick = 1,
    kValClockMs = 2,
    kValSmpteTime = 3,
    kValClockTicks = 4,
    kValSmpteDeviation = 5,
    kValLockSystemMs = 6,
    kValLockSmpte = 7,
    kValSongTicks = 8,
    kValEngineMs = 9,
    // An addition of this platform: the song tick at which the run's clock
    // started (also after a received Song Position, a relocation or a
    // start-at), or -1 while it waits.
    kValStartTick = 10,
};

// The four words MidiLibGetMessage fills.
struct MidiLibMessage {
    uint32_t window;
    uint32_t message;
    int32_t wParam;
    int32_t lParam;
};

// What the program gives the engine for one of its windows. Post may be called
// on any engine thread (timer, MIDI callbacks) and must only queue the message
// for the window's thread and return at once: 1 when queued, 0 when refused.
// With sync set it is called on the window's own thread from inside an export
// and the window handles the message before returning. Pending, when given,
// tells whether other messages already wait for the window's thread; it is
// called only on that thread.
struct MidiLibWindowHost {
    int32_t (*post)(void* context, uint32_t window, uint32_t message, int32_t wParam, int32_t lParam,
                    int32_t sync);
    int32_t (*pending)(void* context, uint32_t window);
    void* context;
};

// One message kept by the capture output port: engine time of the send in
// microseconds, its length and its first bytes (long messages are cut at 12).
struct MidiLibCaptureRecord {
    int64_t timeUs;
    uint32_t length;
    uint8_t bytes[12];
};

// Function types, one per ordinal.
using MidiLibGetInfoFn = uint32_t (*)(void* info, uint32_t count);
using MidiLibInitFn = int32_t (*)(const char* config);
using MidiLibReconfigureFn = int32_t (*)(const char* config);
using MidiLibShutdownFn = void (*)();
using MidiLibGetPortNameFn = int32_t (*)(int32_t port, char* name, int32_t length);
using MidiLibGetDeviceCountFn = int32_t (*)(int32_t inputs);
using MidiLibGetDeviceNameFn = int32_t (*)(int32_t input, int32_t index, char* name, int32_t length);
using MidiLibConfigureStepFn = int32_t (*)(int32_t step, int32_t index, const char* name);
using MidiLibConnectFn = int32_t (*)(uint32_t window);
using MidiLibDisconnectFn = int32_t (*)();
using MidiLibReconnectFn = int32_t (*)();
using MidiLibGetErrorFn = int32_t (*)(char* text, int32_t length);
using MidiLibGetErrorTextFn = void (*)(int32_t code, char* text, int32_t length);
using MidiLibGetMessageFn = int32_t (*)(MidiLibMessage* message);
using MidiLibAllocBlockFn = uint32_t (*)(uint32_t size);
using MidiLibFreeBlockFn = uint32_t (*)(uint32_t handle);
using MidiLibReadBlockFn = int32_t (*)(void* destination, uint32_t handle, uint32_t count);
using MidiLibLockBlockFn = void* (*)(uint32_t handle);
using MidiLibUnlockBlockFn = int32_t (*)(uint32_t handle);
using MidiLibSetOptionFn = int32_t (*)(int32_t code, int32_t value);
using MidiLibSetFlagFn = int32_t (*)(int32_t code, int32_t value);
using MidiLibGetValueFn = int32_t (*)(int32_t code);
using MidiLibSetWindowTimerFn = int32_t (*)(uint32_t window, uint32_t milliseconds, int32_t value);
using MidiLibAllocTracksFn = int32_t (*)(int32_t maximum);
using MidiLibAddTrackFn = uint32_t (*)(const void* data, uint32_t count, int32_t trackId);
using MidiLibReplaceTrackFn = uint32_t (*)(const void* data, uint32_t count, int32_t trackId);
using MidiLibTrackCommandFn = int32_t (*)(int32_t command, int32_t trackId, int32_t value);
using MidiLibSetTimebaseFn = int32_t (*)(int32_t ticksPerQuarter);
using MidiLibSetTempoFn = int32_t (*)(uint32_t usPerQuarter);
using MidiLibGetTempoFn = uint32_t (*)();
using MidiLibSetMetronomeFn = int32_t (*)(int32_t countInTicks, int32_t mode);
using MidiLibSetMetronomeNoteFn = int32_t (*)(int32_t which, int32_t channel, int32_t note, int32_t velocity);
using MidiLibGoFn = int32_t (*)();
using MidiLibStopFn = int32_t (*)();
using MidiLibReleaseTracksFn = int32_t (*)();
using MidiLibGetTrackEventIndexFn = int32_t (*)(int32_t trackId);
using MidiLibCountHeldNotesFn = int32_t (*)(int32_t trackId);
using MidiLibSetPositionTimerFn = int32_t (*)(uint32_t milliseconds);
using MidiLibSendShortFn = int32_t (*)(int32_t status, int32_t data1, int32_t data2);
using MidiLibSendShortToPortFn = int32_t (*)(int32_t port, int32_t status, int32_t data1, int32_t data2);
using MidiLibStartRecordStreamFn = int32_t (*)(uint32_t handle, int32_t stream);
using MidiLibQueueBufferFn = int32_t (*)(uint32_t handle, int32_t stream, int32_t trackId);
using MidiLibGetRecordedCountFn = int32_t (*)(int32_t stream);
using MidiLibBeginRawCaptureFn = int32_t (*)(uint32_t handle);
using MidiLibEndRawCaptureFn = int32_t (*)();
using MidiLibInputRemapFn = int32_t (*)(int32_t which, int32_t read, uint8_t* table, int32_t length);
using MidiLibSetInterceptListFn = int32_t (*)(const uint16_t* entries, int32_t count);
using MidiLibSendSysExFn = int32_t (*)(const void* data, uint32_t count);
using MidiLibSendSysExToPortFn = int32_t (*)(uint32_t window, int32_t port, const void* data, uint32_t count);
using MidiLibGetPatchCacheFn = int32_t (*)(int32_t port, int32_t read, void* buffer, int32_t length);
using MidiLibRegisterWindowFn = int32_t (*)(uint32_t window, const MidiLibWindowHost* host);
using MidiLibCaptureCountFn = uint32_t (*)();
using MidiLibCaptureReadFn = int32_t (*)(uint32_t index, MidiLibCaptureRecord* record);
using MidiLibCaptureClearFn = void (*)();
using MidiLibGetDeviceBackendFn = int32_t (*)(int32_t input, int32_t index, char* name, int32_t length);
using MidiLibGetDeviceErrorTextFn = int32_t (*)(char* text, int32_t length);
using MidiLibGetDeviceDetailFn = int32_t (*)(int32_t input, int32_t index, char* text, int32_t length);
// on: 1 = simulated time from now on, 0 = the real clock again (also at
// MidiLibShutdown). Advancing fires every timer that falls due, in deadline
// order, on the calling thread.
using MidiLibSimulateTimeFn = void (*)(int32_t on);
using MidiLibAdvanceTimeFn = void (*)(uint32_t microseconds);
// Rendering to a file instead of a sound card: before MidiLibInit, the
// built-in synthesiser is set to open without an audio driver, at
// sampleRate with the SoundFont at soundFont (null or "": the one Play
// uses); with simulated time the caller then renders the audio block by
// block, advancing time by each block's length before rendering it. 0 with
// kErrFilesMissing when the file is no SoundFont, kErrInvalidRequest for a
// rate outside 8000..192000.
using MidiLibRenderStartFn = int32_t (*)(const char* soundFont, int32_t sampleRate);
// The next frames of the open synthesiser into left and right; 0 when no
// synthesiser is open in rendering mode.
using MidiLibRenderFramesFn = int32_t (*)(float* left, float* right, int32_t frames);
// Back to playing through an audio driver for synthesisers opened from now.
using MidiLibRenderStopFn = void (*)();
// The SoundFont the built-in synthesiser loads when it opens next (null or
// "": the installed one). 0 with kErrFilesMissing when the file is no
// SoundFont; the choice is then left as it was.
using MidiLibSetSoundFontFn = int32_t (*)(const char* path);
// One complete message of any kind, real-time and system common included, to
// an output port as it stands: what drives the loopback into the
// synchronisation input for tools and tests. 1, or 0 with error 10 for a
// message that is not one whole message.
using MidiLibSendBytesToPortFn = int32_t (*)(int32_t port, const void* data, uint32_t count);

// The function type of each ordinal: MidiLibEntryFn<kOrdInit> is
// MidiLibInitFn. Whoever binds or exports an entry point goes through it, so
// a type that differs from the list's does not compile; nor does an ordinal
// listed twice (two specialisations of one number).
template <uint32_t Ordinal>
struct MidiLibEntryType;
#define KV_MIDILIB_ENTRY_TYPE(name, ordinal) \
    template <>                              \
    struct MidiLibEntryType<ordinal> {       \
        using Fn = MidiLib##name##Fn;        \
    };
KV_MIDILIB_ALL_ENTRIES(KV_MIDILIB_ENTRY_TYPE)
#undef KV_MIDILIB_ENTRY_TYPE
template <uint32_t Ordinal>
using MidiLibEntryFn = typename MidiLibEntryType<Ordinal>::Fn;

// The address the library hands out for Ordinal. It does not compile unless
// function has the type the list gives Ordinal: the type the program binds.
template <uint32_t Ordinal, class F>
void* MidiLibEntryAddress(F function)
{
    static_assert(std::is_same_v<F, MidiLibEntryFn<Ordinal>>,
                  "the function's type differs from the type of its ordinal in the entry list");
    return reinterpret_cast<void*>(function);
}

}  // namespace kv

// The library's single exported symbol: the entry point of an ordinal, or null
// for an ordinal the library does not have.
extern "C" {
using KVMidiEntryFn = void* (*)(uint32_t ordinal);
}
