/*
 * Checks that the export form turns typed names into targets and OK states, and that its render
 * arguments carry the rate, depth, tail, SoundFont and range.
 */
#include "render/exportform.h"

#include <gtest/gtest.h>

#include "song/song.h"

namespace kv {
namespace {

// OK needs a WAV or FLAC name (either case); a bare name becomes a WAV.
TEST(ExportAudioForm, TheTargetAndWhetherOkIsAllowed)
{
    struct Case {
        const char* path;
        const char* target;
        bool ok;
    };
    // A name without an extension gains ".wav", and the extension's case does not matter. An empty
    // name or a folder keeps its text as the target but cannot be accepted.
    const Case cases[] = {
        {"/tmp/take", "/tmp/take.wav", true},
        {"/tmp/take.WAV", "/tmp/take.WAV", true},
        {"/tmp/take.flac", "/tmp/take.flac", true},
        {"/tmp/take.mp3", "/tmp/take.mp3", false},
        {"", "", false},
        {"/tmp/", "/tmp/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ExportAudioForm form;
        form.path = c.path;
        EXPECT_EQ(form.Target(), c.target);
        EXPECT_EQ(form.CanAccept(), c.ok);
    }
}

TEST(ExportAudioForm, TheRenderArgumentsCarryTheChoices)
{
    Song song;
    song.from = 480;
    song.to = 1920;
    ExportAudioForm form;
    form.path = "/tmp/out.flac";
    // Index 1 of kRates and kBits, that is 48000 Hz and 24 bits.
    form.rate = 1;
    form.bits = 1;
    form.tail = 0.5;
    // An empty SoundFont adds no --soundfont pair, and fromTo is still off, so no range follows.
    EXPECT_EQ(form.RenderArguments(song, "/tmp/s.mid", ""),
              (std::vector<std::string>{"render", "/tmp/s.mid", "-o", "/tmp/out.flac", "--rate", "48000",
                                        "--bits", "24", "--tail", "0.500", "--progress"}));
    form.fromTo = true;
    const std::vector<std::string> args = form.RenderArguments(song, "/tmp/s.mid", "/fonts/big.sf2");
    // The SoundFont pair comes before the range and both come last, so only the last six arguments
    // are compared.
    EXPECT_EQ(std::vector<std::string>(args.end() - 6, args.end()),
              (std::vector<std::string>{"--soundfont", "/fonts/big.sf2", "--from", "480", "--to", "1920"}));
    EXPECT_EQ(DefaultExportPath("/songs/Blues.mid", "/music"), "/music/Blues.wav");
    EXPECT_EQ(DefaultExportPath("", "/music"), "/music/song.wav");
}

}  // namespace
}  // namespace kv
