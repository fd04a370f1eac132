/*
 * Turns help pages written in HTML into lower-cased plain text and ranks them against a typed
 * query. ReadHelpPage runs ShownText once per page, which drops tags, comments and script and
 * style bodies, decodes entities, collapses whitespace and reads the title element apart.
 * FindHelpPages splits the query with QueryWords and scores each prepared page by how many words
 * of its text and title start with each query word, so pages must go through ReadHelpPage before a
 * search.
 */
#include "windows/helpsearch.h"

#include <algorithm>
#include <cstdint>

namespace kv {
namespace {

bool IsWordChar(unsigned char c)
{
    // Bytes of UTF-8 sequences belong to words too: "Präferenz" stays one.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Encodes a code point as one to four UTF-8 bytes; 0xE9 falls in the second range and becomes 0xC3
// 0xA9. DecodeEntity keeps code at or below 0x10FFFF, so the last branch never gets more than 21
// bits.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The entity at html[at] ('&'): appends what it stands for and returns the
// length it takes; 0 when it is none this reader knows (the '&' then stands
// for itself).
size_t DecodeEntity(std::string_view html, size_t at, std::string& out)
{
    // The ';' must lie within ten bytes of the '&', so a name has at most nine characters; "&amp;"
    // at 0 has its ';' at 4 and takes 5 bytes.
    const size_t end = html.find(';', at);
    if (end == std::string_view::npos || end - at > 10)
        return 0;
    const std::string_view name = html.substr(at + 1, end - at - 1);
    static constexpr struct {
        std::string_view name;
        const char* text;
    } kNamed[] = {{"amp", "&"},         {"lt", "<"},        {"gt", ">"},         {"quot", "\""},
                  {"apos", "'"},        {"nbsp", " "},      {"ndash", "\u2013"}, {"mdash", "\u2014"},
                  {"hellip", "\u2026"}, {"rarr", "\u2192"}, {"copy", "\u00A9"}};
    for (const auto& n : kNamed) {
        if (name == n.name) {
            out += n.text;
            return end - at + 1;
        }
    }
    // Numeric forms: "&#65;" gives 65 and "&#x41;" the same, both appending "A".
    if (name.size() < 2 || name[0] != '#')
        return 0;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    uint32_t code = 0;
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty())
        return 0;
    for (const char c : digits) {
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f')
            d = uint32_t(Lower(c) - 'a' + 10);
        else
            return 0;
        code = code * (hex ? 16 : 10) + d;
        // Checked after each digit, so code is at most 0x10FFFF * 16 + 15 before the check and
        // cannot wrap.
        if (code > 0x10FFFF)
            return 0;
    }
    // A zero code point is written as U+FFFD, the Unicode replacement character, rather than a NUL
    // byte.
    AppendUtf8(out, code == 0 ? 0xFFFD : code);
    return end - at + 1;
}

// The lower-cased name of the tag at html[at] ('<'): "p", "/p", "!--".
std::string TagName(std::string_view html, size_t at)
{
    // Reads at most 16 characters, lower-casing ASCII; a '/' ends the name only after its first
    // character, so "</p>" gives "/p" and "<br/>" gives "br".
    std::string name;
    for (size_t i = at + 1; i < html.size() && name.size() < 16; ++i) {
        const char c = html[i];
        if (IsSpace(c) || c == '>' || (c == '/' && !name.empty()))
            break;
        name += Lower(c);
    }
    return name;
}

// Finds where the text of a <script>, <style> or <title> element ends: the
// start of its closing tag, or the end of the page.
size_t ElementEnd(std::string_view html, size_t from, const std::string& name)
{
    // Compares the bytes at each '<', lower-cased, against "</name", so "</SCRIPT" matches; the
    // closing tag is recognised by that prefix alone.
    const std::string close = "</" + name;
    for (size_t i = from; i < html.size(); ++i) {
        if (html[i] != '<')
            continue;
        std::string found;
        for (size_t j = i; j < html.size() && found.size() < close.size(); ++j)
            found += Lower(html[j]);
        if (found == close)
            return i;
    }
    return html.size();
}

// Runs of whitespace become one space and none is added at the start, so text built from many
// pieces never holds doubled spaces.
void AppendText(std::string& out, std::string_view text, bool lower = true)
{
    for (const char c : text) {
        if (IsSpace(c)) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += lower ? Lower(c) : c;
        }
    }
}

// The shown text of html[from, to): tags dropped, entities decoded; the
// title's text goes to title, as written.
std::string ShownText(std::string_view html, size_t from, size_t to, std::string* title, bool lower)
{
    std::string text;
    size_t i = from;
    while (i < to) {
        const char c = html[i];
        if (c == '&') {
            std::string decoded;
            // Limiting the view to `to` keeps the entity's ';' search inside the range being read.
            const size_t length = DecodeEntity(html.substr(0, to), i, decoded);
            AppendText(text, length ? std::string_view(decoded) : std::string_view("&"), lower);
            i += length ? length : 1;
            continue;
        }
        if (c != '<') {
            AppendText(text, std::string_view(&html[i], 1), lower);
            ++i;
            continue;
        }
        const std::string name = TagName(html, i);
        // A comment is skipped to just past "-->"; an unclosed comment or tag ends the reading and
        // drops the rest of the range.
        if (name.starts_with("!--")) {
            const size_t end = html.find("-->", i + 4);
            if (end == std::string_view::npos || end >= to)
                break;
            i = end + 3;
            continue;
        }
        const size_t close = html.find('>', i);
        if (close == std::string_view::npos || close >= to)
            break;
        i = close + 1;
        // These elements' bodies are not shown text; the title's body is read again, not lowered,
        // into title, passing null so that reading cannot recurse further.
        if (name == "script" || name == "style" || name == "title") {
            const size_t end = ElementEnd(html, i, name);
            if (name == "title" && title != nullptr)
                *title = ShownText(html, i, end, nullptr, false);
            i = end;
            continue;
        }
        // Block elements and line breaks part words.
        if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    // At most the trailing space can remain, since AppendText never starts the text with one.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// How often word starts a word of text.
int CountWordStarts(std::string_view text, std::string_view word)
{
    int count = 0;
    // Each match is a prefix: "play" counts in "play" and "player" but not in "replay", where the
    // 'e' before it is a word character.
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        if (at == 0 || !IsWordChar(static_cast<unsigned char>(text[at - 1])))
            ++count;
    }
    return count;
}

}  // namespace

HelpPageText ReadHelpPage(std::string page, std::string_view html)
{
    HelpPageText read;
    std::string title;
    read.text = ShownText(html, 0, html.size(), &title, true);
    // Without a title element, or with an empty one, the page's own name serves as its title.
    read.title = title.empty() ? page : title;
    read.page = std::move(page);
    return read;
}

// Splits at each non-word byte and lower-cases ASCII, so "Step-Record" gives "step" and "record";
// an empty or all-punctuation query gives no words.
std::vector<std::string> QueryWords(std::string_view query)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : query) {
        if (IsWordChar(static_cast<unsigned char>(c))) {
            word += Lower(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// Each query word must start some word of the page or its title, or the page is left out; title
// hits count ten times. A page with "tempo" three times in its text and once in its title scores 3
// + 10 = 13.
std::vector<size_t> FindHelpPages(std::span<const HelpPageText> pages, std::string_view query)
{
    const std::vector<std::string> words = QueryWords(query);
    if (words.empty())
        return {};
    std::vector<std::pair<int, size_t>> found;  // score, page
    for (size_t p = 0; p < pages.size(); ++p) {
        std::string title;
        // The title is lowered and its whitespace collapsed the same way the page text was, so
        // matches against both behave alike.
        AppendText(title, pages[p].title);
        int score = 0;
        for (const std::string& word : words) {
            const int hits = CountWordStarts(pages[p].text, word) + 10 * CountWordStarts(title, word);
            if (hits == 0) {
                score = 0;
                break;
            }
            score += hits;
        }
        if (score > 0)
            found.emplace_back(score, p);
    }
    // Highest score first; stable_sort keeps pages with equal scores in their original order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<size_t> order;
    for (const auto& f : found)
        order.push_back(f.second);
    return order;
}

}  // namespace kv
