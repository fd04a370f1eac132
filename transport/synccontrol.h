#pragma once

#include <cstdint>
#include <span>

#include "transport/enginebinding.h"

namespace kv {

class Messages;
class Transport;
struct Settings;
struct Song;

// The clock-source commands of the Play Controls toolbar.
enum SyncCommand : int32_t {
    kCmdSyncInternal = 33091,
    kCmdSyncMidi = 33092,
    kCmdSyncSmpte = 33093,
    kCmdSyncSoftware = 33094,
};

// One clock source as the menus and the toolbar show it.
struct SyncCommandInfo {
    int32_t id;
    const char* menuText;
    const char* name;    // the action's object name
    const char* icon;    // toolbar picture
    const char* prompt;  // status bar text, then the tooltip after '\n'
};
std::span<const SyncCommandInfo> SyncCommands();
const SyncCommandInfo* FindSyncCommand(int32_t id);

// The settings a clock source sets ("SyncMode" 0..3 and those that go with
// it); the others stay as they are.
void ApplySyncMode(Settings& settings, int32_t syncMode);

// What the program does about the clock it follows: choosing the source,
// a received Start, Continue or Stop under MIDI clock, and the start of a
// run locked to time code. It hears the engine's notifications beside the
// transport, and starts and relocates runs through it.
class SyncControl : public EngineNotificationSink {
public:
    SyncControl(EngineBinding& engine, Transport& transport, Song& song, Settings& settings,
                Messages& messages);

    // The clock-source commands; nothing while playing.
    bool OnCommand(int32_t id);
    bool IsEnabled(int32_t id) const;
    bool IsChecked(int32_t id) const;

    void OnEngineNotification(const MidiLibMessage& message) override;
    // The position display: a lock whose data came late starts here.
    void NotificationsTaken() override;

    // Tells the engine where every track of a waiting run stands at tick:
    // as a run started there would have it, delays and loops included.
    void Relocate(int32_t tick);

private:
    void SystemMessage(int32_t message);
    void Locked(uint32_t timeCode);
    void LockStart();

    EngineBinding& m_engine;
    Transport& m_transport;
    Song& m_song;
    Settings& m_settings;
    Messages& m_messages;
};

}  // namespace kv
