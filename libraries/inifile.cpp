/*
 * Reads, queries, edits and writes INI text. Parse walks the text line by line, skipping blank
 * lines and lines opening with ';' or '#'. A '[name]' line starts or reopens a section, and
 * name=value lines add pairs to the current one. Sections and keys are kept in first-seen order,
 * each with a lowercased index entry pointing at its position, so lookups ignore case while Text
 * writes names back as first spelt. Parsed names and values pass through ToUtf8, and section names
 * and values are cut to kMaxValue bytes; Save writes a '.tmp' file and renames it over the target.
 */
#include "libraries/inifile.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "strings/scantext.h"

namespace kv {

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    // The unsigned char cast keeps bytes above 0x7F from reaching tolower as negative values.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    if (c < 0x80)
        return 1;
    // Lead bytes C2..DF, E0..EF and F0..F4 start 2-, 3- and 4-byte sequences; C0, C1, F5..FF and
    // stray continuation bytes 80..BF give 0.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    else
        return 0;
    // A sequence cut off by the end of the text gives 0.
    if (i + n > s.size())
        return 0;
    // Each following byte must have the form 10xxxxxx: C3 A9 gives 2, while C3 41 gives 0.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Different lengths can never match, so they are rejected before any byte is compared.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        // A NUL would end a name early in the compiled file (and a name of
        // NULs alone would read as the end of all sets).
        if (bytes[i] == '\0') {
            ++i;
            continue;
        }
        // Valid UTF-8 is copied unchanged; any other byte is read as a Latin-1 code point and
        // encoded in two bytes.
        const size_t n = Utf8Length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            // Only bytes 0x80 and above reach here, so the lead byte is C2 or C3: 0xE9 becomes C3
            // A9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
            ++i;
        }
    }
    return out;
}

std::string TruncateUtf8(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // Steps back while the byte at the cut is a continuation byte, so no sequence is split: 'a' C3
    // A9 with maxBytes 2 finds A9 at index 2 and keeps only 'a'. text[end] exists because the text
    // is longer than maxBytes.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

bool IniFile::Load(const std::filesystem::path& path)
{
    // Cleared before opening, so a file that cannot be opened leaves the object empty.
    m_sections.clear();
    m_sectionIndex.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Parse(text);
    return true;
}

void IniFile::Parse(std::string_view text)
{
    m_sections.clear();
    m_sectionIndex.clear();
    Section* current = nullptr;
    size_t start = 0;
    // The <= lets a last line without a newline be read; after a final newline, one empty line is
    // seen and skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos) {
                current = nullptr;  // a broken header: its keys belong nowhere
                continue;
            }
            // The name is what lies between '[' and the first ']'; anything after ']' is ignored.
            // Unlike keys, section names are truncated.
            const std::string name = TruncateUtf8(ToUtf8(TrimBlanks(line.substr(1, close - 1))), kMaxValue);
            // A repeated header reopens the existing section, so the keys of both headers merge.
            current = FindSection(name);
            if (current == nullptr)
                current = &AddSection(name);
            continue;
        }
        const size_t eq = line.find('=');
        // Keys before any section, after a broken header, or on lines without '=' are dropped.
        if (current == nullptr || eq == std::string_view::npos)
            continue;
        const std::string key = ToUtf8(TrimBlanks(line.substr(0, eq)));
        if (key.empty())
            continue;
        // The line is split at the first '=', so a value may contain more of them. The first
        // spelling of a key wins: a later duplicate in any case is skipped rather than overwriting
        // it.
        if (current->index.try_emplace(Lower(key), current->keys.size()).second)
            current->keys.emplace_back(key, TruncateUtf8(ToUtf8(TrimBlanks(line.substr(eq + 1))), kMaxValue));
    }
}

IniFile::Section* IniFile::FindSection(std::string_view name)
{
    const auto it = m_sectionIndex.find(Lower(name));
    return it != m_sectionIndex.end() ? &m_sections[it->second] : nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const
{
    const auto it = m_sectionIndex.find(Lower(name));
    return it != m_sectionIndex.end() ? &m_sections[it->second] : nullptr;
}

IniFile::Section& IniFile::AddSection(std::string_view name)
{
    // No check for an existing name is made here; both callers look the name up first. The index
    // records the position the new section is about to take.
    m_sectionIndex.emplace(Lower(name), m_sections.size());
    m_sections.push_back({std::string(name), {}, {}});
    return m_sections.back();
}

bool IniFile::HasSection(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

const std::string* IniFile::Find(std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    if (s == nullptr)
        return nullptr;
    const auto it = s->index.find(Lower(key));
    return it != s->index.end() ? &s->keys[it->second].second : nullptr;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def) const
{
    const std::string* v = Find(section, key);
    return v != nullptr ? *v : std::string(def);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const
{
    const std::string* v = Find(section, key);
    if (v == nullptr)
        return def;
    int value = 0;
    const char* first = v->data();
    const char* last = v->data() + v->size();
    // from_chars accepts no '+', so one is skipped here: "+42" gives 42, while "42x", an empty
    // value or a number beyond int gives def.
    if (first != last && *first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return def;
    return value;
}

std::vector<std::pair<std::string, std::string>> IniFile::Keys(std::string_view section) const
{
    const Section* s = FindSection(section);
    // Returns a copy of the pairs in file order.
    return s != nullptr ? s->keys : std::vector<std::pair<std::string, std::string>>{};
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value)
{
    Section* s = FindSection(section);
    if (s == nullptr)
        s = &AddSection(section);
    // An existing key in any case keeps its spelling and position and only gets the new value; a
    // new key is appended. Set neither converts nor truncates.
    const auto [it, added] = s->index.try_emplace(Lower(key), s->keys.size());
    if (!added) {
        s->keys[it->second].second = std::string(value);
        return;
    }
    s->keys.emplace_back(std::string(key), std::string(value));
}

std::string IniFile::Text() const
{
    std::string out;
    for (const Section& s : m_sections) {
        // Sections are separated by a blank line and every line ends with a newline; with no
        // sections the text is empty.
        if (!out.empty())
            out += '\n';
        out += '[' + s.name + "]\n";
        for (const auto& kv : s.keys)
            out += kv.first + '=' + kv.second + '\n';
    }
    return out;
}

bool IniFile::Save(const std::filesystem::path& path) const
{
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        const std::string text = Text();
        out.write(text.data(), std::streamsize(text.size()));
        // Checking the stream after the flush catches a failed write.
        out.flush();
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // When the rename fails, the temporary file is removed.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace kv
