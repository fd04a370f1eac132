/*
 * Validates and lowercases MIME type names before handing clipboard data to a backend's DoPut,
 * DoHas and DoGet, so a backend only sees lowercase names that passed IsMimeType; MemoryClipboard
 * is a backend that keeps the formats in a map.
 */
#include "platform/clipboard.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kv {
namespace {

bool IsTokenChar(char c)
{
    // RFC 2045: any printable ASCII but space and the separators.
    const unsigned char u = static_cast<unsigned char>(c);
    // A zero byte would match strchr's terminator, but the range check rejects it first.
    return u > 0x20 && u < 0x7F && std::strchr("()<>@,;:\\\"/[]?=", c) == nullptr;
}

std::string Lower(std::string_view text)
{
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

bool IsMimeType(std::string_view text)
{
    const size_t slash = text.find('/');
    // "text/plain" passes; "/plain", "text/" and text without a slash fail, and a second slash
    // fails the subtype's token check.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size())
        return false;
    const std::string_view type = text.substr(0, slash), subtype = text.substr(slash + 1);
    return std::all_of(type.begin(), type.end(), IsTokenChar) &&
           std::all_of(subtype.begin(), subtype.end(), IsTokenChar);
}

bool Clipboard::Put(ClipboardFormats formats)
{
    if (formats.empty())
        return false;
    ClipboardFormats lower;
    // One bad name rejects the whole set before anything reaches the backend.
    for (auto& [mime, bytes] : formats) {
        if (!IsMimeType(mime))
            return false;
        // Two spellings of one type would leave which one wins to chance.
        if (!lower.emplace(Lower(mime), std::move(bytes)).second)
            return false;
    }
    return DoPut(lower);
}

bool Clipboard::Put(const std::string& mime, std::vector<uint8_t> bytes)
{
    ClipboardFormats formats;
    // The single format goes through the same validation as a set.
    formats.emplace(mime, std::move(bytes));
    return Put(std::move(formats));
}

bool Clipboard::Has(const std::string& mime) const
{
    return IsMimeType(mime) && DoHas(Lower(mime));
}

bool Clipboard::Get(const std::string& mime, std::vector<uint8_t>& bytes) const
{
    // Cleared first and again on failure, so a false result leaves bytes empty.
    bytes.clear();
    if (!IsMimeType(mime) || !DoGet(Lower(mime), bytes)) {
        bytes.clear();
        return false;
    }
    return true;
}

bool MemoryClipboard::DoPut(const ClipboardFormats& formats)
{
    // Each put replaces all formats held before.
    m_formats = formats;
    return true;
}

bool MemoryClipboard::DoGet(const std::string& mime, std::vector<uint8_t>& bytes) const
{
    const auto it = m_formats.find(mime);
    if (it == m_formats.end())
        return false;
    bytes = it->second;
    return true;
}

}  // namespace kv
