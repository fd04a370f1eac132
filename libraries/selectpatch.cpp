/*
 * Keeps the state of the patch dialog for one port and channel. The rows come from the library's
 * ListPatches for the assigned set, the find text and the sort order. A change to any of these
 * calls Refill, which rebuilds the rows and then calls SelectCurrent to find the row holding the
 * chosen program and bank. A change to the chosen patch itself goes through SelectCurrent and then
 * Sound, so only such changes reach the sound callback; construction and refills sound nothing.
 */
#include "libraries/selectpatch.h"

#include <algorithm>

namespace kv {

namespace {

constexpr int kBankMask = 0x7F;

// A bank of 15 bits in two data bytes; anything else in the word is noise.
int CleanBank(int bank)
{
    if (bank < 0)
        return -1;
    // Keeps bits 0..6 and 8..14: 0x7FFF becomes 0x7F7F, 0x10102 becomes 0x0102, and any negative
    // value becomes -1.
    return (bank & kBankMask) | (((bank >> 8) & kBankMask) << 8);
}

}  // namespace

std::string PatchNumberText(int program, int bank, int patchBase)
{
    std::string text = std::to_string(program + patchBase);
    // Program 4, bank 3 + 256 and base 1 give "5, 3/1".
    if (bank >= 0)
        text += ", " + std::to_string(bank & kBankMask) + "/" + std::to_string((bank >> 8) & kBankMask);
    return text;
}

PatchChooser::PatchChooser(PatchLibrary& library, int port, int channel, int program, int bank, int patchBase,
                           bool sortByName, SoundFn sound)
    : m_library(library),
      m_port(port),
      m_channel(channel),
      m_patchBase(patchBase),
      m_sortByName(sortByName),
      m_sound(std::move(sound)),
      m_program(program >= 0 && program <= 127 ? program : 0),
      m_bank(CleanBank(bank))
{
    Refill();
}

void PatchChooser::Refill()
{
    m_rows.clear();
    for (PatchListEntry& e : m_library.ListPatches(m_port, m_channel, m_find, m_sortByName)) {
        PatchRow row;
        row.program = e.program;
        row.bank = e.bank;
        std::string number = PatchNumberText(e.program, e.bank, m_patchBase);
        // Name first while sorting by name, number first otherwise.
        row.columns = m_sortByName ? std::array{std::move(e.name), std::move(number)}
                                   : std::array{std::move(number), std::move(e.name)};
        m_rows.push_back(std::move(row));
    }
    SelectCurrent();
}

void PatchChooser::SelectCurrent()
{
    // A set without a bank method names its programs in every bank, as the
    // track list's patch text does.
    const int set = m_library.AssignedSet(m_port, m_channel);
    const bool banked = set >= 0 && m_library.Database().Set(set).header.bankMethod != 0;
    // Without a banked set the search looks for rows of bank -1, so the chosen bank cannot keep
    // the program's entry from being selected.
    const int bank = banked ? m_bank : -1;
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [&](const PatchRow& r) { return r.program == m_program && r.bank == bank; });
    m_selected = it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

void PatchChooser::Sound() const
{
    if (m_sound)
        m_sound(m_program, m_bank);
}

void PatchChooser::SelectRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_selected = row;
    m_program = m_rows[size_t(row)].program;
    // A row bank of -1 stays -1.
    m_bank = CleanBank(m_rows[size_t(row)].bank);
    Sound();
}

void PatchChooser::ToggleSort()
{
    m_sortByName = !m_sortByName;
    Refill();
}

void PatchChooser::SetFindText(std::string_view text)
{
    // Unchanged text keeps the list and the selection as they are.
    if (text == m_find)
        return;
    m_find = std::string(text);
    Refill();
}

std::vector<std::string> PatchChooser::SetChoices() const
{
    std::vector<std::string> choices;
    // Choice 0 is the numbers-only range, "1-128" for base 1. Choice n is set n - 1, matching
    // SetChoice, where no set (-1) gives 0.
    choices.push_back(std::to_string(m_patchBase) + "-" + std::to_string(m_patchBase + 127));
    const PatchDatabase& db = m_library.Database();
    for (int s = 0; s < db.SetCount(); ++s)
        choices.push_back(db.Set(s).name);
    return choices;
}

int PatchChooser::SetChoice() const
{
    return m_library.AssignedSet(m_port, m_channel) + 1;
}

void PatchChooser::ChooseSet(int choice)
{
    // SetCount itself is a valid choice, because choice 0 is taken by the numbers-only entry.
    if (choice < 0 || choice > m_library.Database().SetCount())
        return;
    // Choosing the assigned set again neither saves nor flags a change, but the list is still
    // refilled.
    if (choice != SetChoice()) {
        m_library.Assign(m_port, m_channel, choice - 1);
        m_library.SaveAssignments();
        m_assignmentChanged = true;
    }
    Refill();
}

void PatchChooser::SetPatchField(int value)
{
    // Clamped in field units before the base is subtracted: with base 1, a typed 129 gives 128 - 1
    // = 127.
    m_program = std::clamp(value, PatchMinimum(), PatchMaximum()) - m_patchBase;
    SelectCurrent();
    Sound();
}

std::optional<int> PatchChooser::BankField(int field) const
{
    if (m_bank < 0 || field < 0 || field > 1)
        return std::nullopt;
    return field == 0 ? m_bank & kBankMask : (m_bank >> 8) & kBankMask;
}

void PatchChooser::SetBankFields(std::optional<int> low, std::optional<int> high)
{
    if (!low)
        m_bank = -1;
    else
        m_bank = std::clamp(*low, 0, 127) + 256 * std::clamp(high.value_or(0), 0, 127);
    SelectCurrent();
    Sound();
}

}  // namespace kv
