#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "trackops/formfield.h"

namespace kv::tool {

// The options of kvtool track's operations: the command line after the
// operation's files, as options with a value and flags.
struct Options {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    bool Has(const std::string& name) const { return values.count(name) > 0; }
    const std::string& Get(const std::string& name) const { return values.at(name); }
};

// Reads argv[first..]: "--name value", or "--name" for a flag of flagNames.
// False with the reason when an argument is no option, lacks its value or
// comes twice.
bool ReadOptions(int argc, char** argv, int first, const std::set<std::string>& flagNames, Options& out,
                 std::string& error);

// A whole number as a spin field reads it.
std::optional<int64_t> Number(std::string_view text);

// Ticks, or "/N" for a note length (4 x timebase / N), with an optional
// minus first when negative is allowed.
std::optional<int64_t> Ticks(std::string_view text, int32_t timebase, bool negative);

// A value for a field: read, then refused outside the field's range.
bool InField(const NumberField& f, std::optional<int64_t> v);

// Parses LIST: "1,3-5".
bool ParseTrackList(std::string_view text, std::vector<int>& tracks);

// "A..B" (or "A:B") as two texts; false when there is no separator.
bool SplitRange(std::string_view text, std::string_view separator, std::string& low, std::string& high);

}  // namespace kv::tool
