#include "windows/icons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "document/viewtypes.h"
#include "windows/commandtable.h"
#include "windows/windowcommands.h"

namespace kv {
namespace {

const std::string kShare = std::string(KV_SOURCE_DIR) + "/share";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The code points of a UTF-8 text; a malformed sequence gives 0xFFFD.
std::vector<char32_t> CodePoints(const char* text)
{
    std::vector<char32_t> points;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const int extra = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
        char32_t c = extra == 0 ? *p : (*p & (0x3F >> extra));
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return {0xFFFD};
            c = (c << 6) | (*p & 0x3F);
        }
        points.push_back(c);
    }
    return points;
}

// Every command has a picture, in the icon table; no letter stand-in is
// left. A new row without one fails here.
TEST(Icons, EveryCommandHasAPictureInTheTable)
{
    for (const CommandInfo& c : CommandTable()) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.icon, nullptr);
        EXPECT_NE(FindIcon(c.icon), nullptr) << c.icon;
        EXPECT_NE(std::string(c.icon).rfind("glyph:", 0), 0u);
    }
}

// Commands of one menu show different pictures, so that none reads as its
// neighbour.
TEST(Icons, PicturesDifferWithinAMenu)
{
    std::set<std::pair<std::string, std::string>> seen;
    for (const CommandInfo& c : CommandTable()) {
        if (c.menu == nullptr || c.icon == nullptr)
            continue;
        EXPECT_TRUE(seen.insert({c.menu, c.icon}).second) << c.name << " repeats " << c.icon;
    }
}

// Each kind of song window has its picture, the one its Window menu item
// shows where it has one.
TEST(Icons, EveryWindowKindHasAPicture)
{
    for (int type = kTrkList; type <= kLastViewType; ++type) {
        ASSERT_NE(ViewTypeIcon(type), nullptr) << type;
        EXPECT_NE(FindIcon(ViewTypeIcon(type)), nullptr) << type;
        if (const CommandInfo* open = FindCommand(CommandOfViewType(type))) {
            EXPECT_STREQ(open->icon, ViewTypeIcon(type)) << type;
        }
    }
    EXPECT_EQ(ViewTypeIcon(kNoView), nullptr);
}

// Names are unique; the program's own pictures carry "kv-" and the theme's
// names never do, so a theme can never stand in for a program picture.
TEST(Icons, NamesAreUniqueAndSayWhereTheyComeFrom)
{
    std::set<std::string> names;
    for (const IconInfo& icon : IconTable()) {
        EXPECT_TRUE(names.insert(icon.name).second) << icon.name;
        const bool own = std::string(icon.name).rfind("kv-", 0) == 0;
        switch (icon.source) {
            case IconSource::kTheme:
                EXPECT_FALSE(own) << icon.name;
                break;
            case IconSource::kDrawn:
            case IconSource::kMusic:
                EXPECT_TRUE(own) << icon.name;
                break;
        }
    }
}

// Theme fallbacks and drawn pictures are bundled SVG files on the 16-pixel
// grid; music pictures have glyphs and no file.
TEST(Icons, BundledFilesExistOnTheSixteenPixelGrid)
{
    for (const IconInfo& icon : IconTable()) {
        SCOPED_TRACE(icon.name);
        if (icon.source == IconSource::kMusic) {
            EXPECT_EQ(icon.file, nullptr);
            EXPECT_TRUE(IconFilePath(kShare, icon).empty());
            continue;
        }
        ASSERT_NE(icon.file, nullptr);
        const std::string path = IconFilePath(kShare, icon);
        EXPECT_EQ(path, kShare + "/icons/" + icon.file);
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        const std::string svg = ReadFile(path);
        ASSERT_NE(svg.find("<svg"), std::string::npos);
        const std::string tag =
            svg.substr(svg.find("<svg"), svg.find('>', svg.find("<svg")) - svg.find("<svg"));
        const bool grid =
            tag.find("viewBox=\"0 0 16 16\"") != std::string::npos ||
            (tag.find("width=\"16") != std::string::npos && tag.find("height=\"16") != std::string::npos);
        EXPECT_TRUE(grid) << tag;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(kShare + "/" + kMusicFontFile));
}

// Glyphs of the music font are SMuFL's, in the private use area; text
// layers are letters of the text font. A slip of a code point shows as a
// missing glyph box, so each is checked.
TEST(Icons, MusicLayersUseSmuflCodePoints)
{
    for (const IconInfo& icon : IconTable()) {
        if (icon.source != IconSource::kMusic)
            continue;
        SCOPED_TRACE(icon.name);
        ASSERT_NE(icon.glyphs[0].text, nullptr);
        for (const GlyphLayer& layer : icon.glyphs) {
            if (layer.text == nullptr)
                continue;
            EXPECT_GT(layer.size, 0);
            for (const char32_t c : CodePoints(layer.text)) {
                const bool smufl = c >= 0xE000 && c <= 0xF8FF;
                EXPECT_EQ(smufl, layer.font == GlyphFont::kMusic) << std::hex << uint32_t(c);
            }
        }
    }
}

}  // namespace
}  // namespace kv
