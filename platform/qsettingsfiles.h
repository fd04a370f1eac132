#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settingsstore.h"

namespace kv {

// The program's own settings files read and written without Qt, for tools
// that run beside it: one file per application key, "<folder>/<app>.conf",
// in the INI form the program's settings use: "[Section]" lines ("[%General]"
// for the section named General), keys with every character but letters,
// digits, '-', '_' and '.' written as %XX, strings quoted when they hold a
// comma, and binary values as @ByteArray(...) with \xNN escapes. Keys and
// values this store does not touch are written back as they were read.
class QSettingsFiles : public SettingsStore {
public:
    // folder: where the files are ("~/.config/Kelvane Software").
    explicit QSettingsFiles(std::string folder);
    // The program's folder: $XDG_CONFIG_HOME (when absolute) or
    // $HOME/.config, then "/Kelvane Software".
    static std::string ProgramFolder();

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

    // Writes every file changed since it was read; false when one could not
    // be written.
    bool Save();

    // The forms of one value, exposed for tests and fuzzing.
    static std::string EscapeKey(std::string_view key);
    static std::string UnescapeKey(std::string_view text);
    // The text of a stored value with quotes and escapes removed; a value
    // holding an unquoted comma reads as the list joined by commas.
    static std::string Unescape(std::string_view raw);
    static std::string QuoteString(std::string_view value);
    // false when raw is no @ByteArray(...).
    static bool ParseByteArray(std::string_view raw, std::vector<uint8_t>& out);
    static std::string ByteArrayText(const std::vector<uint8_t>& bytes);

    // One file's text, parsed and written; exposed for tests and fuzzing.
    struct File {
        // Sections in file order, each its escaped name and raw lines.
        struct Section {
            std::string name;                                       // as in the file, escaped
            std::vector<std::pair<std::string, std::string>> keys;  // escaped key, raw value
        };
        std::vector<Section> sections;
        bool changed = false;

        void Parse(std::string_view text);
        std::string Text() const;
        const std::string* Find(std::string_view section, std::string_view key) const;
        void Set(std::string_view section, std::string_view key, std::string raw);
        bool Remove(std::string_view section, std::string_view key);
    };

private:
    File& For(const std::string& app) const;
    static std::string SectionName(const std::string& section);
    const std::string* Raw(const std::string& app, const std::string& section, const std::string& key) const;

    std::string m_folder;
    mutable std::map<std::string, File> m_files;
};

}  // namespace kv
