#pragma once

#include <string>
#include <string_view>

namespace kv {

// Song texts (track names, instrument names, text events) are bytes as the
// file holds them: files from other programs carry UTF-8 or a Windows code
// page, and nothing in a Standard MIDI File says which. Texts keep their
// bytes in the song, so a save writes back exactly what was read; only
// showing them needs a guess.

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Reads the character of UTF-8 text that starts at byte i into c and moves
// i past it; false, leaving i, when no well-formed character starts there.
bool NextUtf8(std::string_view text, size_t& i, char32_t& c);

// The text for display, always valid UTF-8: the bytes themselves when they
// are valid UTF-8, else read as Windows-1252 (its five unassigned bytes
// become the C1 controls of the same number, so every byte shows).
std::string DisplayText(std::string_view bytes);

}  // namespace kv
