// kvtool track: one Track-menu command on a song file, run by the program's
// own workers through the same driver as the menu (one undo step, the
// values remembered, the region), with each dialog's rules for its values.
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "controls/spinlogic.h"
#include "song/mapbuild.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/cmd_trackedit.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/trackargs.h"
#include "trackops/adjustments.h"
#include "trackops/changeform.h"
#include "trackops/changetrack.h"
#include "trackops/humanize.h"
#include "trackops/quantize.h"
#include "trackops/slide.h"
#include "trackops/slideform.h"
#include "trackops/swing.h"
#include "trackops/timingforms.h"
#include "trackops/transform.h"
#include "trackops/transformform.h"
#include "trackops/transpose.h"
#include "trackops/transposeform.h"

namespace kv::tool {
namespace {

// Printed after the reason for any usage error and for --help, each time followed by
// TrackEditUsage.
constexpr const char* kUsage =
    "usage: kvtool track OP IN.mid OUT.mid --tracks LIST [--region all|fromto --from TICK --to TICK]\n"
    "  LIST: track numbers and ranges, as 1,3-5\n"
    "  quantize  --interval TICKS|/N --accuracy P --lengths unaffected|aligned|equal\n"
    "  humanize  --start N --velocity N --length N\n"
    "  swing     --percent P --interval TICKS|/N [--no-durations]\n"
    "  transpose --semitones N | --key SF --tones N   (SF: sharps, or flats negative, -7..7)\n"
    "  transform --what velocity|keypressure|controller:N|chanpressure|bend|tempo|time|length\n"
    "            --add A --mul M --div D --final E   (tempo as 1.50; time and length in TICKS|/N)\n"
    "  slide     --from TICK --to TICK   (no region)\n"
    "  change    --what channel|note|controller|patch|type|texttype --old X --new Y [--extra Z]\n"
    "            (channels 1..16, notes as C#4 or 61, patches from 1, types 0..3, text types 1..7)\n"
    "  adjust    --velocity V --transpose T --delay TICKS --loops L [--permanent]\n"
    "Values outside a dialog's ranges are refused. Messages print as \"NNN: text\"; exit 1 when the\n"
    "command reported one (OUT is still written), 2 on wrong usage.\n";

// The patch numbering kvtool shows and reads, as the program's default.
constexpr int kPatchBase = 1;

int Usage(const std::string& why)
{
    std::fprintf(stderr, "kvtool track: %s\n%s%s", why.c_str(), kUsage, TrackEditUsage());
    return kExitUsage;
}

// Everything a command needs: the song, the set, the region, the Track
// menu's state for this run, and where a bad option is reported.
struct Run {
    // Holds a reference to the caller's ToolSong, which must outlive the Run. Every operation
    // edits that song in place.
    explicit Run(ToolSong& song) : s(song) {}

    ToolSong& s;
    TrackSet set;
    // Stays kEntireTrack unless ReadSetAndRegion accepts --region fromto.
    Region region = Region::kEntireTrack;
    TrackMenuState state;
    Options options;
    // Filled by Fail. RunTrack prints it through Usage, so every refused value exits with
    // kExitUsage.
    std::string error;

