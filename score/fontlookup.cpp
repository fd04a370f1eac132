/*
 * Finds installed font files through fontconfig. A pattern of family, regular or bold weight,
 * upright slant and scalability is built, and it can be narrowed to fonts that have one character.
 * Match then fills in the pattern, picks the closest installed font and returns its file path and
 * face index. Match owns the pattern it is given, and any failure gives an empty FontFile.
 */
#include "score/fontlookup.h"

#include <fontconfig/fontconfig.h>

namespace kv {

namespace {

FcPattern* StylePattern(const std::string& family, bool bold)
{
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    return p;
}

// The best match of a pattern; takes the pattern.
FontFile Match(FcPattern* p)
{
    FontFile found;
    // The pattern is destroyed on this early return too, so Match always frees what it was given.
    if (!FcInit()) {
        FcPatternDestroy(p);
        return found;
    }
    // Configuration and default substitution fill in the properties the pattern leaves unset
    // before matching.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    if (!match)
        return found;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        found.path = reinterpret_cast<const char*>(file);
        // The index stays 0 when the match names no face within the file.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            found.index = index;
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

FontFile FindFontFile(const std::string& family, bool bold)
{
    return Match(StylePattern(family, bold));
}

FontFile FindFontFileFor(const std::string& family, bool bold, char32_t c)
{
    FcPattern* p = StylePattern(family, bold);
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, FcChar32(c));
    FcPatternAddCharSet(p, FC_CHARSET, chars);
    FcCharSetDestroy(chars);
    return Match(p);
}

}  // namespace kv
