/*
 * Adapts the program's SettingsStore interface to one IniFile held in memory and loaded once at
 * construction. Every getter and writer ignores the application name and works on section and key
 * only. Writes change only the in-memory file, which reaches disk only when Save is called. Binary
 * values travel as pairs of hexadecimal digits, and both delete calls return false without
 * changing anything.
 */
#include "tools/kvtool/inisettings.h"

#include <utility>

#include "song/timetext.h"
#include "strings/scantext.h"

namespace kv::tool {

IniSettings::IniSettings(std::string path) : m_path(std::move(path))
{
    m_ini.Load(m_path);
}

int IniSettings::GetInt(const std::string&, const std::string& section, const std::string& key, int def) const
{
    return m_ini.GetInt(section, key, def);
}

std::string IniSettings::GetString(const std::string&, const std::string& section, const std::string& key,
                                   const std::string& def) const
{
    return m_ini.GetString(section, key, def);
}

// Reads two hex digits per byte, high digit first, so "1AFF" gives {0x1A, 0xFF}. A missing key, an
// odd length or any non-hex digit returns false with out left empty.
bool IniSettings::GetBinary(const std::string&, const std::string& section, const std::string& key,
                            std::vector<uint8_t>& out) const
{
    out.clear();
    const std::string* text = m_ini.Find(section, key);
    if (text == nullptr || text->size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text->size(); i += 2) {
        const int high = HexValue((*text)[i]);
        const int low = HexValue((*text)[i + 1]);
        if (high < 0 || low < 0) {
            out.clear();
            return false;
        }
        out.push_back(uint8_t(high * 16 + low));
    }
    return true;
}

bool IniSettings::Has(const std::string&, const std::string& section, const std::string& key) const
{
    return m_ini.Find(section, key) != nullptr;
}

// The write always succeeds in memory; a failure can only show when Save writes the file.
bool IniSettings::WriteInt(const std::string&, const std::string& section, const std::string& key, int value)
{
    m_ini.Set(section, key, std::to_string(value));
    return true;
}

bool IniSettings::WriteString(const std::string&, const std::string& section, const std::string& key,
                              const std::string& value)
{
    m_ini.Set(section, key, value);
    return true;
}

bool IniSettings::WriteBinary(const std::string&, const std::string& section, const std::string& key,
                              const std::vector<uint8_t>& value)
{
    // A value of more than kMaxIniBinary bytes would need more than IniFile::kMaxValue hex
    // characters, so it is refused whole.
    if (value.size() > kMaxIniBinary)
        return false;
    m_ini.Set(section, key, FormatHexBytes(value.data(), value.size(), false));
    return true;
}

bool IniSettings::DeleteKey(const std::string&, const std::string&, const std::string&)
{
    return false;
}

bool IniSettings::DeleteSection(const std::string&, const std::string&)
{
    return false;
}

}  // namespace kv::tool