    int32_t Timebase() const { return s.song.timebase; }
    // Returns false so callers can write return r.Fail(...).
    bool Fail(const std::string& why)
    {
        error = why;
        return false;
    }
    // An option read into a form's field: absent keeps the field's value.
    template <typename Reader>
    bool Read(const char* name, const NumberField& field, Reader read, std::optional<int64_t>& out)
    {
        // Resets out first, because the operations reuse one optional across reads. An absent
        // option must not leave the previous option's value behind.
        out.reset();
        if (!options.Has(name))
            return true;
        out = read(options.Get(name));
        // The message quotes the text as given and the field's min..max, for example "--percent
        // 150 is not a value of …" when the value lies outside the dialog's range.
        if (!InField(field, out))
            return Fail("--" + std::string(name) + " " + options.Get(name) + " is not a value of " +
                        std::to_string(field.min) + ".." + std::to_string(field.max));
        return true;
    }
    bool ReadNumber(const char* name, const NumberField& field, std::optional<int64_t>& out)
    {
        return Read(
            name, field, [](const std::string& t) { return Number(t); }, out);
    }
    // Reads TICKS or /N against the song's timebase.
    bool ReadTicks(const char* name, const NumberField& field, std::optional<int64_t>& out)
    {
        return Read(
            name, field, [this](const std::string& t) { return Ticks(t, Timebase(), false); }, out);
    }
    // Checks only valued options. Flags live in options.flags and are checked per operation in
    // RunTrack.
    bool Only(const std::set<std::string>& allowed)
    {
        for (const auto& [name, value] : options.values)
            if (!allowed.count(name))
                return Fail("--" + name + " is not an option of this command");
        return true;
    }
};

// The region options every operation except slide and adjust accepts, since those two ignore the
// region.
const std::set<std::string> kRegionOptions = {"tracks", "region", "from", "to"};

std::set<std::string> With(std::set<std::string> names)
{
    names.insert(kRegionOptions.begin(), kRegionOptions.end());
    return names;
}

bool Quantize(Run& r)
{
    if (!r.Only(With({"interval", "accuracy", "lengths"})))
        return false;
    // The form starts from the Track menu state, so an option that is left out keeps the value the
    // form already holds.
    QuantizeForm form(r.state, r.Timebase());
    std::optional<int64_t> v;
    if (!r.ReadTicks("interval", form.Ticks(), v))
        return false;
    if (v)
        form.SetTicks(*v);
    if (!r.ReadNumber("accuracy", form.Accuracy(), v))
        return false;
    if (v)
        form.SetAccuracy(*v);
    if (r.options.Has("lengths")) {
        // Any other word for --lengths is refused, and the form keeps its current mode when the
        // option is absent.
        static const std::map<std::string, QuantizeLengths> kModes = {
            {"unaffected", QuantizeLengths::kUnaffected},
            {"aligned", QuantizeLengths::kAligned},
            {"equal", QuantizeLengths::kEqual}};
        const auto it = kModes.find(r.options.Get("lengths"));
        if (it == kModes.end())
            return r.Fail("--lengths is unaffected, aligned or equal");
        form.SetLengths(it->second);
    }
    RunQuantize(r.s.song, r.state, r.set, form.Params(), r.region);
    return true;
}

bool Humanize(Run& r)
{
    if (!r.Only(With({"start", "velocity", "length"})))
        return false;
    // Each of the three values is optional and range-checked in turn before the run.
    HumanizeForm form(r.state, r.Timebase());
    std::optional<int64_t> v;
    if (!r.ReadNumber("start", form.StartTime(), v))
        return false;
    if (v)
        form.SetStartTime(*v);
    if (!r.ReadNumber("velocity", form.Velocity(), v))
        return false;
    if (v)
        form.SetVelocity(*v);
    if (!r.ReadNumber("length", form.Length(), v))
        return false;
    if (v)
        form.SetLength(*v);
    RunHumanize(r.s.song, r.state, r.set, form.Params(), r.region);
    return true;
}

bool Swing(Run& r)
{
    if (!r.Only(With({"percent", "interval"})))
        return false;
    SwingForm form(r.state, r.Timebase());
    std::optional<int64_t> v;
    if (!r.ReadNumber("percent", form.Percent(), v))
        return false;
    if (v)
        form.SetPercent(*v);
    if (!r.ReadTicks("interval", form.Ticks(), v))
        return false;
    if (v)
        form.SetTicks(*v);
    // Durations are swung unless --no-durations is given.
    form.SetDurations(!r.options.flags.count("no-durations"));
    RunSwing(r.s.song, r.state, r.set, form.Params(), r.region);
    return true;
}

bool Transpose(Run& r)
{
    if (!r.Only(With({"semitones", "key", "tones"})))
        return false;
    TransposeForm form(r.state, r.s.song);
    std::optional<int64_t> v;
    const bool inKey = r.options.Has("key") || r.options.Has("tones");
    // Fails on both modes or neither. For example, --semitones 3 --key 2 makes inKey and the
    // semitones check both true.
    if (inKey == r.options.Has("semitones"))
        return r.Fail("give --semitones, or --key and --tones");
    form.SetInKey(inKey);
    if (inKey) {
        if (!r.options.Has("key") || !r.options.Has("tones"))
            return r.Fail("--key and --tones go together");
        const std::optional<int64_t> sf = Number(r.options.Get("key"));
        if (!sf || *sf < -7 || *sf > 7)
            return r.Fail("--key is -7..7");
        // The key index is sharps or flats plus 7, so −7..7 maps to 0..14.
        form.SetKey(int(*sf + 7));
        if (!r.ReadNumber("tones", form.Tones(), v))
            return false;
        // --tones is known to be present here, so v holds a value.
        form.SetTones(*v);
    } else {
        if (!r.ReadNumber("semitones", form.Semitones(), v))
            return false;
        // --semitones is present because inKey is false, so v holds a value.
        form.SetSemitones(*v);
    }
    RunTranspose(r.s.song, r.state, r.set, form.Params(), r.region);
    return true;
}

// "controller:" is 11 characters long, and its number must be 0..127. controller is written only
// for that case; other names leave it as passed in.
bool TransformWhatNamed(const std::string& text, TransformWhat& what, int& controller)
{
    static const std::map<std::string, TransformWhat> kNames = {
        {"velocity", TransformWhat::kVelocity},
        {"keypressure", TransformWhat::kKeyPressure},
        {"chanpressure", TransformWhat::kChanPressure},
        {"bend", TransformWhat::kBend},
        {"tempo", TransformWhat::kTempo},
        {"time", TransformWhat::kTime},
        {"length", TransformWhat::kLength}};
    if (text.rfind("controller:", 0) == 0) {
        const std::optional<int64_t> n = Number(text.substr(11));
        if (!n || *n < 0 || *n > 127)
            return false;
        what = TransformWhat::kController;
        controller = int(*n);
        return true;
    }
    const auto it = kNames.find(text);
    if (it == kNames.end())
        return false;
    what = it->second;
    return true;
}

bool Transform(Run& r)
{
    if (!r.Only(With({"what", "add", "mul", "div", "final"})))
        return false;
    TransformForm form(r.state, TimeParamsOf(r.s.song));
    TransformWhat what = TransformWhat::kVelocity;
    // Starts from the form's current controller, so every other --what keeps that controller
    // unchanged.
    int controller = form.Controller();
    if (!r.options.Has("what") || !TransformWhatNamed(r.options.Get("what"), what, controller))
        return r.Fail(
            "--what is velocity, keypressure, controller:N, chanpressure, bend, tempo, time or length");
    form.SetWhat(what);
    form.SetController(controller);
    // The adding fields as the dialog reads them, but time and length in
    // ticks like every other time of kvtool.
    const bool ticks = what == TransformWhat::kTime || what == TransformWhat::kLength;
    auto add = [&](const std::string& t) {
        return ticks ? Ticks(t, r.Timebase(), true) : form.ParseAddText(t);
    };
    std::optional<int64_t> v;
    // --add and --final share one parser but are checked against their own fields.
    if (!r.Read("add", form.Add(TransformForm::kAdd), add, v))
        return false;
    if (v)
        form.SetAdd(TransformForm::kAdd, *v);
    if (!r.Read("final", form.Add(TransformForm::kFinalAdd), add, v))
        return false;
    if (v)
        form.SetAdd(TransformForm::kFinalAdd, *v);
    if (!r.ReadNumber("mul", form.Multiply(), v))
        return false;
    if (v)
        form.SetMultiply(*v);
    if (!r.ReadNumber("div", form.Divide(), v))
        return false;
    if (v)
        form.SetDivide(*v);
    RunTransform(r.s.song, r.state, r.set, form.Params(), r.region);
    return true;
}

bool Slide(Run& r)
{
    if (!r.Only({"tracks", "from", "to"}))
        return false;
    // The form takes no region and is built from the song rather than the menu state.
    SlideForm form(r.s.song, TimeParamsOf(r.s.song));
    std::optional<int64_t> from, to;
    // Both times are required, so from and to hold values once both reads succeed.
    if (!r.options.Has("from") || !r.options.Has("to"))
        return r.Fail("slide needs --from and --to");
    if (!r.ReadTicks("from", form.Time(SlideForm::kFrom), from) ||
        !r.ReadTicks("to", form.Time(SlideForm::kTo), to))
        return false;
    form.SetTime(SlideForm::kFrom, *from);
    form.SetTime(SlideForm::kTo, *to);
    SlideFrom(r.s.song, r.set, form.Params());
    return true;
}

bool Change(Run& r)
{
    if (!r.Only(With({"what", "old", "new", "extra"})))
        return false;
    static const std::map<std::string, ChangeWhat> kNames = {
        {"channel", ChangeWhat::kChannel},       {"note", ChangeWhat::kNote},
        {"controller", ChangeWhat::kController}, {"patch", ChangeWhat::kPatch},
        {"type", ChangeWhat::kEventType},        {"texttype", ChangeWhat::kTextType}};
    // --what is resolved first, because the form's value fields depend on it.
    const auto it = r.options.Has("what") ? kNames.find(r.options.Get("what")) : kNames.end();
    if (it == kNames.end())
        return r.Fail("--what is channel, note, controller, patch, type or texttype");
    ChangeForm form(r.state, TimeParamsOf(r.s.song), kPatchBase);
    form.SetWhat(it->second);
    if (!r.options.Has("old") || !r.options.Has("new"))
        return r.Fail("change needs --old and --new");
    auto value = [&](const std::string& t) { return form.ParseValueText(t); };
    std::optional<int64_t> v;
    if (!r.Read("old", form.Value(ChangeForm::kOld), value, v))
        return false;
    form.SetValue(ChangeForm::kOld, *v);
    if (!r.Read("new", form.Value(ChangeForm::kNew), value, v))
        return false;
    form.SetValue(ChangeForm::kNew, *v);
    if (r.options.Has("extra")) {
        // Checked only after --what and both values are set, since whether the extra field is
        // enabled is read from the form at this point.
        if (!form.Extra().enabled)
            return r.Fail("--extra is for a change of type to 0 (key) or 1 (controller)");
        if (!r.ReadNumber("extra", form.Extra(), v))
            return false;
        form.SetExtra(*v);
    }
    RunChange(r.s.song, r.state, r.set, form.Params(), r.region);
    return true;
}

bool Adjust(Run& r)
{
    if (!r.Only({"tracks", "velocity", "transpose", "delay", "loops"}))
        return false;
    // The form is built for the current track, which is the first track listed in --tracks.
    AdjustForm form(r.s.song, TimeParamsOf(r.s.song), r.set.CurrentTrack());
    std::optional<int64_t> v;
    if (!r.ReadNumber("velocity", form.Velocity(), v))
        return false;
    if (v)
        form.SetVelocity(*v);
    if (!r.ReadNumber("transpose", form.Transpose(), v))
        return false;
    if (v)
        form.SetTranspose(*v);
    // --delay is read as TICKS or /N.
    if (!r.Read(
            "delay", form.Delay(), [&r](const std::string& t) { return Ticks(t, r.Timebase(), false); }, v))
        return false;
    if (v)
        form.SetDelay(*v);
    if (!r.ReadNumber("loops", form.Loops(), v))
        return false;
    if (v)
        form.SetLoops(*v);
    form.SetPermanent(r.options.flags.count("permanent") > 0);
    RunAdjustments(r.s.song, r.set, form.Params());
    return true;
}

using OpFn = bool (*)(Run&);

// Maps OP to its handler. Each handler returns false with r.error set.
const std::map<std::string, OpFn> kOps = {
    {"quantize", Quantize},   {"humanize", Humanize}, {"swing", Swing},   {"transpose", Transpose},
    {"transform", Transform}, {"slide", Slide},       {"change", Change}, {"adjust", Adjust},
};

// The set and the region from --tracks, --region, --from and --to.
bool ReadSetAndRegion(Run& r, const std::string& op)
{
    std::vector<int> tracks;
    // Every listed track must be below the song's trackCount. The first track listed becomes the
    // current one.
    if (!r.options.Has("tracks") || !ParseTrackList(r.options.Get("tracks"), tracks))
        return r.Fail("--tracks LIST is needed, as 1,3-5");
    for (int t : tracks)
        if (t >= r.s.song.trackCount)
            return r.Fail("track " + std::to_string(t) + " is not in the song (" +
                          std::to_string(r.s.song.trackCount) + " tracks)");
    r.set.tracks = tracks;
    r.set.current = tracks.front();
    // Slide and adjust stop here. Slide reads --from and --to itself as its own times, and each
    // operation's Only refuses --region.
    if (op == "slide" || op == "adjust")
        return true;
    // --region defaults to all, which refuses --from and --to.
    const std::string region = r.options.Has("region") ? r.options.Get("region") : "all";
    if (region == "all") {
        if (r.options.Has("from") || r.options.Has("to"))
            return r.Fail("--from and --to go with --region fromto");
        return true;
    }
    if (region != "fromto")
        return r.Fail("--region is all or fromto");
    if (!r.options.Has("from") || !r.options.Has("to"))
        return r.Fail("--region fromto needs --from TICK and --to TICK");
    // fromto takes plain numbers rather than /N, needs from ≥ 0 and to ≥ from, and stores them in
    // the song's from and to.
    const std::optional<int64_t> from = Number(r.options.Get("from"));
    const std::optional<int64_t> to = Number(r.options.Get("to"));
    if (!from.has_value() || !to.has_value() || from.value() < 0 || to.value() < from.value())
        return r.Fail("--from and --to are ticks, from <= to");
    r.s.song.from = int32_t(from.value());
    r.s.song.to = int32_t(to.value());
    r.region = Region::kFromTo;
    return true;
}

}  // namespace

int RunTrack(int argc, char** argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("%s%s", kUsage, TrackEditUsage());
        return kExitOk;
    }
    // Edit operations are passed on before the OP IN OUT check, since they have their own argument
    // layout.
    if (argc >= 2 && IsTrackEditOp(argv[1]))
        return RunTrackEdit(argc, argv);
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
        return Usage("OP IN.mid OUT.mid come first");
    const std::string op = argv[1];
    const auto it = kOps.find(op);
    if (it == kOps.end())
        return Usage("unknown operation '" + op + "'");
    Options options;
    std::string error;
    // Options start after OP, IN and OUT. The two names given here are flags that take no value.
    if (!ReadOptions(argc, argv, 4, {"no-durations", "permanent"}, options, error))
        return Usage(error);
    // Each flag is accepted only by the one operation it belongs to.
    if ((options.flags.count("no-durations") && op != "swing") ||
        (options.flags.count("permanent") && op != "adjust"))
        return Usage("a flag of another operation");

