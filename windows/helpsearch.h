#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// One page of the manual as the search reads it.
struct HelpPageText {
    std::string page;   // its file name
    std::string title;  // the text of its <title>, else the file name
    std::string text;   // the words it shows, lower-cased, without markup
};

// The page's shown text: tags dropped (and whatever <script>, <style> and
// <title> hold), entities decoded, runs of white space made one blank,
// letters lower-cased. Markup that never closes ends the text where it
// starts, so any input gives some text and the reading stops.
HelpPageText ReadHelpPage(std::string page, std::string_view html);

// The words of what the user typed: runs of letters and digits, lower-cased.
std::vector<std::string> QueryWords(std::string_view query);

// The pages that hold every word of the query, each word found where a word
// of the page starts ("synch" finds "synchronisation"): best first, by how
// often the words occur, a word in the title counting ten times. Indexes into
// pages; none for a query without words.
std::vector<size_t> FindHelpPages(std::span<const HelpPageText> pages, std::string_view query);

}  // namespace kv
