/*
 * Reads engraving thicknesses and spacings from a font's metadata JSON without a full JSON parser.
 * It finds the engravingDefaults object by matching braces, then reads each listed number as
 * thousandths. Any key that is absent or unreadable keeps the Engraving default. ReadEngravingFile
 * caches the result for each path under a mutex, and Of scales a thousandths value by sp.
 */
#include "score/engraving.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

namespace kv {

namespace {

// The text of the object that follows "name": at the top level of the
// metadata, braces matched while skipping strings; empty when absent.
std::string_view ObjectNamed(std::string_view json, std::string_view name)
{
    const std::string key = "\"" + std::string(name) + "\"";
    // Takes the first occurrence of the quoted name, which must be followed only by blanks or a
    // colon before its opening brace. Otherwise the result is empty and every value keeps its
    // default.
    const size_t at = json.find(key);
    if (at == std::string_view::npos)
        return {};
    const size_t open = json.find('{', at + key.size());
    if (open == std::string_view::npos || json.find_first_not_of(" \t\r\n:", at + key.size()) != open)
        return {};
    int depth = 0;
    bool inString = false;
    for (size_t i = open; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return json.substr(open, i - open + 1);
        }
    }
    return {};
}

// A number value of key in an object's text, in thousandths.
void ReadThousandths(std::string_view object, std::string_view name, int32_t& value)
{
    const std::string key = "\"" + std::string(name) + "\"";
    const size_t at = object.find(key);
    if (at == std::string_view::npos)
        return;
    size_t i = object.find_first_not_of(" \t\r\n", at + key.size());
    if (i == std::string_view::npos || object[i] != ':')
        return;
    i = object.find_first_not_of(" \t\r\n", i + 1);
    if (i == std::string_view::npos)
        return;
    double number = 0;
    const auto [end, error] = std::from_chars(object.data() + i, object.data() + object.size(), number);
    // Values outside 0..100, NaN or infinite values, and text that is not a number all leave value
    // unchanged.
    if (error != std::errc() || !std::isfinite(number) || number < 0 || number > 100)
        return;
    // For example, 0.13 becomes 130.
    value = int32_t(std::lround(number * 1000));
}

}  // namespace

int32_t Engraving::Of(int32_t thousandths, int32_t sp)
{
    // Rounds half up and never gives less than 1: sp 20 with 130 gives (2600 + 500) / 1000 = 3.
    return std::max<int32_t>(int32_t((int64_t(sp) * thousandths + 500) / 1000), 1);
}

Engraving ReadEngravingDefaults(std::string_view metadataJson)
{
    Engraving e;
    const std::string_view d = ObjectNamed(metadataJson, "engravingDefaults");
    ReadThousandths(d, "staffLineThickness", e.staffLine);
    ReadThousandths(d, "stemThickness", e.stem);
    ReadThousandths(d, "beamThickness", e.beam);
    ReadThousandths(d, "beamSpacing", e.beamSpacing);
    ReadThousandths(d, "legerLineThickness", e.ledger);
    ReadThousandths(d, "legerLineExtension", e.ledgerExtension);
    ReadThousandths(d, "thinBarlineThickness", e.thinBarline);
    ReadThousandths(d, "thickBarlineThickness", e.thickBarline);
    ReadThousandths(d, "barlineSeparation", e.barlineSeparation);
    ReadThousandths(d, "bracketThickness", e.bracket);
    return e;
}

Engraving ReadEngravingFile(const std::string& path)
{
    static std::mutex lock;
    static std::map<std::string, Engraving> read;
    const std::lock_guard<std::mutex> hold(lock);
    // Each path is read once per run. A file that cannot be opened reads as empty text, so its
    // defaults are cached like any other result.
    if (const auto it = read.find(path); it != read.end())
        return it->second;
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return read[path] = ReadEngravingDefaults(text);
}

}  // namespace kv
