/*
 * Converts reset strings between bytes and editable hex text, and holds the Reset page's texts for
 * each port and each type. The constructor turns every port's four table strings into texts.
 * Choose selects the pair that Texts() edits, and Apply parses all of them, writing to the table
 * only when every text parses.
 */
#include "transport/resetpage.h"

#include "song/timetext.h"
#include "transport/midiconfigure.h"
#include "transport/resettable.h"

namespace kv {

namespace {

// Whether the text holds anything but blanks, line ends and comments.
bool HasContent(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A ";" comment runs to the line end, so "; note\n" has no content.
        if (c == ';') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseResetText(std::string_view text, std::vector<uint8_t>& bytes)
{
    // Each byte needs at least two characters, so half the length plus one is enough room for any
    // text.
    bytes.assign(text.size() / 2 + 1, 0);
    const size_t count = ParseHexBytes(text, bytes.data(), bytes.size());
    bytes.resize(count);
    // No bytes from text that is only blanks and comments is a valid empty string. No bytes from
    // anything else is an error.
    if (count == 0 && HasContent(text)) {
        bytes.clear();
        return false;
    }
    return true;
}

std::string ResetText(const std::vector<uint8_t>& bytes)
{
    std::string text = FormatHexBytes(bytes.data(), bytes.size(), true);
    // Drops one trailing blank, if there is one.
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

ResetPageForm::ResetPageForm(const ResetTable& table)
{
    for (int port = 0; port < table.PortCount(); ++port) {
        m_names.push_back(table.PortName(port));
        std::array<Texts4, 2> texts;
        for (int manual = 0; manual < 2; ++manual) {
            // Index 0 of the outer array is automatic and 1 is manual. Within each, index 0 is the
            // channel reset and 1 is the system exclusive reset.
            texts[size_t(manual)][0] =
                ResetText(table.String(port, manual ? kResetChannelManual : kResetChannelAuto));
            texts[size_t(manual)][1] =
                ResetText(table.String(port, manual ? kResetSysExManual : kResetSysExAuto));
        }
        m_texts.push_back(texts);
    }
    // A sheet opened with no ports configured still has one (empty) choice.
    if (m_texts.empty())
        m_texts.emplace_back();
}

std::vector<std::string> ResetPageForm::PortLines() const
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < m_names.size(); ++i)
        lines.push_back(PortLine(int(i) + 1, m_names[i]));
    return lines;
}

void ResetPageForm::Choose(int port, bool manual)
{
    if (port >= 0 && size_t(port) < m_texts.size())
        m_port = port;
    m_manual = manual;
}

void ResetPageForm::ResetToDefault()
{
    // DefaultChannelReset takes "automatic", hence the !m_manual. The system exclusive text is
    // left untouched.
    SetChannelText(ResetText(DefaultChannelReset(!m_manual)));
}

std::optional<ResetPageForm::BadText> ResetPageForm::Apply(ResetTable& table) const
{
    // Parsing into scratch storage first means a bad text returns before the table changes.
    std::vector<std::array<std::vector<uint8_t>, kResetStrings>> parsed(m_names.size());
    for (size_t port = 0; port < m_names.size(); ++port) {
        for (int manual = 0; manual < 2; ++manual) {
            for (int sysex = 0; sysex < 2; ++sysex) {
                const int index = sysex ? (manual ? kResetSysExManual : kResetSysExAuto)
                                        : (manual ? kResetChannelManual : kResetChannelAuto);
                if (!ParseResetText(m_texts[port][size_t(manual)][size_t(sysex)],
                                    parsed[port][size_t(index)]))
                    return BadText{int(port), manual != 0, sysex != 0};
            }
        }
    }
    // Only named ports are written, so the empty placeholder choice made when there are no ports
    // never reaches the table.
    for (size_t port = 0; port < parsed.size(); ++port)
        for (int index = 0; index < kResetStrings; ++index)
            table.SetString(int(port), index, std::move(parsed[port][size_t(index)]));
    return std::nullopt;
}

}  // namespace kv
