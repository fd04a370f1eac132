#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Hexadecimal text as the system exclusive dialog and the librarian read
// it: blanks, tabs, CR and LF are skipped; ";" starts a comment that runs to
// the end of the line or of the text; a byte is one hex digit or two
// adjacent ones, either case.
struct HexText {
    std::vector<uint8_t> bytes;
    // Any other character: the reading stops there. bytes holds what was
    // read before it, so a caller can tell "nothing typed" from "an illegal
    // character" and keep the text for the user to mend.
    bool illegal = false;
    size_t illegalAt = 0;
};

// Reads at most max bytes; the rest of the text is not looked at.
HexText ReadHexText(std::string_view text, size_t max);

// "%02X " per byte, a line break after every perLine bytes (0: one line);
// no blank at the end of a line.
std::string WriteHexText(const uint8_t* bytes, size_t count, size_t perLine);

}  // namespace kv
