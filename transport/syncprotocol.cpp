/*
 * Carries out the program's side of the sync protocol with the external software. Receive
 * dispatches each incoming message number to a handler, whose return value is the answer.
 * StartFromProgram, StopFromProgram and SongPositionChanged send messages out through the
 * SyncLink. The handlers share the partner window, the song offset (the master's ms at tick 0),
 * the song start, and the system and master times of the last Start Play. Every handler checks
 * PartnerExists first, and a failing step forgets the partner. m_echoGuard is raised around the
 * song moves the protocol makes itself, so SongPositionChanged does not send them back.
 */
#include "transport/syncprotocol.h"

#include <algorithm>
#include <string>

#include "platform/messages.h"
#include "settings/settings.h"
#include "song/song.h"
#include "song/timeconvert.h"
#include "transport/enginebinding.h"
#include "transport/synccontrol.h"
#include "transport/transport.h"

namespace kv {

namespace {

// Indexed by SyncMessage number, with kSyncMessageCount entries, so each number from 0 to 10 has
// its name.
const char* const kNames[kSyncMessageCount] = {
    "Kelvane Sync Connect",      "Kelvane Sync Close",           "Kelvane Sync Setup Play",
    "Kelvane Sync Start Play",   "Kelvane Sync Elapsed Pos",     "Kelvane Sync Stop",
    "Kelvane Sync Start At",     "Kelvane Sync Set Elapsed Pos", "Kelvane Sync Remote Stop",
    "Kelvane Sync Remote Start", "Kelvane Sync Remote Connect",
};

// The smallest song offset, in ms, that a partner gets on Connect. A larger offset already set is
// kept; a smaller one, including the initial 0, is raised to this.
constexpr int32_t kLeastSongOffset = 1000;

}  // namespace

const char* SyncMessageName(int32_t message)
{
    // Null for a negative number or one at or beyond kSyncMessageCount, so the table is never
    // indexed outside its entries.
    return message >= 0 && message < kSyncMessageCount ? kNames[message] : nullptr;
}

SyncProtocol::SyncProtocol(EngineBinding& engine, Transport& transport, SyncControl& sync, Song& song,
                           Settings& settings, Messages& messages)
    : m_engine(engine),
      m_transport(transport),
      m_sync(sync),
      m_song(song),
      m_settings(settings),
      m_messages(messages)
{
}

bool SyncProtocol::PartnerExists()
{
    // A partner is forgotten when its window is gone or no link is set, so every caller sees 0
    // after the partner left.
    if (m_partner != 0 && (m_link == nullptr || !m_link->Exists(m_partner)))
        Forget();
    return m_partner != 0;
}

int32_t SyncProtocol::Receive(uint32_t from, int32_t message, int32_t wParam, int32_t lParam)
{
    // Messages the program itself sends (Set Elapsed Pos and the Remote ones) and unknown numbers
    // answer 0. For Setup Play, a wParam of 1 means record.
    switch (message) {
        case kSyncConnect:
            return Connect(from);
        case kSyncClose:
            Forget();
            return 0;
        case kSyncSetupPlay:
            return SetupPlay(wParam == 1, lParam);
        case kSyncStartPlay:
            return StartPlay(wParam, lParam);
        case kSyncElapsedPos:
            return ElapsedPos(wParam, lParam);
        case kSyncStop:
            return Stop();
        case kSyncStartAt:
            return StartAt(wParam, lParam);
        default:
            return 0;  // not a message the external software sends
    }
}

int32_t SyncProtocol::Connect(uint32_t window)
{
    // The engine must be connected first. Without it no partner is kept, not even the current one.
    if (!m_engine.Connect(kConnectEnsure)) {
        Forget();
        return 0;
    }
    // A repeated Connect from the current partner gets the main window again and leaves the offset
    // as it is.
    if (window != 0 && window == m_partner && PartnerExists())
        return int32_t(kMainWindow);
    if (PartnerExists())
        return 0;  // another program is the partner
    // Only SyncMode 3 takes a new partner, and window 0 is never one.
    if (m_settings.syncMode != 3 || window == 0) {
        Forget();
        return 0;
    }
    m_partner = window;
    // For example, an offset of 0 becomes 1000, while 5000 set earlier by Start At stays 5000.
    m_songOffset = std::max(m_songOffset, kLeastSongOffset);
    return int32_t(kMainWindow);
}

int32_t SyncProtocol::SetupPlay(bool record, int32_t master)
{
    const bool playing = m_transport.IsPlaying();
    // Needs a partner, SyncMode 3, and either a run already going or AutoStart. Otherwise the
    // partner is dropped and the answer is 0.
    if (!PartnerExists() || m_settings.syncMode != 3 || !(playing || m_settings.autoStart)) {
        Forget();
        return 0;
    }
    // The master position less the offset, floored at 0 and capped at INT32_MAX in 64 bits. With
    // offset 1000, master 3500 gives 2500 ms and master 400 gives 0.
    m_songStart = std::max(int64_t{master} - m_songOffset, int64_t{0}) > INT32_MAX
                      ? INT32_MAX
                      : int32_t(std::max(int64_t{master} - m_songOffset, int64_t{0}));
    const int32_t position = MsToTick(m_song.tempoMap, m_song.timebase, uint32_t(m_songStart));
    m_startSystem = 0;
    // A run that is already going is moved to the new start instead of being started again.
    if (playing) {
        m_sync.Relocate(position);
        return 1;
    }
    // Keeps the position change of this start from being echoed to the partner by
    // SongPositionChanged.
    m_echoGuard = true;
    const bool started = m_transport.StartPlayingAt(record, position);
    m_echoGuard = false;
    if (!started) {
        Forget();
        return 0;
    }
    return 1;
}

int32_t SyncProtocol::StartPlay(int32_t systemMs, int32_t master)
{
    // Answers 0 but keeps the partner when no run is going.
    if (!PartnerExists() || m_settings.syncMode != 3 || !m_transport.IsPlaying())
        return 0;
    m_startSystem = systemMs;
    m_startMaster = master;
    const MidiLibrary& lib = *m_engine.Lib();
    // The start tick is given to the engine before the start time, so the run begins at the song
    // start.
    lib.TrackCommand(kTrackCmdStartPosition, 0,
                     MsToTick(m_song.tempoMap, m_song.timebase, uint32_t(m_songStart)));
    // The moment the master reaches the song start.
    const int32_t at =
        int32_t(uint32_t(m_songOffset) + uint32_t(m_songStart) + uint32_t(systemMs) - uint32_t(master));
    // at is computed in wrapping 32-bit arithmetic. Offset 1000, start 2500, system 80000 and
    // master 3000 give 80500, the system time at which the master reaches 3500.
    if (lib.TrackCommand(kTrackCmdStartAt, 0, at))
        return 1;
    std::string text;
    // An invalid request shows message 334; any other failure shows the engine's own text. Either
    // way the engine stops and the partner is forgotten.
    if (m_engine.GetError(&text) == kErrInvalidRequest)
        ShowOnTop(334);
    else
        m_messages.ShowTypedText(box::kOk | box::kIconInfo | box::kTopMost, "%s", text);
    lib.Stop();
    Forget();
    return 0;
}

int32_t SyncProtocol::ElapsedPos(int32_t systemMs, int32_t master)
{
    if (!PartnerExists())
        return 0;
    // Under another clock source the message is acknowledged but nothing moves.
    if (m_settings.syncMode != 3)
        return 1;
    // A system time of 0 is a plain relocation to the master position less the offset, or to tick
    // 0 at or before the offset. It is guarded against echo.
    if (systemMs == 0) {
        const int64_t ms = int64_t{master} - m_songOffset;
        m_echoGuard = true;
        m_transport.GoToPosition(ms > 0 ? MsToTick(m_song.tempoMap, m_song.timebase, uint32_t(ms)) : 0);
        m_echoGuard = false;
    } else if (m_transport.IsPlaying()) {
        // How far the master has run ahead of the system clock since Start
        // Play: the engine's time moves by as much.
        const int64_t offset = (int64_t{m_startSystem} + master) - (int64_t{m_startMaster} + systemMs);
        // The offset is clamped to 32 bits. Start Play at system 80000 and master 3000, then
        // system 90000 and master 13020, give (80000+13020)-(3000+90000) = 20 ms.
        m_engine.Lib()->TrackCommand(kTrackCmdClockOffset, 0,
                                     int32_t(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX)));
    }
    return 1;
}

