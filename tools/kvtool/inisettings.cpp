#include "tools/kvtool/inisettings.h"

#include <utility>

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

bool IniSettings::GetBinary(const std::string&, const std::string&, const std::string&,
                            std::vector<uint8_t>& out) const
{
    out.clear();
    return false;
}

bool IniSettings::Has(const std::string&, const std::string& section, const std::string& key) const
{
    return m_ini.Find(section, key) != nullptr;
}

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

bool IniSettings::WriteBinary(const std::string&, const std::string&, const std::string&,
                              const std::vector<uint8_t>&)
{
    return false;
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
