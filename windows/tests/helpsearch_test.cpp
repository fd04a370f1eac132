/*
 * Tests ReadHelpPage, which turns a help page's HTML into its title and lowercased shown text;
 * QueryWords, which splits a query into lowercased words; and FindHelpPages, which returns indices
 * into the given pages, best match first. Searching works on HelpPageText values, so pages are
 * always read with ReadHelpPage before they are ranked. The last test checks the ranking against
 * the manual's real pages.
 */
#include "windows/helpsearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "windows/helptopics.h"

namespace kv {
namespace {

// The title falls back to the page name when there is none. Named and numeric entities are
// decoded, with &#0; becoming U+FFFD. Tags such as br and /p separate words, while a comment does
// not ("Text" and "here" join). Style and script bodies are dropped, and tag names are matched in
// any case.
TEST(HelpSearch, ReadsTheShownTextOfAPage)
{
    const struct {
        const char* html;
        const char* title;
        const char* text;
    } cases[] = {
        {"<html><head><title>File Menu</title></head><body><p>Open a <b>Song</b></p></body></html>",
         "File Menu", "open a song"},
        {"<p>Tom &amp; Jerry &lt;3 &quot;x&quot;&nbsp;y</p>", "page.html", "tom & jerry <3 \"x\" y"},
        {"caf&#233; &#x263A; &#0;", "page.html", "caf\u00E9 \u263A \uFFFD"},
        // What is no entity stays as it stands.
        {"a &foo; b &amp c &#xZZ;", "page.html", "a &foo; b &amp c &#xzz;"},
        {"<style>p { x }</style><script>var a;</script>Text<!-- note -->here", "page.html", "texthere"},
        {"line<br>break</p><p>para  \n\t spaced", "page.html", "line break para spaced"},
        {"<TITLE>Upper</TITLE><P>Case</P>", "Upper", "case"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        // The page name passed in comes back unchanged in page.
        const HelpPageText page = ReadHelpPage("page.html", c.html);
        EXPECT_EQ(page.page, "page.html");
        EXPECT_EQ(page.title, c.title);
        EXPECT_EQ(page.text, c.text);
    }
}

// Broken markup ends the text where it breaks; nothing is read past the end.
TEST(HelpSearch, BrokenMarkupEndsTheText)
{
    // An unclosed tag, comment, title or script drops everything from its start, and trailing
    // space is trimmed. A numeric entity that is empty or too large stays as literal text. A
    // trailing "<" is dropped but a trailing "&" is kept.
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"before <p never closed", "before"},
        {"before <!-- never closed", "before"},
        {"<title>never closed", ""},
        {"<script>never closed", ""},
        {"&#99999999999;", "&#99999999999;"},
        {"&#;&#x;", "&#;&#x;"},
        {"ends with <", "ends with"},
        {"ends with &", "ends with &"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(ReadHelpPage("p", c.html).text, c.text);
    }
}

TEST(HelpSearch, QueryWords)
{
    // Punctuation separates words and is dropped, digits stay inside words, and a query of only
    // punctuation has no words.
    EXPECT_EQ(QueryWords("  Play, STOP!  f1 "), (std::vector<std::string>{"play", "stop", "f1"}));
    EXPECT_TRUE(QueryWords(" -- ? ").empty());
}

std::vector<HelpPageText> SmallManual()
{
    // c holds "play" twice, a and b once each. Each title is a different word, so title weighting
    // can be checked.
    return {ReadHelpPage("a.html", "<title>Transport</title>Play and stop the song."),
            ReadHelpPage("b.html", "<title>Synchronisation</title>Play to an outside clock."),
            ReadHelpPage("c.html", "<title>Files</title>Open and save songs; play them later. Play!")};
}

TEST(HelpSearch, FindsPagesHoldingEveryWordBestFirst)
{
    const std::vector<HelpPageText> pages = SmallManual();
    const struct {
        const char* query;
        std::vector<size_t> found;
    } cases[] = {
        // Two hits in c, one in a and b; equal scores keep the pages' order.
        {"play", {2, 0, 1}},
        {"PLAY song", {2, 0}},
        // Words are found where words start: "synch" finds the title word.
        {"synch", {1}},
        {"chron", {}},
        // A title word counts ten times.
        {"transport play", {0}},
        {"files", {2}},
        {"play nothing", {}},
        {"", {}},
        {"...", {}},
    };
    // A page must hold every query word as the start of a word. "PLAY song" matches "songs" in c,
    // and c ranks ahead of a, so c's extra "play" outweighs the match in a.
    for (const auto& c : cases)
        EXPECT_EQ(FindHelpPages(pages, c.query), c.found) << c.query;
}

// The shipped manual answers the questions a user asks first.
TEST(HelpSearch, FindsInTheManual)
{
    std::vector<HelpPageText> pages;
    for (const HelpTopicInfo& t : HelpTopics()) {
        // Pages are read in HelpTopics order, so the indices returned below point into that order.
        std::ifstream in(std::filesystem::path(KV_SOURCE_DIR) / "share" / "help" / t.page, std::ios::binary);
        std::ostringstream html;
        html << in.rdbuf();
        pages.push_back(ReadHelpPage(t.page, html.str()));
    }
    const struct {
        const char* query;
        const char* first;
    } cases[] = {
        {"transport", "transportmenu.html"},
        {"automatic save", "autosave.html"},
        {"kvtool", "kvtool.html"},
        {"patch sets", "patchnames.html"},
    };
    for (const auto& c : cases) {
        const std::vector<size_t> found = FindHelpPages(pages, c.query);
        // An assertion rather than an expectation, because found.front() below needs a non-empty
        // result.
        ASSERT_FALSE(found.empty()) << c.query;
        EXPECT_EQ(pages[found.front()].page, c.first) << c.query;
    }
    EXPECT_TRUE(FindHelpPages(pages, "xylophonist").empty());
}

}  // namespace
}  // namespace kv