int32_t SyncProtocol::Stop()
{
    // A Stop with no partner or no run drops the partner and answers 0.
    if (!PartnerExists() || !m_transport.IsPlaying()) {
        Forget();
        return 0;
    }
    m_transport.Stop();
    return 1;
}

int32_t SyncProtocol::StartAt(int32_t form, int32_t value)
{
    if (!PartnerExists())
        return 0;
    // Form 4 is a plain ms offset. Forms 0 to 3 and 5 are time codes, and forms 1 to 3 also OR
    // their number into bits 29 and up of value.
    if (form < 0 || form > 5)
        return 0;
    int64_t offset;
    int64_t formTime = -1;
    if (form == 4) {
        offset = value;
    } else {
        uint32_t time = uint32_t(value);
        if (form >= 1 && form <= 3)
            time |= uint32_t(form) << 29;
        formTime = time;
        // The song's SMPTE offset less the given time, both converted to ms. A given time later
        // than the song's offset makes the offset negative.
        offset = int64_t(SmpteToMs(m_song.smpteOffset)) - int64_t(SmpteToMs(time));
    }
    offset = std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX);
    // The same offset from the same form is acknowledged even during a run; a change is refused
    // while playing.
    if (offset == m_songOffset && formTime == m_offsetForm)
        return 1;
    if (m_transport.IsPlaying())
        return 0;
    // A negative offset shows message 397 and is still stored.
    if (offset < 0)
        ShowOnTop(397);
    m_songOffset = int32_t(offset);
    m_offsetForm = formTime;
    return 1;
}

