// kvtool score: a song's tracks as staff notation: the laid-out symbols, or
// the printed pages as a PDF.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "score/printtracks.h"
#include "score/scorelayout.h"
#include "score/scorepdf.h"
#include "score/scoretracks.h"
#include "settings/programfolder.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/trackargs.h"
#include "transport/midilibrary.h"
#include "windows/icons.h"

namespace kv::tool {
namespace {

// Turns a song's tracks into staff notation. The song is loaded and the tracks are chosen, either
// the ones given or those holding notes, along with a measure range. It then either prints every
// laid-out symbol as tab-separated rows or writes a PDF through WriteScorePdf and prints the page
// count. -o is pulled out by hand before ReadOptions reads the --name options, and the names are
// checked against a fixed list. The triplets and chords settings serve both outputs; the PDF-only
// options are validated only after the symbols branch has returned.
constexpr const char* kUsage =
    "usage: kvtool score SONG --symbols [--tracks LIST] [--from M --measures N] [--triplets 0|1] [--chords "
    "0|1]\n"
    "       kvtool score SONG -o OUT.pdf [--tracks LIST] [--from M --measures N] [--staves N]\n"
    "                    [--paper A4|Letter] [--title T] [--title2 T] [--footer F]\n"
    "                    [--page-numbers 0|1] [--measure-numbers 0|1] [--track-names 0|1]\n"
    "                    [--triplets 0|1] [--chords 0|1]\n";

// Returns kExitUsage, so each caller can return Usage(...) directly.
int Usage(const std::string& why = {})
{
    if (!why.empty())
        std::fprintf(stderr, "kvtool score: %s\n", why.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// Every layout of one range, aligned, one symbol a line. A range longer than
// one layout holds goes on in the next, its units counted on.
void PrintSymbols(const Song& song, const std::vector<int>& tracks, int32_t first, int32_t measures,
                  int32_t endLimit, const ScoreSettings& settings)
{
    // Nominal metrics give x positions that do not depend on any page.
    const ScoreMetrics metrics = NominalMetrics();
    std::printf("track\tmeasure\tunit\tkind\tstep\tflags\tevent\tx\n");
    // Adds up the units of earlier passes, so the unit column keeps counting across passes.
    int32_t unitBase = 0;
    while (measures > 0) {
        std::vector<std::unique_ptr<ScoreLayout>> layouts;
        std::vector<ScoreLayout*> all;
        for (int t : tracks) {
            auto l = std::make_unique<ScoreLayout>();
            l->SetRange(first, measures);
            l->SetEndLimit(endLimit);
            l->SetMinimumWidth(settings.fixed ? metrics.head : 0, settings.spread);
            l->Lay(song, t, settings, metrics);
            all.push_back(l.get());
            layouts.push_back(std::move(l));
        }
        // Aligning the layouts shares columns across tracks, so the first layout's measure and
        // unit counts stand for every track.
        AlignColumns(all);
        const ScoreLayout& head = *layouts.front();
        for (size_t k = 0; k < tracks.size(); ++k) {
            const ScoreLayout& l = *layouts[k];
            const std::vector<int32_t>& starts = l.MeasureStarts();
            for (const ScoreSymbol& s : l.Symbols()) {
                size_t m = 0;
                // Finds the last measure start at or below the unit, treating the final entry as
                // an end bound. With starts {0,8,16,24}, unit 10 gives m 1, and units 16 or 24
                // give m 2.
                while (m + 1 < starts.size() - 1 && starts[m + 1] <= s.unit)
                    ++m;
                std::printf("%d\t%d\t%d\t%d\t%d\t%04x\t%d\t%d\n", tracks[k],
                            song.firstMeasure + first + int32_t(m), unitBase + s.unit, s.kind, s.step,
                            unsigned(s.flags), s.event, l.SymbolX(s));
            }
        }
        const bool ended = !head.Symbols().empty() && head.Symbols().back().kind == sym::kFinalBar;
        // Stops at the final barline, or once this pass holds all remaining measures. Otherwise
        // the next pass starts after the measures laid.
        if (ended || head.Measures() >= measures)
            break;
        unitBase += head.Units();
        first += head.Measures();
        measures -= head.Measures();
    }
}

}  // namespace

int RunScore(int argc, char** argv)
{
    // The song path must be the first argument and must not look like an option.
    if (argc < 2 || argv[1][0] == '-')
        return Usage();
    Options o;
    std::string error;
    // -o is the one short option; the rest are --name value.
    std::vector<char*> args(argv, argv + argc);
    std::string out;
    for (size_t i = 2; i < args.size(); ++i)
        if (!std::strcmp(args[i], "-o")) {
            if (i + 1 >= args.size())
                return Usage("-o needs a file");
            out = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            break;
        }
    // Options are read from index 2 on, with symbols as the one flag that takes no value.
    if (!ReadOptions(int(args.size()), args.data(), 2, {"symbols"}, o, error))
        return Usage(error);
    for (const auto& [name, value] : o.values)
        if (name != "tracks" && name != "from" && name != "measures" && name != "staves" && name != "paper" &&
            name != "title" && name != "title2" && name != "footer" && name != "page-numbers" &&
            name != "measure-numbers" && name != "track-names" && name != "triplets" && name != "chords")
            return Usage("unknown option --" + name);
    const bool symbols = o.flags.count("symbols") > 0;
    // Exactly one of the two outputs must be asked for.
    if (symbols == !out.empty())
        return Usage("give either --symbols or -o OUT.pdf");
    // --from alone is allowed and runs to endLimit; --measures alone is not.
    if (o.Has("measures") != o.Has("from") && o.Has("measures"))
        return Usage("--measures needs --from");

    ToolSong s;
    if (!s.Load(argv[1]))
        return kExitFailed;
    const Song& song = s.song;

    std::vector<int> tracks;
    if (o.Has("tracks")) {
        if (!ParseTrackList(o.Get("tracks"), tracks))
            return Usage("--tracks: not a track list");
        for (int t : tracks)
            if (t < 0 || t >= song.trackCount)
                return Usage("--tracks: the song has tracks 0.." + std::to_string(song.trackCount - 1));
    } else {
        // With no --tracks, the tracks holding notes are used. If none do, message 347 is shown
        // and the run fails.
        tracks = TracksWithNotes(song);
    }
    if (tracks.empty()) {
        s.messages.ShowInfo(347);
        return kExitFailed;
    }
    int32_t first = 0;
    if (o.Has("from")) {
        const std::optional<int64_t> m = Number(o.Get("from"));
        // --from uses the song's measure numbering, from firstMeasure to 9999 above it. first is a
        // zero-based offset: firstMeasure 1 and --from 5 give first 4.
        if (!m || *m < song.firstMeasure || *m > song.firstMeasure + 9999)
            return Usage("--from: a measure from " + std::to_string(song.firstMeasure));
        first = int32_t(*m - song.firstMeasure);
    }
    const int32_t endLimit = LargestLength(song, tracks);
    int32_t measures = MeasuresUpTo(song, first, endLimit);
    if (o.Has("measures")) {
        const std::optional<int64_t> n = Number(o.Get("measures"));
        if (!n || *n < 1 || *n > 10000)
            return Usage("--measures: 1 to 10000");
        measures = int32_t(*n);
    }
    // An absent option keeps the setting's default and counts as valid. Only "0" and "1" are
    // accepted.
    auto flag = [&](const char* name, bool& value) {
        if (!o.Has(name))
            return true;
        if (o.Get(name) != "0" && o.Get(name) != "1")
            return false;
        value = o.Get(name) == "1";
        return true;
    };
    ScoreSettings settings;
    if (!flag("triplets", settings.triplets) || !flag("chords", settings.chords))
        return Usage("--triplets and --chords take 0 or 1");
    if (symbols) {
        PrintSymbols(song, tracks, first, measures, endLimit, settings);
        return kExitOk;
    }
    ScorePdfRequest request;
    request.tracks = tracks;
    request.firstMeasure = first;
    request.measures = measures;
    // These options shape only the printed pages, so they are read after the symbols branch.
    if (!flag("page-numbers", settings.pageNumbers) || !flag("measure-numbers", settings.measureNumbers) ||
        !flag("track-names", settings.printTrackNames))
        return Usage("--page-numbers, --measure-numbers and --track-names take 0 or 1");
    if (o.Has("staves")) {
        const std::optional<int64_t> n = Number(o.Get("staves"));
        if (!n || *n < 5 || *n > 15)
            return Usage("--staves: 5 to 15");
        settings.staves = int32_t(*n);
    }
    if (o.Has("paper")) {
        if (o.Get("paper") != "A4" && o.Get("paper") != "Letter")
            return Usage("--paper: A4 or Letter");
        request.letter = o.Get("paper") == "Letter";
    }
    request.settings = settings;
    // Title 1 is the song's title until one is given, as in Page Setup.
    request.texts.title1 = o.Has("title") ? o.Get("title") : SongTitle(song);
    if (o.Has("title2"))
        request.texts.title2 = o.Get("title2");
    if (o.Has("footer"))
        request.texts.footer = o.Get("footer");
    // The music font and its metadata are read from the share folder found from the program's
    // directory.
    request.musicFont = ShareFolder(ProgramDirectory()) + "/" + kMusicFontFile;
    request.fontMetadata = ShareFolder(ProgramDirectory()) + "/" + kMusicFontMetadata;
    const ScorePdfResult result = WriteScorePdf(song, request, out);
    // Each message from the writer is shown; the generic line is printed only when no message
    // explained the failure.
    for (int message : result.messages)
        s.messages.ShowInfo(message);
    if (!result.written) {
        if (result.messages.empty())
            std::fprintf(stderr, "kvtool score: cannot write %s\n", out.c_str());
        return kExitFailed;
    }
    std::printf("%d pages\n", result.pages);
    return kExitOk;
}

}  // namespace kv::tool
