/*
 * Reads and writes the program's INI-style settings files without Qt. Each application key's file
 * is loaded on first use into a File of sections and raw key lines, and every lookup and write
 * goes through escaped section and key names. Values stay in their stored text until read, where
 * Unescape, QuoteString and the byte-array helpers convert between that text and ints, strings and
 * bytes. Save writes back only files marked changed, each through a temporary file and a rename.
 */
#include "platform/qsettingsfiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "strings/scantext.h"

namespace kv {

namespace {

// Upper-case hex digits for every %XX and \xNN escape written here.
constexpr char kHex[] = "0123456789ABCDEF";

// The characters EscapeKey copies unchanged; every other character but '/' becomes %XX.
bool Plain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// The characters of a stored value after its escapes: quotes removed, "\\",
// "\"", \a..\v, \0 and \xNN... decoded (a code above a byte keeps its low
// byte, as a byte array holds nothing wider). A list (unquoted commas) reads
// as its items joined by commas, which is the text as written.
std::string Decode(std::string_view raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Quotes are dropped wherever they occur, so a quoted value and its unquoted form read
        // alike.
        if (c == '"') {
            continue;
        } else if (c == '\\' && i + 1 < raw.size()) {
            const char e = raw[++i];
            switch (e) {
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case '0':
                    out += '\0';
                    break;
                case 'x': {
                    unsigned value = 0;
                    // Takes every hex digit that follows, keeping the running value to 16 bits so
                    // a long run cannot overflow; for example \x141 builds 0x141 and stores the
                    // byte 0x41.
                    while (i + 1 < raw.size() && HexValue(raw[i + 1]) >= 0)
                        value = (value * 16 + unsigned(HexValue(raw[++i]))) & 0xFFFF;
                    out += char(value & 0xFF);
                    break;
                }
                default:
                    out += e;
                    break;
            }
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QSettingsFiles::QSettingsFiles(std::string folder) : m_folder(std::move(folder)) {}

std::string QSettingsFiles::ProgramFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME is ignored; with no HOME either, the base is "./.config".
    std::string base = xdg && xdg[0] == '/' ? xdg : std::string(home ? home : ".") + "/.config";
    return base + "/" + kCompanyKey;
}

std::string QSettingsFiles::EscapeKey(std::string_view key)
{
    std::string out;
    for (char c : key) {
        // '/' becomes a backslash, which UnescapeKey turns back into '/'; a backslash in the key
        // itself is not plain and becomes %5C, so the two cannot be confused.
        if (c == '/') {
            out += '\\';
        } else if (Plain(c)) {
            out += c;
        } else {
            // For example a space (0x20) becomes "%20"; the cast to uint8_t keeps both table
            // indexes in 0..15 for bytes above 0x7F.
            out += '%';
            out += kHex[uint8_t(c) >> 4];
            out += kHex[uint8_t(c) & 15];
        }
    }
    return out;
}

std::string QSettingsFiles::UnescapeKey(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            out += '/';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string QSettingsFiles::Unescape(std::string_view raw)
{
    // Blanks around the raw text are trimmed before escapes are decoded, so a quoted or escaped
    // blank survives.
    std::string text = Decode(TrimBlanks(raw));
    // "@@" starts a string that begins with '@', not a typed value.
    if (text.compare(0, 2, "@@") == 0)
        text.erase(0, 1);
    return text;
}

std::string QSettingsFiles::QuoteString(std::string_view value)
{
    // Leading or trailing spaces need quotes to survive the trimming in Unescape; a ',', ';' or
    // '=' anywhere in the value also turns quoting on.
    bool quote = value.empty() ? false : (value.front() == ' ' || value.back() == ' ');
    std::string body;
    for (char c : value) {
        if (c == ',' || c == ';' || c == '=')
            quote = true;
        if (c == '"' || c == '\\') {
            body += '\\';
            body += c;
        } else if (uint8_t(c) < 0x20) {
            body += "\\x";
            body += kHex[uint8_t(c) >> 4];
            body += kHex[uint8_t(c) & 15];
        } else {
            body += c;
        }
    }
    // A string that starts with '@' would read as a typed value.
    if (!value.empty() && value.front() == '@')
        body.insert(0, "@");
    return quote ? "\"" + body + "\"" : body;
}

bool QSettingsFiles::ParseByteArray(std::string_view raw, std::vector<uint8_t>& out)
{
    out.clear();
    const std::string text = Decode(TrimBlanks(raw));
    constexpr std::string_view kPrefix = "@ByteArray(";
    // At least the prefix and the closing ')' must be present, so "@ByteArray()" gives an empty
    // array and true.
    if (text.size() < kPrefix.size() + 1 || text.compare(0, kPrefix.size(), kPrefix) != 0 ||
        text.back() != ')')
        return false;
    // The bytes are taken after escapes are decoded, so each \xNN in the file is one byte here.
    out.assign(text.begin() + long(kPrefix.size()), text.end() - 1);
    return true;
}

std::string QSettingsFiles::ByteArrayText(const std::vector<uint8_t>& bytes)
{
    // Every byte as \xNN: a following digit can never run into the escape.
    std::string text = "@ByteArray(";
    for (uint8_t b : bytes) {
        text += "\\x";
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text + ")";
}

// --- one file --------------------------------------------------------------------

void QSettingsFiles::File::Parse(std::string_view text)
{
    // Any earlier content is replaced; changed is left as it was.
    sections.clear();
    Section* current = nullptr;
    size_t start = 0;
    // The <= lets text without a final newline still yield its last line; an empty text runs the
    // loop once over an empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A header without ']' takes the rest of the line as its name; "[Name]" gives "Name".
            const std::string name(
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            current = nullptr;
            // A repeated header continues the earlier section, so all its keys collect in the
            // first one.
            for (Section& s : sections)
                if (s.name == name)
                    current = &s;
            if (current == nullptr) {
                sections.push_back({name, {}});
                current = &sections.back();
            }
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // Key lines before any header go into a "General" section, and a later "[General]" header
        // continues that same section.
        if (current == nullptr) {
            sections.push_back({"General", {}});
            current = &sections.back();
        }
        // Keys and values are kept trimmed but still escaped; decoding happens only on read.
        const std::string key(TrimBlanks(line.substr(0, eq)));
        // Only the first line of a repeated key is kept, which is also the one Find would return.
        bool known = false;
        for (const auto& kv : current->keys)
            known = known || kv.first == key;
        if (!known)
            current->keys.emplace_back(key, std::string(TrimBlanks(line.substr(eq + 1))));
    }
}

std::string QSettingsFiles::File::Text() const
{
    std::string text;
    for (const Section& s : sections) {
        // Sections with no keys are not written, so deleting a section's last key drops its header
        // too; each section after the first is preceded by a blank line.
        if (s.keys.empty())
            continue;
        if (!text.empty())
            text += "\n";
        text += "[" + s.name + "]\n";
        for (const auto& [key, value] : s.keys)
            text += key + "=" + value + "\n";
    }
    return text;
}

const std::string* QSettingsFiles::File::Find(std::string_view section, std::string_view key) const
{
    for (const Section& s : sections)
        if (s.name == section)
            for (const auto& kv : s.keys)
                if (kv.first == key)
                    return &kv.second;
    return nullptr;
}

void QSettingsFiles::File::Set(std::string_view section, std::string_view key, std::string raw)
{
    // changed is set even when the new text equals the old, so Save rewrites the file.
    changed = true;
    for (Section& s : sections) {
        if (s.name != section)
            continue;
        for (auto& kv : s.keys) {
            if (kv.first == key) {
                kv.second = std::move(raw);
                return;
            }
        }
        s.keys.emplace_back(std::string(key), std::move(raw));
        return;
    }
    // A section not yet present is appended at the end with this one key.
    sections.push_back({std::string(section), {{std::string(key), std::move(raw)}}});
}

bool QSettingsFiles::File::Remove(std::string_view section, std::string_view key)
{
    for (Section& s : sections) {
        if (s.name != section)
            continue;
        // When no such key exists, changed keeps its value and false is returned.
        for (auto it = s.keys.begin(); it != s.keys.end(); ++it) {
            if (it->first == key) {
                s.keys.erase(it);
                changed = true;
                return true;
            }
        }
    }
    return false;
}

// --- the store --------------------------------------------------------------------

QSettingsFiles::File& QSettingsFiles::For(const std::string& app) const
{
    // Each app's file is read at most once and then served from m_files; the map is mutable so the
    // const getters can load it on demand.
    auto it = m_files.find(app);
    if (it != m_files.end())
        return it->second;
    File& file = m_files[app];
    std::ifstream in(m_folder + "/" + app + ".conf", std::ios::binary);
    // A missing or unreadable file leaves an empty File, so reads return their defaults and the
    // first Save creates it.
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        file.Parse(text.str());
    }
    return file;
}

std::string QSettingsFiles::SectionName(const std::string& section)
{
    // "[General]" holds the keys of no section; a section of that name is
    // written with a '%' before it.
    return section == "General" ? "%General" : EscapeKey(section);
}

const std::string* QSettingsFiles::Raw(const std::string& app, const std::string& section,
                                       const std::string& key) const
{
    return For(app).Find(SectionName(section), EscapeKey(key));
}

int QSettingsFiles::GetInt(const std::string& app, const std::string& section, const std::string& key,
                           int def) const
{
    const std::string* raw = Raw(app, section, key);
    if (raw == nullptr)
        return def;
    const std::string text = Unescape(*raw);
    char* end = nullptr;
    // Base 10; an empty text or any trailing character gives def, e.g. "12x", while "-5" gives -5.
    // The bounds are those of a 32-bit int, checked before the cast.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < -2147483647L - 1 || value > 2147483647L)
        return def;
    return int(value);
}

std::string QSettingsFiles::GetString(const std::string& app, const std::string& section,
                                      const std::string& key, const std::string& def) const
{
    const std::string* raw = Raw(app, section, key);
    return raw ? Unescape(*raw) : def;
}

bool QSettingsFiles::GetBinary(const std::string& app, const std::string& section, const std::string& key,
                               std::vector<uint8_t>& out) const
{
    out.clear();
    const std::string* raw = Raw(app, section, key);
    // ParseByteArray clears out itself, so out is empty whenever false is returned.
    return raw != nullptr && ParseByteArray(*raw, out);
}

bool QSettingsFiles::Has(const std::string& app, const std::string& section, const std::string& key) const
{
    return Raw(app, section, key) != nullptr;
}

bool QSettingsFiles::WriteInt(const std::string& app, const std::string& section, const std::string& key,
                              int value)
{
    // Ints are stored bare, without quotes or escapes. Every write returns true, since it changes
    // only the cached File; a failure to store it shows up in Save.
    For(app).Set(SectionName(section), EscapeKey(key), std::to_string(value));
    return true;
}

bool QSettingsFiles::WriteString(const std::string& app, const std::string& section, const std::string& key,
                                 const std::string& value)
{
    For(app).Set(SectionName(section), EscapeKey(key), QuoteString(value));
    return true;
}

bool QSettingsFiles::WriteBinary(const std::string& app, const std::string& section, const std::string& key,
                                 const std::vector<uint8_t>& value)
{
    For(app).Set(SectionName(section), EscapeKey(key), ByteArrayText(value));
    return true;
}

bool QSettingsFiles::DeleteKey(const std::string& app, const std::string& section, const std::string& key)
{
    // Removing a key that is not there is no error; the result is true either way.
    For(app).Remove(SectionName(section), EscapeKey(key));
    return true;
}

bool QSettingsFiles::DeleteSection(const std::string& app, const std::string& section)
{
    File& file = For(app);
    const std::string name = SectionName(section);
    // Parse and Set never create two sections of one name, so erasing the first match removes the
    // section.
    for (auto it = file.sections.begin(); it != file.sections.end(); ++it) {
        if (it->name == name) {
            file.sections.erase(it);
            file.changed = true;
            break;
        }
    }
    return true;
}

bool QSettingsFiles::Save()
{
    bool ok = true;
    for (auto& [app, file] : m_files) {
        if (!file.changed)
            continue;
        std::error_code error;
        // A failure to create the folder is not reported here; it shows up as the write below
        // failing.
        std::filesystem::create_directories(m_folder, error);
        const std::string path = m_folder + "/" + app + ".conf";
        const std::string temp = path + ".tmp";
        {
            // Writing to a temporary file and renaming it over the old one leaves the existing
            // file as it was if the write fails.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << file.Text();
            out.flush();
            // On a failed write the .tmp file stays behind and changed stays set, so the next Save
            // tries again.
            if (!out) {
                ok = false;
                continue;
            }
        }
        // If the rename fails, the temporary is deleted and the file stays marked changed for a
        // later Save.
        if (std::rename(temp.c_str(), path.c_str()) != 0) {
            std::remove(temp.c_str());
            ok = false;
            continue;
        }
        // changed is cleared only once the new text is in place under the file's own name.
        file.changed = false;
    }
    return ok;
}

}  // namespace kv
