#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SettingsStore;
struct MidiLibrary;
struct Settings;

inline constexpr const char* kRemoteSection = "Remote Control";
inline constexpr int kRemoteRows = 23;

// What a remote row does.
enum class RemoteAction {
    Record,
    Play,
    Stop,
    Rewind,
    FastForward,
    NoteValue,  // the row's note value, dotted and triplet off
    Dotted,
    Triplet,
    StepForward,
    StepBackward,
    Undo,
    StepRecordStart,
    StepRecordStop,
    LargerNote,
    SmallerNote,
    OffForNextNote,
    EraseLastEvent,
};

// One row of the fixed remote command table. Rows may share a trigger only
// when both have the same mode of 1 or more (Play and Stop, Start and Stop
// Step Record); mode -1 marks the note-length rows, whose feedback tells the
// resulting note length.
struct RemoteRow {
    RemoteAction action;
    const char* name;   // shown in the setup list; also the settings key
    const char* sound;  // feedback sound name; null: none of its own
    int mode;
    int noteValue;  // NoteValue rows: 0 whole .. 6 sixty-fourth
};
std::span<const RemoteRow> RemoteRows();

// The MIDI message that runs a row: its status and first data byte; 0, 0 is
// unassigned.
struct RemoteTrigger {
    uint8_t status = 0;
    uint8_t data = 0;
    bool Assigned() const { return status != 0 || data != 0; }
    bool operator==(const RemoteTrigger&) const = default;
};
using RemoteAssignments = std::array<RemoteTrigger, kRemoteRows>;

// "%02X %02X".
std::string FormatTrigger(RemoteTrigger trigger);
// A stored value: two hexadecimal numbers, the second 0 when missing.
// Anything else, or a number beyond a byte (a data byte beyond 7F), is
// unassigned.
RemoteTrigger ParseTrigger(std::string_view text);
// The setup list's line: "%s\t%02X %02X".
std::string RemoteListLine(int row, RemoteTrigger trigger);
// The description line: "Note On, Ch%d %s", "Ctrl Chg, Ch%d %d", "Pgm Chg,
// Ch%d %d" (program + patchBase), other pairs "%02X %02X", "Unassigned".
// noteName gives the note name of a key.
std::string DescribeTrigger(RemoteTrigger trigger, int32_t patchBase,
                            const std::function<std::string(int key)>& noteName);
// Two assigned rows with the same trigger but not the same mode of 1 or
// more: message 349 is due.
bool ConflictingTriggers(const RemoteAssignments& assignments);
// The engine's intercept entries: status | data << 8 of every row whose
// status has bit 7 set, in row order.
std::vector<uint16_t> InterceptEntries(const RemoteAssignments& assignments);

void ReadRemoteAssignments(const SettingsStore& store, RemoteAssignments& assignments);
void WriteRemoteAssignments(SettingsStore& store, const RemoteAssignments& assignments);

// The feedback sound's file for a sound name: "KVPro<name>.wav" in the first
// folder that holds one; empty when none does.
std::string RemoteSoundFile(const std::string& sound, const std::vector<std::string>& folders);

// Plays a wave file for the feedback; with wait, returns when it ended.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void PlayWave(const std::string& path, bool wait) = 0;
};

// What a remote command reaches in the program.
class RemoteHost {
public:
    virtual ~RemoteHost() = default;
    // Play, Stop, Record, Rewind and Fast Forward; false when the command did
    // not run.
    virtual bool RunTransportCommand(int32_t id) = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool EngineBusy() const = 0;
    virtual bool CanUndo() const { return false; }
    virtual void Undo() {}
    // The Step Record window: whether it exists, whether it records, its
    // buttons; each false when it did not run.
    virtual bool StepRecordWindowOpen() const { return false; }
    virtual bool StepRecording() const { return false; }
    virtual bool StepRecordForward() { return false; }
    virtual bool StepRecordBack() { return false; }
    virtual bool StepRecordStart() { return false; }  // opens the window when there is none
    virtual bool StepRecordStop() { return false; }
    virtual bool StepRecordErase() { return false; }
    // An echoed input message while step recording.
    virtual void StepRecordInput(uint8_t status, uint8_t data1, uint8_t data2) {}
    // The note entry (note value, dotted, triplet) changed: the views follow.
    virtual void NoteEntryChanged() {}
    // The desktop's beep.
    virtual void Beep() {}
};

// Remote control: the assignments, the engine's intercept list and the
// dispatch of the messages the engine reports. Main thread only.
class RemoteControl {
public:
    RemoteControl(Settings& settings, RemoteHost& host);

    RemoteAssignments& Assignments() { return m_assignments; }
    const RemoteAssignments& Assignments() const { return m_assignments; }
    void SetSoundPlayer(SoundPlayer* player) { m_player = player; }
    // Where feedback sounds are looked for, in order.
    void SetSoundFolders(std::vector<std::string> folders) { m_soundFolders = std::move(folders); }

    // The intercept list as the settings say, at once: on, the assigned
    // triggers with intercepted messages reported (and the off-for-next-note
    // mark cleared); off, an empty list, so that nothing is swallowed. Also
    // the input echo the remote needs. Nothing without a library.
    void SetUpEngine(const MidiLibrary* lib);
    // "R&emote Control": toggles the setting and sets the engine up again.
    void Toggle(const MidiLibrary* lib);
    // Before the setup dialog: nothing intercepted, so that the assigned
    // messages arrive as they are sent. (The caller makes the input remap
    // the identity and restores it after.)
    void BeginSetup(const MidiLibrary* lib);

    // While set, echoed input messages (wParam 0) go here and nowhere else:
    // the "Record Remote Control Button" dialog is open. The engine's input
    // echo is switched on for it and back off when it is cleared.
    void SetCapture(const MidiLibrary* lib, std::function<void(RemoteTrigger)> capture);
    bool Capturing() const { return bool(m_capture); }

    // ML_SHORT_ECHO: wParam is -2 for an intercepted trigger, 0 for echoed
    // input; lParam status << 16 | data1 << 8 | data2.
    void OnShortEcho(int32_t wParam, int32_t lParam);

    bool OffForNextNote() const { return m_offForNextNote; }
    int ExecutingRow() const { return m_executing; }

private:
    bool Conditions(const RemoteRow& row) const;
    bool Run(int row);
    void Feedback(int row);
    void Sound(const char* name, bool wait);
    void SetNoteValue(int value);

    Settings& m_settings;
    RemoteHost& m_host;
    RemoteAssignments m_assignments{};
    SoundPlayer* m_player = nullptr;
    std::vector<std::string> m_soundFolders;
    std::function<void(RemoteTrigger)> m_capture;
    bool m_offForNextNote = false;
    int m_executing = -1;
};

}  // namespace kv