    ToolSong s;
    s.messages.SetQuiet(true);
    // Prints the messages shown from index from onward, so each stage prints only its own.
    auto printMessages = [&](size_t from) {
        const auto& shown = s.messages.shown();
        for (size_t i = from; i < shown.size(); ++i)
            std::fprintf(stderr, "%d: %s\n", shown[i].number, shown[i].text.c_str());
    };
    if (!s.Load(argv[2])) {
        printMessages(0);
        return kExitFailed;
    }
    printMessages(0);
    // Messages from loading are not counted as reports by the command.
    const size_t loaded = s.messages.shown().size();

    Run run(s);
    run.options = options;
    // Both a bad option and a refused value exit with kExitUsage, and the song is not saved.
    if (!ReadSetAndRegion(run, op) || !it->second(run))
        return Usage(run.error);
    printMessages(loaded);
    // A message from the command makes the exit code 1, but OUT is still written.
    const bool reported = s.messages.shown().size() > loaded;

    // A tool run keeps no backups.
    s.files.settings.useBak = false;
    const size_t beforeSave = s.messages.shown().size();
    // A failed save also exits with kExitFailed, after its own messages are printed.
    const bool saved = OnSaveDocument(s.files, argv[3]);
    printMessages(beforeSave);
    return saved && !reported ? kExitOk : kExitFailed;
}

}  // namespace kv::tool
