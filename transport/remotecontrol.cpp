/*
 * Binds MIDI messages to a fixed table of remote commands, keeps those bindings as hexadecimal
 * text in the settings store, and dispatches the messages the engine reports.
 * ReadRemoteAssignments fills the assignments, and SetUpEngine hands the assigned triggers to the
 * engine as its intercept list. OnShortEcho then gets each reported message, matches it against
 * the rows, checks Conditions, and calls Run and then Feedback. Run and Feedback share the
 * Settings fields noteLen, dotted, triplet and soundWave: Run changes them and Feedback reads the
 * result to choose the sounds. While a capture callback is set, echoed input goes only to that
 * callback.
 */
#include "transport/remotecontrol.h"

#include <cstdio>
#include <filesystem>

#include "engine/midilib.h"
#include "platform/settingsstore.h"
#include "settings/settings.h"
#include "transport/midilibrary.h"
#include "transport/transportcommands.h"

namespace kv {

namespace {

using A = RemoteAction;

// Row order matters: Feedback reads kRows[5 + noteLen] for the note sound, so the seven NoteValue
// rows must stay at indices 5 to 11, whole to sixty-fourth. The name is also the settings key, so
// renaming a row drops its stored trigger. Mode 1 pairs Play with Stop, and mode 2 pairs the two
// Step Record rows.
constexpr RemoteRow kRows[kRemoteRows] = {
    {A::Record, "Record", "Record", 0, 0},
    {A::Play, "Play", "Play", 1, 0},
    {A::Stop, "Stop", "Stop", 1, 0},
    {A::Rewind, "Rewind", "Rewind", 0, 0},
    {A::FastForward, "Fast Forward", "FF", 0, 0},
    {A::NoteValue, "Whole Note", "Whole", -1, 0},
    {A::NoteValue, "Half Note", "Half", -1, 1},
    {A::NoteValue, "Quarter Note", "Quarter", -1, 2},
    {A::NoteValue, "Eighth Note", "Eighth", -1, 3},
    {A::NoteValue, "Sixteenth Note", "16th", -1, 4},
    {A::NoteValue, "Thirty-Second Note", "32nd", -1, 5},
    {A::NoteValue, "Sixty-Fourth Note", "64th", -1, 6},
    {A::Dotted, "Dotted Notes", "Dotted", -1, 0},
    {A::Triplet, "Triplet Notes", "Triplet", -1, 0},
    {A::StepForward, "Forward One Step", "Forward", 0, 0},
    {A::StepBackward, "Backward One Step", "Backward", 0, 0},
    {A::Undo, "Undo", "Undo", 0, 0},
    {A::StepRecordStart, "Start Step Record", "SRStart", 2, 0},
    {A::StepRecordStop, "Stop Step Record", "SRStop", 2, 0},
    {A::LargerNote, "Next Larger Note", nullptr, -1, 0},
    {A::SmallerNote, "Next Smaller Note", nullptr, -1, 0},
    {A::OffForNextNote, "Remote Off for Next Note", "Off", 0, 0},
    {A::EraseLastEvent, "Erase Last Event", "Oops", 0, 0},
};

// These bounds match the NoteValue rows' range, 0 for whole to 6 for sixty-fourth, and Conditions
// uses them to stop LargerNote and SmallerNote at the ends.
constexpr int kLargestNote = 0;
constexpr int kSmallestNote = 6;

// One hexadecimal number of at most two digits at text[i]; -1 when none.
int ReadHexByte(std::string_view text, size_t& i)
{
    // Leading blanks are skipped. The first character that is not a hex digit stops the scan
    // without being consumed, so "7f 3C" yields 0x7F with i left on the blank.
    while (i < text.size() && text[i] == ' ')
        ++i;
    int value = -1;
    int digits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const int v = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
        if (v < 0)
            break;
        // A third digit makes the whole number invalid: "123" gives -1, not 0x12.
        if (++digits > 2)
            return -1;
        // value stays -1 until a digit is seen, so text with no digits returns -1.
        value = (value < 0 ? 0 : value) * 16 + v;
    }
    return value;
}

}  // namespace

std::span<const RemoteRow> RemoteRows()
{
    return kRows;
}

std::string FormatTrigger(RemoteTrigger t)
{
    char text[8];
    // "XX XX" plus the terminator takes 6 chars, which fits in 8.
    std::snprintf(text, sizeof text, "%02X %02X", t.status, t.data);
    return text;
}

