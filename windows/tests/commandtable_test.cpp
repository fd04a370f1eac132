#include "windows/commandtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "transport/transportcommands.h"

namespace kv {
namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A key bound to two actions of one window is ambiguous, and Qt then runs
// neither: every key of the main window reaches one command.
TEST(CommandTable, NoTwoCommandsOfTheMainWindowShareAKey)
{
    std::map<std::string, int32_t> owner;
    for (const CommandInfo& c : CommandTable()) {
        if (c.key == nullptr)
            continue;
        const auto [it, fresh] = owner.emplace(Lower(c.key), c.id);
        EXPECT_TRUE(fresh) << c.key << " is carried by " << it->second << " and " << c.id;
    }
    EXPECT_TRUE(owner.count("space"));
}

// A key shown in a menu text must be one a command of the window carries,
// or the menu promises a key that does nothing.
TEST(CommandTable, EveryShownKeyIsCarried)
{
    std::set<std::string> carried;
    for (const CommandInfo& c : CommandTable())
        if (c.key)
            carried.insert(Lower(c.key));
    for (const CommandInfo& c : CommandTable()) {
        const std::string shown = CommandShownKey(c);
        if (!shown.empty()) {
            EXPECT_TRUE(carried.count(Lower(shown))) << c.id << " shows " << shown;
        }
    }
}

// Ids and object names name one command each: the actions are found by name
// and the routing by id.
TEST(CommandTable, IdsAndNamesAreUnique)
{
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (const CommandInfo& c : CommandTable()) {
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        ASSERT_NE(c.name, nullptr) << c.id;
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        ASSERT_NE(c.prompt, nullptr) << c.id;
        EXPECT_EQ(c.menu == nullptr, c.text == nullptr) << c.id;
    }
}

// Rows as the menus and kvtool show them.
TEST(CommandTable, MenuPathsAndKeys)
{
    const struct {
        int32_t id;
        const char* path;
        const char* key;
    } cases[] = {
        {kCmdFileNew, "File/&New", "Ctrl+N"},
        {kCmdFileSaveAs, "File/Save &As...", ""},
        {kCmdPlay, "Transport/&Play", "Space"},
        {kCmdRewind, "Transport/Rewin&d", "F6"},
        {kCmdPlayStop, "", "Space"},
        {kCmdAlwaysSavePositions, "Window/Always save window positions when exiting", ""},
        {kCmdTrackSelect, "Track/&Select...", "F2"},
        {kCmdTrackQuantize, "Track/&Quantize...", ""},
        {kCmdAbout, "Help/&About Kelvane Professional...", ""},
    };
    for (const auto& c : cases) {
        const CommandInfo* info = FindCommand(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_EQ(CommandMenuPath(*info), c.path) << c.id;
        EXPECT_EQ(CommandShownKey(*info), c.key) << c.id;
    }
    EXPECT_EQ(FindCommand(1), nullptr);
}

// Within one menu a mnemonic letter opens one item: the Track menu's
// nineteen items each have their own.
TEST(CommandTable, TrackMenuMnemonicsAreDistinct)
{
    std::map<char, int32_t> owner;
    int items = 0;
    for (const CommandInfo& c : CommandTable()) {
        if (!c.menu || std::string(c.menu) != "T&rack")
            continue;
        ++items;
        const std::string text = c.text;
        const size_t amp = text.find('&');
        ASSERT_NE(amp, std::string::npos) << text;
        const char letter = char(std::tolower(static_cast<unsigned char>(text[amp + 1])));
        const auto [it, fresh] = owner.emplace(letter, c.id);
        EXPECT_TRUE(fresh) << text << " shares " << letter << " with " << it->second;
    }
    EXPECT_EQ(items, 19);
}

// The menus come in the menu bar's order, each menu's items together.
TEST(CommandTable, MenusInOrder)
{
    std::vector<std::string> menus;
    for (const CommandInfo& c : CommandTable()) {
        if (!c.menu)
            continue;
        if (menus.empty() || menus.back() != c.menu) {
            EXPECT_EQ(std::count(menus.begin(), menus.end(), c.menu), 0) << c.menu << " is split";
            menus.push_back(c.menu);
        }
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "E&vent", "&Notes", "T&rack", "&Song",
                                               "&Options", "&Transport", "&Window", "&Help"}));
}

}  // namespace
}  // namespace kv
