#pragma once

#include <string>

#include "libraries/inifile.h"
#include "platform/settingsstore.h"

namespace kv::tool {

inline constexpr size_t kMaxIniBinary = IniFile::kMaxValue / 2;

// A settings file for kvtool's --settings: "[Section]" and "key=value" lines,
// as the program's own settings file holds them, for every application key
// alike. Integers are written as decimal text, binary values as hexadecimal
// pairs; a binary value longer than a line's value holds (127 bytes) is
// refused rather than cut.
class IniSettings : public SettingsStore {
public:
    // A missing file is an empty store that Save creates.
    explicit IniSettings(std::string path);
    bool Save() const { return m_ini.Save(m_path); }

    int GetInt(const std::string& app, const std::string& section, const std::string& key,
               int def) const override;
    std::string GetString(const std::string& app, const std::string& section, const std::string& key,
                          const std::string& def) const override;
    bool GetBinary(const std::string& app, const std::string& section, const std::string& key,
                   std::vector<uint8_t>& out) const override;
    bool Has(const std::string& app, const std::string& section, const std::string& key) const override;
    bool WriteInt(const std::string& app, const std::string& section, const std::string& key,
                  int value) override;
    bool WriteString(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value) override;
    bool WriteBinary(const std::string& app, const std::string& section, const std::string& key,
                     const std::vector<uint8_t>& value) override;
    bool DeleteKey(const std::string& app, const std::string& section, const std::string& key) override;
    bool DeleteSection(const std::string& app, const std::string& section) override;

private:
    std::string m_path;
    IniFile m_ini;
};

}  // namespace kv::tool