RemoteTrigger ParseTrigger(std::string_view text)
{
    size_t i = 0;
    const int status = ReadHexByte(text, i);
    // The status must be followed by a blank or the end of the text, so "90x" is unassigned, and
    // so is empty text. Only the digit count bounds the status, so up to FF is accepted.
    if (status < 0 || (i < text.size() && text[i] != ' '))
        return {};
    int data = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // The data byte is optional: "B0" parses as {0xB0, 0}. If it is present it must be 7F or less
    // and must be followed only by blanks, so "90 3C x" is unassigned.
    if (i < text.size()) {
        data = ReadHexByte(text, i);
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (data < 0 || data > 0x7F || i != text.size())
            return {};
    }
    return {uint8_t(status), uint8_t(data)};
}

std::string RemoteListLine(int row, RemoteTrigger t)
{
    // row indexes kRows directly, so it must be 0 to kRemoteRows - 1.
    return std::string(kRows[row].name) + "\t" + FormatTrigger(t);
}

std::string DescribeTrigger(RemoteTrigger t, int32_t patchBase,
                            const std::function<std::string(int key)>& noteName)
{
    if (!t.Assigned())
        return "Unassigned";
    // The low nibble is the zero-based channel: status 0x93 shows as "Ch4".
    const int channel = (t.status & 0x0F) + 1;
    char text[64];
    switch (t.status & 0xF0) {
        case 0x90:
            std::snprintf(text, sizeof text, "Note On, Ch%d %s", channel, noteName(t.data).c_str());
            break;
        case 0xB0:
            std::snprintf(text, sizeof text, "Ctrl Chg, Ch%d %d", channel, t.data);
            break;
        case 0xC0:
            // The program number is shifted by patchBase, so data 0 with patchBase 1 shows as 1.
            std::snprintf(text, sizeof text, "Pgm Chg, Ch%d %d", channel, t.data + patchBase);
            break;
        default:
            return FormatTrigger(t);
    }
    return text;
}

bool ConflictingTriggers(const RemoteAssignments& a)
{
    // Each pair of rows is compared once. An unassigned row never conflicts. Play and Stop (both
    // mode 1) may share "90 3C", but Record and Rewind (both mode 0) may not.
    for (int i = 0; i < kRemoteRows; ++i)
        for (int j = i + 1; j < kRemoteRows; ++j)
            if (a[i].Assigned() && a[i] == a[j] && !(kRows[i].mode >= 1 && kRows[i].mode == kRows[j].mode))
                return true;
    return false;
}

std::vector<uint16_t> InterceptEntries(const RemoteAssignments& a)
{
    std::vector<uint16_t> entries;
    // Bit 7 skips unassigned rows and any status below 0x80. Status goes in the low byte and data
    // in the high byte: 0x90, 0x3C packs as 0x3C90. Rows that share a trigger add the entry twice.
    for (const RemoteTrigger& t : a)
        if (t.status & 0x80)
            entries.push_back(uint16_t(t.status | t.data << 8));
    return entries;
}

void ReadRemoteAssignments(const SettingsStore& store, RemoteAssignments& a)
{
    // A missing key reads as "0 0", which parses as unassigned.
    for (int row = 0; row < kRemoteRows; ++row)
        a[row] = ParseTrigger(store.GetString(kProgramAppKey, kRemoteSection, kRows[row].name, "0 0"));
}

void WriteRemoteAssignments(SettingsStore& store, const RemoteAssignments& a)
{
    for (int row = 0; row < kRemoteRows; ++row)
        store.WriteString(kProgramAppKey, kRemoteSection, kRows[row].name, FormatTrigger(a[row]));
}

std::string RemoteSoundFile(const std::string& sound, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        // Empty folder entries are skipped so the file name is not resolved against the current
        // directory. The error_code form makes an unreadable folder count as not found instead of
        // throwing. For example, sound "Play" looks for KVProPlay.wav.
        if (folder.empty())
            continue;
        const std::filesystem::path path = std::filesystem::path(folder) / ("KVPro" + sound + ".wav");
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return path.string();
    }
    return {};
}

// --- the dispatcher ----------------------------------------------------------

RemoteControl::RemoteControl(Settings& settings, RemoteHost& host) : m_settings(settings), m_host(host) {}

