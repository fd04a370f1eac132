#pragma once

#include <span>
#include <string>

#include "strings/formattext.h"

namespace kv {

struct StringEntry {
    int number;
    const char* text;
};

// The text shown when a number is not in the table.
inline constexpr const char* kMissingString = "Error loading from String Table!";

// The whole table, sorted by number.
std::span<const StringEntry> StringTable();

// The text of a numbered string, or nullptr when the table has no such number.
const char* LoadString(int number);

// LoadString then FormatText; a missing number gives kMissingString.
FormattedText FormatString(int number, std::span<const MsgArg> args = {});

// Whether a numbered message reports a failure: something could not be done,
// or a file, the clipboard or the program's own data is broken or unusable.
// Notices, refusals in the current state, warnings about a song's content
// and questions are not failures.
bool IsErrorMessage(int number);

}  // namespace kv
