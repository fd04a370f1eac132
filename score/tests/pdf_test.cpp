#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "score/fontlookup.h"
#include "score/outlinefont.h"
#include "score/pdfdocument.h"
#include "score/pdfscorepainter.h"
#include "score/pdftype3font.h"
#include "score/scorepdf.h"
#include "score/tests/scorefixture.h"
#include "windows/icons.h"

namespace kv {
namespace {

const std::string kShare = KV_SHARE_DIR;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder of the test's own, removed at the end.
struct Folder {
    std::filesystem::path path;
    Folder()
    {
        path = std::filesystem::temp_directory_path() /
               ("kv_pdf_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Twelve measures of quarter notes with a lyric on each, and a request
// that prints them on more than one page.
struct PdfFixture : test::ScoreFixture {
    ScorePdfRequest request;
    PdfFixture()
    {
        for (int32_t t = 0; t < 12 * 4 * 480; t += 480)
            Note(t, 60 + (t / 480) % 12, 479);
        Text(0, "\xE3\x81\x82la");  // a kana and Latin: two fonts when kana is installed
        song->tracks[1].length = 12 * 4 * 480;
        request.tracks = {1};
        request.clefModes = {kGrandStaff};
        request.measures = 12;
        request.settings.staves = 15;
        request.settings.measLn = 1;
        request.musicFont = kShare + "/" + kMusicFontFile;
        request.fontMetadata = kShare + "/" + kMusicFontMetadata;
    }
};

// Every object the cross-reference table lists starts where it says, the
// table is where startxref points, and the page tree counts the pages: a
// reader that trusts the table finds each object.
TEST(ScorePdf, TheCrossReferenceTableFindsEveryObject)
{
    PdfFixture f;
    Folder folder;
    const std::string path = folder / "score.pdf";
    const ScorePdfResult result = WriteScorePdf(*f.song, f.request, path);
    ASSERT_TRUE(result.written);
    EXPECT_GT(result.pages, 1);
    const std::string pdf = ReadAll(path);
    ASSERT_EQ(pdf.compare(0, 8, "%PDF-1.4"), 0);

    std::smatch m;
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex("startxref\n([0-9]+)\n%%EOF\n$")));
    const size_t xref = std::stoul(m[1]);
    ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    size_t count = 0;
    ASSERT_EQ(std::sscanf(pdf.c_str() + xref, "xref\n0 %zu\n", &count), 1);
    const size_t table = pdf.find('\n', xref + 5) + 1;
    for (size_t n = 1; n < count; ++n) {
        const size_t offset = std::stoul(pdf.substr(table + 20 * n, 10));
        const std::string head = std::to_string(n) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(offset, head.size(), head), 0) << "object " << n;
    }
    EXPECT_NE(pdf.find("/Type /Pages /Kids ["), std::string::npos);
    EXPECT_NE(pdf.find("/Count " + std::to_string(result.pages) + " >>"), std::string::npos);
    EXPECT_NE(pdf.find("/Size " + std::to_string(count) + " "), std::string::npos);
}

// The words a reader takes from the pages: titles, the footer's codes,
// text given as bytes of another code page, and lyrics.
TEST(ScorePdf, AReaderFindsTheWordsOnThePages)
{
    if (std::system("command -v pdftotext > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    PdfFixture f;
    Folder folder;
    f.request.texts.title1 = "\xC3\x89tude";  // UTF-8
    f.request.texts.title2 = "Caf\xE9 mix";   // Windows-1252
    f.request.texts.footer = "Sheet &P of &T";
    const ScorePdfResult result = WriteScorePdf(*f.song, f.request, folder / "words.pdf");
    ASSERT_TRUE(result.written);
    const std::string command =
        "pdftotext -enc UTF-8 '" + (folder / "words.pdf") + "' '" + (folder / "words.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = ReadAll(folder / "words.txt");
    for (const std::string& words : {std::string("\xC3\x89tude"), std::string("Caf\xC3\xA9 mix"),
                                     "Sheet 1 of " + std::to_string(result.pages),
                                     "Sheet " + std::to_string(result.pages) + " of", std::string("la")})
        EXPECT_NE(text.find(words), std::string::npos) << words << " in:\n" << text;
}

// A failed write leaves no file, and never one the user had.
TEST(ScorePdf, AFailedWriteKeepsTheFileItWouldReplace)
{
    PdfFixture f;
    Folder folder;
    const std::string kept = folder / "kept.pdf";
    std::ofstream(kept) << "the user's file";

    f.request.musicFont = kShare + "/" + kMusicFontMetadata;  // not a font
    ScorePdfResult result = WriteScorePdf(*f.song, f.request, kept);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.messages, std::vector<int>{343});
    EXPECT_EQ(ReadAll(kept), "the user's file");

    f.request.musicFont = kShare + "/" + kMusicFontFile;
    result = WriteScorePdf(*f.song, f.request, folder / "no/such/folder/score.pdf");
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.pages, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

// Words are measured and placed with the font's kerning, as the printer's
// text is: "AV" is narrower than "A" and "V" apart.
TEST(ScorePdf, WordsAreKerned)
{
    if (FindFontFile("Liberation Serif", false).path.find("LiberationSerif") == std::string::npos)
        GTEST_SKIP() << "Liberation Serif is not installed";
    Folder folder;
    PdfDocument document(folder / "kern.pdf");
    std::unique_ptr<PdfScorePainter> painter =
        PdfScorePainter::Open(document, kShare + "/" + kMusicFontFile, 600);
    ASSERT_NE(painter, nullptr);
    using W = ScorePainter::Words;
    for (const W style : {W::Normal, W::Title}) {
        const int32_t apart = painter->TextWidthIn("A", style) + painter->TextWidthIn("V", style);
        EXPECT_LT(painter->TextWidthIn("AV", style), apart - 1);
        EXPECT_EQ(painter->TextWidthIn("AV\x01", style), painter->TextWidthIn("AV", style)) << "a control";
    }
}

TEST(PdfDocument, TextStringsAreUtf16WithTheirMark)
{
    const struct {
        std::string text, pdf;
    } cases[] = {
        {"", "<FEFF>"},
        {"A", "<FEFF0041>"},
        {"\xC3\xB6", "<FEFF00F6>"},              // UTF-8
        {"W\xF6", "<FEFF005700F6>"},             // not UTF-8: Windows-1252
        {"\x80", "<FEFF20AC>"},                  // the euro of Windows-1252
        {"\xF0\x9F\x8E\xB5", "<FEFFD83CDFB5>"},  // past the basic plane: a surrogate pair
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfTextString(c.text), c.pdf) << c.text;
}

// A font holds 256 codes: the 257th glyph starts another, and a glyph
// used again keeps its code.
TEST(PdfType3Font, GlyphsPastTwoHundredAndFiftySixGoInAnotherFont)
{
    const FontFile file = FindFontFile("Liberation Serif", false);
    std::unique_ptr<OutlineFont> font =
        file.path.empty() ? nullptr : OutlineFont::Open(file.path, file.index);
    if (!font || font->GlyphCount() < 300)
        GTEST_SKIP() << "no font of 300 glyphs for words";
    Folder folder;
    PdfDocument document(folder / "fonts.pdf");
    PdfType3Font pdf(document, *font);
    const PdfType3Font::Code first = pdf.CodeOf(1, U'a');
    EXPECT_EQ(first.code, 0);
    for (uint32_t g = 2; g <= 256; ++g)
        EXPECT_EQ(pdf.CodeOf(g, U'a').resource, first.resource);
    const PdfType3Font::Code next = pdf.CodeOf(257, U'b');
    EXPECT_NE(next.resource, first.resource);
    EXPECT_EQ(next.code, 0);
    EXPECT_EQ(pdf.CodeOf(256, U'a').code, 255);
    EXPECT_EQ(pdf.CodeOf(1, U'z').resource, first.resource);
    EXPECT_EQ(pdf.CodeOf(1, U'z').code, 0);
    document.AddPage(100, 100, "");
    pdf.Write();
    EXPECT_TRUE(document.Finish());
}

}  // namespace
}  // namespace kv