void RemoteControl::SetUpEngine(const MidiLibrary* lib)
{
    if (lib == nullptr)
        return;
    // With the remote off, the list is emptied so that no trigger is swallowed.
    const std::vector<uint16_t> entries =
        m_settings.automate ? InterceptEntries(m_assignments) : std::vector<uint16_t>{};
    lib->SetInterceptList(entries.data(), int32_t(entries.size()));
    lib->SetFlag(kFlagEchoIntercepted, m_settings.automate);
    // While capturing, the input echo stays on as SetCapture set it. Otherwise the echo stays on
    // for step recording too, because that path reaches the host through StepRecordInput.
    if (!m_capture)
        lib->SetFlag(kFlagEchoInput, m_settings.automate || m_host.StepRecording());
    if (m_settings.automate)
        m_offForNextNote = false;
    // Refused while the engine is not connected; the connection sets it up.
    lib->GetError(nullptr, 0);
}

void RemoteControl::Toggle(const MidiLibrary* lib)
{
    // The setting flips first because SetUpEngine reads it.
    m_settings.automate = !m_settings.automate;
    SetUpEngine(lib);
}

void RemoteControl::BeginSetup(const MidiLibrary* lib)
{
    if (lib == nullptr)
        return;
    // Only the intercept list is cleared. The echo flags are left as they were.
    lib->SetInterceptList(nullptr, 0);
    lib->GetError(nullptr, 0);
}

void RemoteControl::SetCapture(const MidiLibrary* lib, std::function<void(RemoteTrigger)> capture)
{
    // The callback is stored even without a library, so OnShortEcho still routes captured input.
    m_capture = std::move(capture);
    if (lib == nullptr)
        return;
    lib->SetFlag(kFlagEchoInput, m_capture ? true : false);
    lib->GetError(nullptr, 0);
}

void RemoteControl::OnShortEcho(int32_t wParam, int32_t lParam)
{
    // lParam 0x903C00 unpacks to status 0x90, data1 0x3C and data2 0. The data bytes are masked to
    // 7 bits.
    uint8_t status = uint8_t(lParam >> 16);
    const uint8_t data1 = uint8_t(lParam >> 8 & 0x7F);
    const uint8_t data2 = uint8_t(lParam & 0x7F);
    if (m_capture) {
        // Only echoed input (wParam 0) is captured; intercepted messages are dropped. The capture
        // happens before the note-off rewrite below, so it records the status exactly as sent.
        if (wParam == 0) {
            // The handler may close the dialog and clear the capture.
            const std::function<void(RemoteTrigger)> capture = m_capture;
            capture({status, data1});
        }
        return;
    }
    // A note-on with velocity 0 becomes a note off, so releasing a key bound as "90 3C" does not
    // run the row a second time.
    if ((status & 0xF0) == 0x90 && data2 == 0)
        status = uint8_t(0x80 | (status & 0x0F));
    if (m_settings.automate && wParam == -2) {
        const RemoteTrigger trigger{status, data1};
        // Rows are tried in table order, and the first whose Run succeeds ends the message. A
        // shared trigger works because Conditions lets only one row of the pair run, for example
        // Play while stopped and Stop while playing.
        for (int row = 0; row < kRemoteRows; ++row) {
            if (!(m_assignments[row] == trigger))
                continue;
            // A set Off for Next Note mark is used up by this message: no row runs, and the
            // message falls through to step recording or the beep.
            if (m_offForNextNote) {
                m_offForNextNote = false;
                break;
            }
            // The row is recorded for the length of Run so that the host can read ExecutingRow.
            m_executing = row;
            if (Run(row)) {
                Feedback(row);
                m_executing = -1;
                return;
            }
        }
        m_executing = -1;
    }
    // This runs when no row took the message: the remote is off, nothing matched, every condition
    // failed, or the mark was used up.
    if (m_host.StepRecording())
        m_host.StepRecordInput(status, data1, data2);
    else if (m_settings.soundWave)
        m_host.Beep();
}

bool RemoteControl::Conditions(const RemoteRow& row) const
{
    // Rows without a case here (Rewind, Fast Forward, the note values, Dotted, Triplet, Off for
    // Next Note) can always run.
    switch (row.action) {
        case A::Record:
        case A::Play:
            return !m_host.IsPlaying();
        case A::Stop:
            return m_host.IsPlaying();
        case A::StepForward:
        case A::StepBackward:
            return m_host.StepRecordWindowOpen();
        case A::Undo:
            return !m_host.EngineBusy() && m_host.CanUndo();
        case A::StepRecordStart:
            return !m_host.EngineBusy();
        case A::StepRecordStop:
            return m_host.EngineBusy() && m_host.StepRecording();
        case A::LargerNote:
            // Larger means a lower index, so at 0 (whole) there is nothing larger.
            return m_settings.noteLen > kLargestNote;
        case A::SmallerNote:
            return m_settings.noteLen < kSmallestNote;
        case A::EraseLastEvent:
            return m_host.StepRecording();
        default:
            return true;
    }
}

