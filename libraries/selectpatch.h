#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libraries/patchlibrary.h"

namespace kv {

// One entry of the "Patch &Name:" list: its two column texts and the patch
// it stands for. Each entry keeps its own program and bank, so that a name
// found in two banks of a set selects the bank it was listed under.
struct PatchRow {
    std::array<std::string, 2> columns;
    int program = 0;
    int bank = -1;
};

// The number an entry is listed under: program + patch base, then ", low/high"
// of the bank when it has one ("5" or "5, 3/1"), as the track list types it.
std::string PatchNumberText(int program, int bank, int patchBase);

// The state and rules of the "Select Patch" dialog for one port and channel:
// the list of the assigned set's names, sorted or in the set's order, the
// find filter, the choice of set, the patch and bank fields and the chosen
// patch. The dialog only shows what this holds and forwards the user's
// changes. A change the user makes to the list, the patch field or a bank
// field sounds the patch when a sound callback is given; what the dialog
// does to keep its widgets in step sounds nothing.
class PatchChooser {
public:
    // Sends the patch to the port and channel at once (the program passes
    // SendProgram on them); empty for a dialog that does not sound.
    using SoundFn = std::function<void(int program, int bank)>;

    // program outside 0..127 (none, several) starts at 0; a bank below 0 is
    // none, any other keeps its low and high 7 bits.
    PatchChooser(PatchLibrary& library, int port, int channel, int program, int bank, int patchBase,
                 bool sortByName, SoundFn sound = {});

    int Port() const { return m_port; }
    int Channel() const { return m_channel; }
    int PatchBase() const { return m_patchBase; }

    // The chosen patch: program 0..127, bank -1 (none) or low + 256 x high.
    int Program() const { return m_program; }
    int Bank() const { return m_bank; }

    // --- "Patch &Name:" ----------------------------------------------------
    // Number then name; name then number while sorting by name.
    const std::vector<PatchRow>& Rows() const { return m_rows; }
    // The entry of the chosen patch, -1 when the list has none.
    int SelectedRow() const { return m_selected; }
    // The user selected an entry: its program and bank become the chosen
    // patch. A row outside the list changes nothing.
    void SelectRow(int row);

    // --- "S&ort by Name" ---------------------------------------------------
    // The program-wide sort setting as it now stands; the caller keeps it.
    bool SortByName() const { return m_sortByName; }
    void ToggleSort();

    // --- "&Find:" ------------------------------------------------------------
    // Only names containing the text, compared without regard to case.
    const std::string& FindText() const { return m_find; }
    void SetFindText(std::string_view text);

    // --- "P&atch Set:" -------------------------------------------------------
    // "%d-%d" of the patch numbers (numbers only, no set) first, then every
    // set of the database by name.
    std::vector<std::string> SetChoices() const;
    // The choice of the set assigned to the port and channel.
    int SetChoice() const;
    // Assigns the chosen set to the port and channel and saves the
    // assignments; a choice outside the list changes nothing.
    void ChooseSet(int choice);
    // A set was assigned while the dialog was open: the views' patch texts
    // may read differently, whether or not the dialog ends with OK.
    bool AssignmentChanged() const { return m_assignmentChanged; }

    // --- "&Patch:" -----------------------------------------------------------
    int PatchMinimum() const { return m_patchBase; }
    int PatchMaximum() const { return m_patchBase + 127; }
    int PatchField() const { return m_program + m_patchBase; }
    // A typed or stepped value, limited into PatchMinimum..PatchMaximum.
    void SetPatchField(int value);

    // --- "&Bank:" ------------------------------------------------------------
    // Field 0 shows the bank's low 7 bits, field 1 its high 7 bits; both
    // blank (nullopt) when there is no bank.
    std::optional<int> BankField(int field) const;
    // The fields as typed or stepped: a blank low field means no bank;
    // otherwise each value is limited into 0..127 and a blank high field
    // counts as 0.
    void SetBankFields(std::optional<int> low, std::optional<int> high);

private:
    void Refill();
    void SelectCurrent();
    void Sound() const;

    PatchLibrary& m_library;
    int m_port;
    int m_channel;
    int m_patchBase;
    bool m_sortByName;
    SoundFn m_sound;
    int m_program = 0;
    int m_bank = -1;
    std::string m_find;
    std::vector<PatchRow> m_rows;
    int m_selected = -1;
    bool m_assignmentChanged = false;
};

}  // namespace kv
