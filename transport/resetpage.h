#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class ResetTable;

// A reset string as typed: hexadecimal byte pairs with blanks and ";"
// comments, at most half the text's length plus one bytes. False (bytes
// cleared) when the text holds anything else.
bool ParseResetText(std::string_view text, std::vector<uint8_t>& bytes);
// The bytes as the page shows them: "%02X " per byte.
std::string ResetText(const std::vector<uint8_t>& bytes);

// The Reset page of the MIDI Options sheet: for each port and reset type
// (automatic, manual) the channel and system exclusive reset as text. The
// texts of every choice are kept while another is chosen, and OK parses them
// all.
class ResetPageForm {
public:
    explicit ResetPageForm(const ResetTable& table);

    // "%d: %s" of each port.
    std::vector<std::string> PortLines() const;
    int Port() const { return m_port; }
    bool Manual() const { return m_manual; }
    // Shows another port or type; the edited texts stay with their choice.
    void Choose(int port, bool manual);

    const std::string& ChannelText() const { return Texts()[0]; }
    const std::string& SysExText() const { return Texts()[1]; }
    void SetChannelText(std::string text) { Texts()[0] = std::move(text); }
    void SetSysExText(std::string text) { Texts()[1] = std::move(text); }
    // "Reset to Default": the default channel reset of the chosen type.
    void ResetToDefault();

    // Where OK found a text that is no hexadecimal: the page shows it.
    struct BadText {
        int port;
        bool manual;
        bool sysex;
    };
    // OK: every kept text parsed into the table, or nothing stored when one
    // is not hexadecimal.
    std::optional<BadText> Apply(ResetTable& table) const;

private:
    using Texts4 = std::array<std::string, 2>;  // channel, system exclusive
    std::array<std::string, 2>& Texts() { return m_texts[size_t(m_port)][m_manual ? 1 : 0]; }
    const std::array<std::string, 2>& Texts() const { return m_texts[size_t(m_port)][m_manual ? 1 : 0]; }

    std::vector<std::string> m_names;
    std::vector<std::array<Texts4, 2>> m_texts;  // by port, then automatic/manual
    int m_port = 0;
    bool m_manual = false;
};

}  // namespace kv