void RemoteControl::SetNoteValue(int value)
{
    // Choosing a note value always switches dotted and triplet off, then tells the host.
    m_settings.noteLen = value;
    m_settings.dotted = m_settings.triplet = false;
    m_host.NoteEntryChanged();
}

bool RemoteControl::Run(int index)
{
    const RemoteRow& row = kRows[index];
    // False here lets OnShortEcho try a later row with the same trigger.
    if (!Conditions(row))
        return false;
    switch (row.action) {
        case A::Record:
            return m_host.RunTransportCommand(kCmdRecord);
        case A::Play:
        // Both rows send the one play/stop command. Conditions has already made sure its direction
        // fits.
        case A::Stop:
            return m_host.RunTransportCommand(kCmdPlayStop);
        case A::Rewind:
            return m_host.RunTransportCommand(kCmdRewind);
        case A::FastForward:
            return m_host.RunTransportCommand(kCmdFastForward);
        case A::NoteValue:
            SetNoteValue(row.noteValue);
            return true;
        case A::Dotted:
            // Dotted and triplet exclude each other: turning one on turns the other off, while
            // turning one off leaves the other as it was.
            m_settings.dotted = !m_settings.dotted;
            if (m_settings.dotted)
                m_settings.triplet = false;
            m_host.NoteEntryChanged();
            return true;
        case A::Triplet:
            m_settings.triplet = !m_settings.triplet;
            if (m_settings.triplet)
                m_settings.dotted = false;
            m_host.NoteEntryChanged();
            return true;
        case A::StepForward:
            return m_host.StepRecordForward();
        case A::StepBackward:
            return m_host.StepRecordBack();
        case A::Undo:
            m_host.Undo();
            return true;
        case A::StepRecordStart:
            return m_host.StepRecordStart();
        case A::StepRecordStop:
            return m_host.StepRecordStop();
        case A::LargerNote:
            // noteLen 2 (quarter) becomes 1 (half).
            SetNoteValue(m_settings.noteLen - 1);
            return true;
        case A::SmallerNote:
            SetNoteValue(m_settings.noteLen + 1);
            return true;
        case A::OffForNextNote:
            m_offForNextNote = true;
            return true;
        case A::EraseLastEvent:
            return m_host.StepRecordErase();
    }
    // This is reached only for an action value outside the enum.
    return false;
}

void RemoteControl::Feedback(int index)
{
    const RemoteRow& row = kRows[index];
    // Play and Record tell only of a run that started: one that could not
    // start is no success to announce. A run ends when the engine reports
    // it has stopped, after this; Stop tells of the stop it asked for.
    if ((row.action == A::Play || row.action == A::Record) && !m_host.IsPlaying())
        return;
    if (!m_settings.soundWave)
        return;
    // Transport and step rows play their own sound. Sound ignores a null name.
    if (row.mode != -1) {
        Sound(row.sound, false);
        return;
    }
    // Note-length rows announce the resulting entry. For noteLen 3 with triplet on, "Eighth" plays
    // and is waited for, then "Triplet" plays. Waiting on the earlier sounds keeps them from
    // overlapping the later ones.
    if (m_settings.dotted)
        Sound("Dotted", true);
    // An out-of-range noteLen is announced as a quarter, which keeps the index within rows 5 to
    // 11.
    const int value = m_settings.noteLen >= 0 && m_settings.noteLen <= 6 ? m_settings.noteLen : 2;
    Sound(kRows[5 + value].sound, m_settings.triplet);
    if (m_settings.triplet)
        Sound("Triplet", false);
}

void RemoteControl::Sound(const char* name, bool wait)
{
    // With no player, or no file found, feedback stays silent.
    if (m_player == nullptr || name == nullptr)
        return;
    const std::string path = RemoteSoundFile(name, m_soundFolders);
    if (!path.empty())
        m_player->PlayWave(path, wait);
}

}  // namespace kv
