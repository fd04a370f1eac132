#include "windows/helptopics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "document/viewtypes.h"
#include "transport/transportcommands.h"
#include "windows/commandtable.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = KV_SOURCE_DIR;
const fs::path kHelp = kSource / "share" / "help";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The manual's pages, read once: file name -> HTML.
const std::map<std::string, std::string>& Pages()
{
    static const std::map<std::string, std::string> pages = [] {
        std::map<std::string, std::string> read;
        for (const auto& entry : fs::directory_iterator(kHelp))
            if (entry.path().extension() == ".html")
                read[entry.path().filename().string()] = ReadFile(entry.path());
        return read;
    }();
    return pages;
}

// The anchors a page defines: <a name="...">, which the help window scrolls to.
std::set<std::string> Anchors(const std::string& html)
{
    std::set<std::string> names;
    static const std::regex name("<a name=\"([^\"]+)\"");
    for (std::sregex_iterator it(html.begin(), html.end(), name), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

// Whether the manual has the address: the page, and the anchor on it.
::testing::AssertionResult Resolves(const std::string& address)
{
    const std::string page(AddressPage(address));
    const auto it = Pages().find(page);
    if (it == Pages().end())
        return ::testing::AssertionFailure() << "no page " << page;
    const std::string anchor(AddressAnchor(address));
    if (!anchor.empty() && !Anchors(it->second).count(anchor))
        return ::testing::AssertionFailure() << page << " has no anchor " << anchor;
    return ::testing::AssertionSuccess();
}

// Every topic is a page of the manual whose title the contents show, and
// every page of the manual is a topic, so none is out of reach.
TEST(HelpTopics, TopicsAndPagesAreTheSame)
{
    std::set<std::string> topicPages;
    std::set<int32_t> ids;
    for (const HelpTopicInfo& t : HelpTopics()) {
        SCOPED_TRACE(t.page);
        EXPECT_TRUE(ids.insert(t.topic).second) << t.topic;
        EXPECT_TRUE(topicPages.insert(t.page).second);
        ASSERT_TRUE(Pages().count(t.page));
        EXPECT_NE(Pages().at(t.page).find("<title>" + std::string(t.title) + "</title>"), std::string::npos);
        EXPECT_EQ(FindHelpTopic(t.topic), &t);
        EXPECT_EQ(FindHelpPage(t.page), &t);
    }
    for (const auto& [page, html] : Pages())
        EXPECT_TRUE(topicPages.count(page)) << page << " is no topic";
    EXPECT_EQ(HelpTopics().front().topic, kTopicContents);
}

// The contents page leads to every page.
TEST(HelpTopics, ContentsLinkEveryPage)
{
    const std::string& contents = Pages().at("contents.html");
    for (const HelpTopicInfo& t : HelpTopics()) {
        if (t.topic != kTopicContents) {
            EXPECT_NE(contents.find("href=\"" + std::string(t.page) + "\""), std::string::npos) << t.page;
        }
    }
}

// No link of the manual leads nowhere: its page exists and so does the
// anchor it names.
TEST(HelpTopics, EveryLinkResolves)
{
    static const std::regex href("href=\"([^\"]+)\"");
    for (const auto& [page, html] : Pages()) {
        for (std::sregex_iterator it(html.begin(), html.end(), href), end; it != end; ++it) {
            const std::string target = (*it)[1];
            if (target == "style.css")
                continue;
            EXPECT_EQ(target.find(':'), std::string::npos) << page << " links outside: " << target;
            EXPECT_TRUE(Resolves(target.front() == '#' ? page + target : target)) << "in " << page;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(kHelp / "style.css"));
}

// Every command of the table is explained, at an anchor named after its
// action, which context help and F1 open.
TEST(HelpTopics, EveryCommandHasATopicAndAnAnchor)
{
    for (const CommandInfo& c : CommandTable()) {
        SCOPED_TRACE(c.name);
        const int32_t topic = CommandTopic(c.id);
        ASSERT_NE(topic, kTopicNone) << "command " << c.id << " has no help topic";
        EXPECT_TRUE(Resolves(TopicAddress(topic, c.name)));
    }
    EXPECT_EQ(CommandTopic(-1), kTopicNone);
}

// Every kind of song window has a topic, and the song windows page says
// what each kind is.
TEST(HelpTopics, EveryWindowKindHasATopic)
{
    for (int type = kTrkList; type <= kLastViewType; ++type) {
        SCOPED_TRACE(type);
        const int32_t topic = ViewTypeTopic(type);
        ASSERT_NE(topic, kTopicNone);
        EXPECT_TRUE(Resolves(TopicAddress(topic)));
        EXPECT_TRUE(Resolves(TopicAddress(kTopicSongWindows, ViewClassName(type))));
    }
    EXPECT_EQ(ViewTypeTopic(kNoView), kTopicNone);
}

// Every dialog class of the program has a topic: a new dialog fails here
// until the manual explains it.
TEST(HelpTopics, EveryDialogClassHasATopic)
{
    static const std::regex dialogClass(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+QDialog\b)");
    int found = 0;
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        // Hidden folders, build trees and tests hold no dialog of the program.
        if (it->is_directory() && (name.starts_with(".") || name == "tests" || name.starts_with("build") ||
                                   fs::exists(path / "CMakeCache.txt"))) {
            it.disable_recursion_pending();
            continue;
        }
        if (path.extension() != ".h")
            continue;
        const std::string text = ReadFile(path);
        for (std::sregex_iterator m(text.begin(), text.end(), dialogClass), end; m != end; ++m) {
            ++found;
            const std::string className = "kv::" + (*m)[1].str();
            EXPECT_NE(DialogTopicOf("", className), kTopicNone) << className << " in " << path;
        }
    }
    EXPECT_GE(found, 3);
    for (const DialogHelpInfo& d : HelpDialogs()) {
        EXPECT_EQ(DialogTopic(d.dialog), d.topic);
        EXPECT_TRUE(Resolves(TopicAddress(d.topic))) << d.name;
    }
}

TEST(HelpTopics, DialogsAreKnownByObjectNameThenClassName)
{
    const struct {
        const char* objectName;
        const char* className;
        int32_t topic;
    } cases[] = {
        {"", "kv::PreferencesSheet", kTopicPreferences},
        {"openDialog", "QFileDialog", kTopicFileMenu},
        {"TipOfTheDay", "kv::TipDialog", kTopicTipOfTheDay},
        {"AboutBox", "QDialog", kTopicAbout},
        // A message box is no dialog of the table.
        {"", "QMessageBox", kTopicNone},
        {"", "", kTopicNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogTopicOf(c.objectName, c.className), c.topic) << c.objectName << c.className;
}

// Context help of the controls leads to places the manual has.
TEST(HelpTopics, ControlHelpLeadsIntoTheManual)
{
    std::set<std::string> keys;
    for (const ControlHelpInfo& c : ControlHelp()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(keys.insert(std::string(c.scope) + "/" + c.name).second);
        EXPECT_TRUE(Resolves(TopicAddress(c.topic, c.anchor ? c.anchor : "")));
        EXPECT_EQ(FindControlHelp(c.scope, c.name), &c);
        EXPECT_GT(std::string(c.text).size(), 10u);
    }
    EXPECT_EQ(FindControlHelp("CMainFrame", "noSuchControl"), nullptr);
    EXPECT_EQ(FindControlHelp("kv::PreferencesSheet", "fromField"), nullptr);
}

// The keys page lists every key a command of the main window carries.
TEST(HelpTopics, KeysPageListsEveryKey)
{
    const std::string& keys = Pages().at("keys.html");
    for (const CommandInfo& c : CommandTable()) {
        if (c.key) {
            EXPECT_NE(keys.find("<kbd>" + std::string(c.key) + "</kbd>"), std::string::npos) << c.key;
        }
    }
}

TEST(HelpTopics, Addresses)
{
    EXPECT_EQ(TopicAddress(kTopicFileMenu), "filemenu.html");
    EXPECT_EQ(TopicAddress(kTopicFileMenu, "actionSave"), "filemenu.html#actionSave");
    EXPECT_EQ(TopicAddress(12345, "x"), "");
    const struct {
        const char* address;
        const char* page;
        const char* anchor;
    } cases[] = {
        {"filemenu.html#actionSave", "filemenu.html", "actionSave"},
        {"filemenu.html", "filemenu.html", ""},
        {"#top", "", "top"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddressPage(c.address), c.page) << c.address;
        EXPECT_EQ(AddressAnchor(c.address), c.anchor) << c.address;
    }
}

// Context help shows the command's name and key, what it does and where to
// read more; text is never taken for markup.
TEST(HelpTopics, WhatsThisTexts)
{
    const CommandInfo* play = FindCommand(kCmdPlay);
    ASSERT_NE(play, nullptr);
    const std::string text = CommandWhatsThis(*play);
    EXPECT_NE(text.find("<b>Play</b> (Space)"), std::string::npos) << text;
    EXPECT_NE(text.find(play->prompt), std::string::npos);
    EXPECT_NE(text.find("href=\"transportmenu.html#actionPlay\""), std::string::npos);

    const ControlHelpInfo marked{"CMainFrame", "x", kTopicToolbars, "tempo", "Tempo: <b>loud</b> & clear"};
    const std::string control = ControlWhatsThis(marked);
    EXPECT_NE(control.find("<b>Tempo</b>"), std::string::npos) << control;
    EXPECT_NE(control.find("&lt;b&gt;loud&lt;/b&gt; &amp; clear"), std::string::npos) << control;
    EXPECT_NE(control.find("href=\"toolbars.html#tempo\""), std::string::npos);

    EXPECT_NE(DialogWhatsThis(kTopicPreferences).find("preferences.html"), std::string::npos);
    EXPECT_EQ(DialogWhatsThis(kTopicNone), "");
}

}  // namespace
}  // namespace kv
