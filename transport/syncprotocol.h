#pragma once

#include <cstdint>

namespace kv {

class EngineBinding;
class Messages;
class SyncControl;
class Transport;
struct Settings;
struct Song;

// The messages exchanged with the external software, by number; their names
// are the texts of SyncMessageName.
enum SyncMessage : int32_t {
    kSyncConnect = 0,
    kSyncClose = 1,
    kSyncSetupPlay = 2,
    kSyncStartPlay = 3,
    kSyncElapsedPos = 4,
    kSyncStop = 5,
    kSyncStartAt = 6,
    kSyncSetElapsedPos = 7,
    kSyncRemoteStop = 8,
    kSyncRemoteStart = 9,
    kSyncRemoteConnect = 10,
    kSyncMessageCount = 11,
};
const char* SyncMessageName(int32_t message);  // "Kelvane Sync Connect" ...; null out of range

// The program's own window as the external software knows it.
inline constexpr uint32_t kMainWindow = 1;

// How messages reach the external software: a window of the partner's class
// found, a window that still exists, and a synchronous send whose wait is
// bounded. A partner that does not answer in time counts as answering 0.
class SyncLink {
public:
    virtual ~SyncLink() = default;
    // A window of the class "KVSyncWndClass"; 0 when there is none.
    virtual uint32_t FindPartnerWindow() = 0;
    virtual bool Exists(uint32_t window) const = 0;
    // The answer, or 0 when the partner is gone or silent. Messages the
    // partner sends meanwhile are handled (Receive) before this returns.
    virtual int32_t Send(uint32_t window, int32_t message, int32_t wParam, int32_t lParam) = 0;
};

// The program's side of the external software protocol: connection, the
// start of a run at a master position, drift correction, stop, and the song
// position sent while stopped. All on the window thread.
class SyncProtocol {
public:
    SyncProtocol(EngineBinding& engine, Transport& transport, SyncControl& sync, Song& song,
                 Settings& settings, Messages& messages);
    void SetLink(SyncLink* link) { m_link = link; }

    // A message from the external software window from; the answer.
    int32_t Receive(uint32_t from, int32_t message, int32_t wParam, int32_t lParam);

    // Play (record false) or Record with "SyncMode" 3 and "AutoStart": true
    // when the command ends here (the external software drives the run, or
    // a message told why not).
    bool StartFromProgram(bool record);
    // Stop while playing: true when the external software will stop the run.
    bool StopFromProgram();
    // The song position changed while stopped.
    void SongPositionChanged(int32_t tick);

    uint32_t Partner() const { return m_partner; }
    int32_t SongOffset() const { return m_songOffset; }
    int32_t SongStart() const { return m_songStart; }

private:
    bool PartnerExists();
    void Forget() { m_partner = 0; }
    int32_t Connect(uint32_t window);
    int32_t SetupPlay(bool record, int32_t master);
    int32_t StartPlay(int32_t systemMs, int32_t master);
    int32_t ElapsedPos(int32_t systemMs, int32_t master);
    int32_t Stop();
    int32_t StartAt(int32_t form, int32_t value);
    void ShowOnTop(int number);

    EngineBinding& m_engine;
    Transport& m_transport;
    SyncControl& m_sync;
    Song& m_song;
    Settings& m_settings;
    Messages& m_messages;
    SyncLink* m_link = nullptr;

    uint32_t m_partner = 0;
    int32_t m_songOffset = 0;   // master position (ms) of the song's tick 0
    int64_t m_offsetForm = -1;  // the SMPTE time the offset came from; -1 for milliseconds
    int32_t m_songStart = 0;    // song ms where the external software starts the run
    int32_t m_startSystem = 0;  // of the last Start Play
    int32_t m_startMaster = 0;
    bool m_echoGuard = false;
};

}  // namespace kv
