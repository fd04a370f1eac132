#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {

// Where a toolbar picture comes from.
enum class IconSource : uint8_t {
    kTheme,  // a freedesktop icon name: the user's icon theme, else the bundled file
    kDrawn,  // the program's own picture, bundled
    kMusic,  // glyphs of the bundled music font (and letters of the text font)
};

// The font a glyph layer is drawn in.
enum class GlyphFont : uint8_t {
    kMusic,       // the music font; its code points are SMuFL's
    kText,        // the interface's serif text font
    kTextItalic,  // the same, italic
};

// One run of glyphs of a music icon. Positions and sizes are in ems of the
// music font (one em is four staff spaces), y growing downwards from the
// baseline, which SMuFL puts through the middle of a notehead.
struct GlyphLayer {
    const char* text = nullptr;  // UTF-8; null: no layer
    GlyphFont font = GlyphFont::kMusic;
    float x = 0;
    float y = 0;
    float size = 1;
};

// One picture. Bundled files lie under the share folder's "icons/"; they are
// drawn in one colour (their alpha counts, not their colours), which the
// program tints with the palette's text colour so that they read on light
// and dark palettes alike. A theme's own icons are drawn as they are.
struct IconInfo {
    const char* name;  // as the command table and the toolbars name it
    IconSource source;
    const char* file;  // kTheme, kDrawn: the bundled file, relative to icons/
    GlyphLayer glyphs[2];
    uint32_t rgb;  // 0: the palette's text colour; else this colour (0xRRGGBB)
};

std::span<const IconInfo> IconTable();
const IconInfo* FindIcon(std::string_view name);

// The picture of a kind of song window (document/viewtypes.h), which its
// frames and its entry in the window list show; null for none.
const char* ViewTypeIcon(int viewType);

// The bundled file of an icon under a share folder; empty for music icons.
std::string IconFilePath(const std::string& shareFolder, const IconInfo& icon);

// The music font the music icons are drawn from, relative to the share folder;
// the score draws with the same font. scripts/setup.sh fetches it with its
// SMuFL metadata, whose engraving defaults give the score's line widths.
inline constexpr const char* kMusicFontFile = "fonts/bravura/bravura.otf";
inline constexpr const char* kMusicFontMetadata = "fonts/bravura/metadata.json";
// The em of the music font in the icons' fitting: stemmed notes fill an icon's
// height at about this many ems, and no glyph is drawn larger than
// kMusicIconMaxZoom times that, so that a whole note does not outgrow a
// quarter note.
inline constexpr float kMusicIconEms = 1.0f;
inline constexpr float kMusicIconMaxZoom = 2.0f;

}  // namespace kv
