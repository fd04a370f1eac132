#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eventdialogs/waveform.h"
#include "libraries/selectpatch.h"
#include "song/event.h"
#include "song/timemaps.h"
#include "trackops/formfield.h"

namespace kv {

class Messages;
struct Song;

// The fields the event dialogs are made of.
enum class EventField {
    kTime,        // "&Time:" 0..2147483647 in the song's time format
    kChannel,     // "&Channel:" 1..16
    kKey,         // "&Key:" 0..127 as a note name
    kVelocity,    // "&Velocity:" 1..127
    kLength,      // "L&ength:" the duration + 1 as a length
    kPressure,    // "&Pressure:" 0..127
    kController,  // "C&ontroller #:" 0..127
    kValue,       // "&Value:" 0..127
    kProgram,     // "&Patch:" patch base..patch base + 127
    kBankLow,     // "&Bank:" 0..127, low byte
    kBankHigh,    // 0..127, high byte
    kBend,        // "&Pitch Bend:" -8192..8191
    kKeySig,      // "Song &Key:" 0..14
    kMinor,       // "&Major" 0 / "Mi&nor" 1
    kTempo,       // "Temp&o:" 800..35000 hundredths
    kNumerator,   // "&Numerator:" 1..128
    kBase,        // "&Base:" denominator power 0..6
    kClicks,      // "&Clicks/Measure:" 1..numerator
    kTextType,    // "T&ype:" 1..7
    kLyric,       // "&Lyric Events:" 0 Syllable, 1 End of Line, 2 End of Paragraph, 3 Melisma
    kText,        // "Te&xt:", "&Command:", "&Chord:"
    kSysExType,   // "T&ype:" 0 "Sys Ex" (F0), 1 "Sys Ex Continued" (F7)
    kSysEx,       // "System E&xclusive:" hexadecimal text
    kCount,
};

// The rules of one event dialog: the kind's dialog on a copy of the event,
// its fields as the spin fields and combo boxes hold them, "Look up", and
// what OK accepts. The Qt skin shows the fields the form has and hands
// what is typed back.
class EventForm {
public:
    // payload: the event's text or system exclusive bytes. shiftEnabled:
    // "&Shift Following Events" can be used (Edit; not Insert).
    EventForm(const Song& song, int track, const Event& e, std::vector<uint8_t> payload, bool shiftEnabled,
              bool shiftFollowing, int patchBase);

    // The dialog's title ("Note Event" ...); null for events without a
    // dialog (own data other than MCI and chords), which Edit keeps.
    const char* Title() const;
    bool Has(EventField f) const;
    // The label of a field in this dialog.
    const char* Label(EventField f) const;

    const NumberField& Number(EventField f) const { return m_numbers[size_t(f)]; }
    void SetNumber(EventField f, int64_t v);
    // Fields shown as text: time, key, length, tempo, text, system
    // exclusive; the number of the others.
    std::string Text(EventField f) const;
    // A typed text read as the field reads it. False when it is none (blank
    // time, no length, no tempo): the field keeps its value.
    bool SetText(EventField f, std::string_view text);
    // The text field can be typed into (lyrics other than syllables: no).
    bool TextEnabled() const;
    // A combo box's entries (key signatures, bases, text types, lyric
    // events, system exclusive types, controllers).
    std::vector<std::string> Choices(EventField f) const;
    // "Length: %u" of the bytes the hexadecimal text holds now.
    std::string SysExLengthText() const;

    bool ShiftEnabled() const { return m_shiftEnabled; }
    bool ShiftFollowing() const { return m_shiftFollowing; }
    void SetShiftFollowing(bool on) { m_shiftFollowing = on; }

    // The "Look up" button and what it fills; false when the dialog has
    // none or no earlier event matches (nothing changes).
    const char* LookUpLabel() const;
    bool LookUp();
    // "T&est" of the MCI dialog: says that this system runs no media
    // control commands; nothing else happens.
    void TestCommand(Messages& messages) const;

    // --- the names of the "Patch Event" dialog -------------------------------
    // "Patch &Name:", "S&ort by Name", "&Find:" and "P&atch Set:" over the
    // patch-name set of the track's port and the channel field, as the
    // "Select Patch" dialog has them. The list and the patch and bank fields
    // follow each other: picking a name sets the fields, typing a patch or a
    // bank picks its name, a new channel lists its own set. Only program
    // changes; without names the dialog shows the numbers alone.
    void AttachPatchNames(PatchLibrary& library, int port, bool sortByName);
    const PatchChooser* PatchNames() const { return m_patches.get(); }
    void SelectPatchRow(int row);
    void TogglePatchSort();
    void SetPatchFind(std::string_view text);
    void ChoosePatchSet(int choice);
    // What the program keeps after the dialog, OK or Cancel: the sort
    // setting as it now stands, and whether a set was assigned to a port
    // and channel (the views' patch texts may read differently).
    bool PatchSortByName() const { return m_patches ? m_patches->SortByName() : false; }
    bool PatchSetAssigned() const { return m_patchSetAssigned; }

    // --- the "Wave" dialog ------------------------------------------------------
    // The waves a Wave event chooses from; OK takes the chosen wave, and
    // needs one.
    void AttachWaves(std::unique_ptr<WaveForm> waves) { m_waves = std::move(waves); }
    WaveForm* Waves() const { return m_waves.get(); }

    enum class Outcome { kAccept, kStay, kCancel };
    // OK: validates with its messages (228; 224, 225 for system exclusive).
    Outcome Accept(Messages& messages);

    // The event as accepted (its selection as it was); the payload when the
    // kind has one (empty: no data block).
    Event Result() const;
    bool HasPayload() const;
    std::vector<uint8_t> Payload() const;

private:
    int TextLimit() const;
    std::optional<std::vector<uint8_t>> SysExBytes(Messages* messages, bool& cancel) const;
    void PatchNamesFollowFields();
    void FieldsFollowPatchNames();

    const Song& m_song;
    TimeParams m_params;
    int m_track;
    Event m_event;
    int m_patchBase;
    NumberField m_numbers[size_t(EventField::kCount)];
    bool m_hasBank = false;
    std::string m_text;  // text, command, chord (as bytes) or hexadecimal text
    std::vector<uint8_t> m_acceptedSysEx;
    bool m_shiftEnabled;
    bool m_shiftFollowing;
    PatchLibrary* m_library = nullptr;
    int m_port = 0;
    std::unique_ptr<PatchChooser> m_patches;
    bool m_patchSetAssigned = false;
    std::unique_ptr<WaveForm> m_waves;
    int32_t m_acceptedWave = -1;
};

}  // namespace kv
