#pragma once

#include <string>

namespace kv {

// A font file as the system's font configuration finds it.
struct FontFile {
    std::string path;  // empty: none found
    int index = 0;     // the face within a collection
};

// The file of a family in the upright regular or bold style, or the
// configuration's substitute for it.
FontFile FindFontFile(const std::string& family, bool bold);

// A file of a font like the family that has a glyph for c, for text the
// family cannot show; empty when no installed font has one.
FontFile FindFontFileFor(const std::string& family, bool bold, char32_t c);

}  // namespace kv
