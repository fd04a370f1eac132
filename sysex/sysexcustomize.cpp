/*
 * Keeps the dialog's editable copy of the request list and settings, with the chosen entry shown
 * as two text fields. Edits change only m_title and m_sysEx and set m_changed. Commit parses them
 * back into the list entry, and Choose, New and Ok call it first and stop on its fault. ShowChosen
 * reloads the fields from the list and clears m_changed, so it runs after every change of
 * m_chosen.
 */
#include "sysex/sysexcustomize.h"

#include <algorithm>

#include "sysex/hextext.h"

namespace kv {

namespace {

// Two uppercase digits per byte; with spaced set, every byte, the last included, is followed by a
// blank for the edit field, while Rows uses the unspaced form.
std::string Hex(const std::vector<uint8_t>& bytes, bool spaced)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
        if (spaced)
            text += ' ';
    }
    return text;
}

}  // namespace

SysExCustomize::SysExCustomize(std::vector<SysExRequest> list, const SysExSettings& settings, int outputCount)
    : m_list(std::move(list)), m_settings(settings), m_portCount(std::max(outputCount, 1))
{
    // With no outputs the port count is still 1, so the clamp has a valid range and the port
    // becomes 0.
    m_settings.port = std::clamp(m_settings.port, 0, m_portCount - 1);
    m_settings.sizeK = std::clamp(m_settings.sizeK, SysExSettings::kMinSizeK, SysExSettings::kMaxSizeK);
    if (!m_list.empty())
        m_chosen = 0;
    ShowChosen();
}

std::vector<std::string> SysExCustomize::Rows() const
{
    std::vector<std::string> rows;
    for (const SysExRequest& r : m_list)
        rows.push_back(r.title + "\t" + Hex(r.bytes, false));
    return rows;
}

void SysExCustomize::ShowChosen()
{
    m_changed = false;
    if (m_chosen < 0) {
        m_title.clear();
        m_sysEx.clear();
        return;
    }
    m_title = m_list[size_t(m_chosen)].title;
    m_sysEx = Hex(m_list[size_t(m_chosen)].bytes, true);
}

void SysExCustomize::SetTitle(const std::string& title)
{
    m_title = title.substr(0, kRequestTitleMax);
    m_changed = true;
}

void SysExCustomize::SetSysExText(const std::string& text)
{
    m_sysEx = text.substr(0, kSysExChars);
    m_changed = true;
}

SysExCustomize::Fault SysExCustomize::Commit()
{
    if (!m_changed || m_chosen < 0)
        return Fault::None;
    const HexText read = ReadHexText(m_sysEx, kRequestBytesMax);
    // An empty request fails like an illegal one, and the request field is checked before the
    // title, so an entry bad in both reports SysEx.
    if (read.illegal || read.bytes.empty())
        return Fault::SysEx;
    if (m_title.empty())
        return Fault::Title;
    m_list[size_t(m_chosen)] = {m_title, read.bytes};
    m_changed = false;
    return Fault::None;
}

SysExCustomize::Fault SysExCustomize::Choose(int entry)
{
    if (Fault f = Commit(); f != Fault::None)
        return f;
    if (entry >= 0 && size_t(entry) < m_list.size())
        m_chosen = entry;
    ShowChosen();
    return Fault::None;
}

SysExCustomize::Fault SysExCustomize::New()
{
    if (Fault f = Commit(); f != Fault::None)
        return f;
    m_list.push_back({});
    m_chosen = int(m_list.size()) - 1;
    ShowChosen();
    return Fault::None;
}

void SysExCustomize::Delete()
{
    if (m_chosen < 0)
        return;
    m_list.erase(m_list.begin() + m_chosen);
    // Deleting the last entry moves the choice up by one, and deleting the only entry leaves -1
    // and empty fields; pending edits are dropped, not committed.
    m_chosen = std::min(m_chosen, int(m_list.size()) - 1);
    ShowChosen();
}

SysExCustomize::Fault SysExCustomize::Ok(SettingsStore& store)
{
    if (Fault f = Commit(); f != Fault::None)
        return f;
    std::vector<SysExRequest> kept;
    // An entry added by New and never edited stays empty in the list and is dropped here.
    for (const SysExRequest& r : m_list)
        if (!r.title.empty() && !r.bytes.empty())
            kept.push_back(r);
    WriteSysExRequests(store, kept);
    WriteSysExSettings(store, m_settings);
    return Fault::None;
}

}  // namespace kv
