/*
 * Reads kvtool's command-line options and turns their values into numbers, tick lengths, track
 * lists and range ends. ReadOptions sorts the arguments into flags and name-value pairs; the other
 * helpers parse those values, each giving an empty result or false for text it does not take.
 */
#include "tools/kvtool/trackargs.h"

#include "controls/spinlogic.h"
#include "song/tracktable.h"

namespace kv::tool {

bool ReadOptions(int argc, char** argv, int first, const std::set<std::string>& flagNames, Options& out,
                 std::string& error)
{
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
        const std::string name = arg.substr(2);
        // A repeated flag is accepted, since the set keeps one copy, but a repeated value is an
        // error.
        if (flagNames.count(name)) {
            out.flags.insert(name);
            continue;
        }
        if (i + 1 >= argc) {
            error = "--" + name + " needs a value";
            return false;
        }
        if (!out.values.emplace(name, argv[++i]).second) {
            error = "--" + name + " given twice";
            return false;
        }
    }
    return true;
}

std::optional<int64_t> Number(std::string_view text)
{
    // ParseSpinNumber's 32-bit result is widened, so callers compare against 64-bit bounds without
    // overflow.
    if (const std::optional<int32_t> n = ParseSpinNumber(text))
        return *n;
    return std::nullopt;
}

std::optional<int64_t> Ticks(std::string_view text, int32_t timebase, bool negative)
{
    bool minus = false;
    if (negative && !text.empty() && text[0] == '-' && text.size() > 1 && text[1] == '/') {
        minus = true;
        text.remove_prefix(1);
    }
    // "/n" is a note value of n per whole note: timebase 96 and "/8" give 96*4/8 = 48 ticks.
    // Division truncates, so "/7" gives 54.
    if (!text.empty() && text[0] == '/') {
        const std::optional<int64_t> n = Number(text.substr(1));
        if (!n || *n <= 0)
            return std::nullopt;
        const int64_t ticks = int64_t(timebase) * 4 / *n;
        return minus ? -ticks : ticks;
    }
    const std::optional<int64_t> n = Number(text);
    if (!n || (!negative && *n < 0))
        return std::nullopt;
    return n;
}

bool InField(const NumberField& f, std::optional<int64_t> v)
{
    return v && *v >= f.min && *v <= f.max;
}

bool ParseTrackList(std::string_view text, std::vector<int>& tracks)
{
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // The dash is searched from index 1, so a leading minus stays part of the first number and
        // is then rejected as below zero.
        const size_t dash = item.find('-', 1);
        const std::optional<int64_t> a = Number(item.substr(0, dash));
        const std::optional<int64_t> b = dash == std::string_view::npos ? a : Number(item.substr(dash + 1));
        // On failure, tracks may already hold items parsed before the bad one.
        if (!a || !b || *a < 0 || *b < *a || *b >= kMaxTracks)
            return false;
        for (int64_t t = *a; t <= *b; ++t)
            tracks.push_back(int(t));
    }
    return !tracks.empty();
}

bool SplitRange(std::string_view text, std::string_view separator, std::string& low, std::string& high)
{
    // The search starts at 1 for the same reason: "-3-5" with "-" splits into "-3" and "5".
    const size_t at = text.find(separator, 1);
    if (at == std::string_view::npos)
        return false;
    low = std::string(text.substr(0, at));
    high = std::string(text.substr(at + separator.size()));
    return true;
}

}  // namespace kv::tool