void SyncProtocol::ShowOnTop(int number)
{
    m_messages.ShowTyped(box::kOk | box::kIconInfo | box::kTopMost, number);
}

bool SyncProtocol::StartFromProgram(bool record)
{
    // Asks the first partner window found to connect. Its Connect is handled through Receive
    // before Send returns, so PartnerExists can be true just below.
    if (!PartnerExists() && m_link != nullptr) {
        if (uint32_t window = m_link->FindPartnerWindow())
            m_link->Send(window, kSyncRemoteConnect, 0, 0);  // answered by a Connect
    }
    // Every path returns true, because the command ends here whether the partner starts the run or
    // a message explained why not.
    if (!PartnerExists()) {
        m_messages.ShowInfo(395);
        return true;
    }
    // The position sent is never below 0. An answer of 0 means the partner is gone or silent.
    if (m_link->Send(m_partner, kSyncRemoteStart, record ? 1 : 0, std::max(m_transport.SongPosition(), 0)) !=
        0)
        return true;
    m_messages.ShowInfo(396);
    Forget();
    return true;
}

bool SyncProtocol::StopFromProgram()
{
    // False, with the partner forgotten, leaves the run for the caller to stop.
    if (PartnerExists() && m_link->Send(m_partner, kSyncRemoteStop, 0, 0) != 0)
        return true;
    Forget();
    return false;
}

void SyncProtocol::SongPositionChanged(int32_t tick)
{
    if (m_transport.IsPlaying() || m_settings.syncMode != 3 || m_echoGuard || !PartnerExists())
        return;
    // Moves the tick onto the master's time line: a tick at 2000 ms with offset 1000 sends 3000.
    const int64_t ms = int64_t(TickToMs(m_song.tempoMap, m_song.timebase, std::max(tick, 0))) + m_songOffset;
    // A partner that answers 0 is forgotten.
    if (m_link->Send(m_partner, kSyncSetElapsedPos, 0,
                     int32_t(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX))) == 0)
        Forget();
}

}  // namespace kv
