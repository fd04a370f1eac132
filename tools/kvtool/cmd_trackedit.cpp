// kvtool track's operations that select, filter, fill, thin, split, merge,
// replicate and clear, and the track information: each runs the program's
// own worker with its dialog's rules for the values.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "song/mapbuild.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/cmd_trackedit.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/shippedpatches.h"
#include "tools/kvtool/trackargs.h"
#include "trackops/clearsection.h"
#include "trackops/controllerfill.h"
#include "trackops/controllerforms.h"
#include "trackops/controllerthin.h"
#include "trackops/filterforms.h"
#include "trackops/filters.h"
#include "trackops/mergetracks.h"
#include "trackops/sectionforms.h"
#include "trackops/selectform.h"
#include "trackops/splittrack.h"
#include "trackops/trackinfo.h"

namespace kv::tool {
namespace {

constexpr const char* kUsage =
    "usage: kvtool track OP IN.mid OUT.mid [options]   (ticks are whole numbers; channels 1..16)\n"
    "  split          --track N --by channel|type|note|at:KEY\n"
    "  merge          --tracks LIST --into N|new [--delete-sources]\n"
    "  replicate      --tracks LIST --from T --to T --start T --copies N\n"
    "  clear          --tracks LIST --from T --to T\n"
    "  filter-channel --tracks LIST --from C --to C [--region all|fromto --time T..T]\n"
    "  filter-events  --tracks LIST --kinds LIST [--key K] [--controller N] [--region all|fromto --from T "
    "--to T]\n"
    "                 (kinds: tempo,timesig,text,mci,chord,wave,keysig,note,keypressure,controller,patch,\n"
    "                  chanpressure,bend,sysex)\n"
    "  fill           --track N --kind velocity|keypressure|controller|chanpressure|bend|tempo [--channel "
    "C]\n"
    "                 [--number N] --from T --to T --values A:B [--max M]\n"
    "  thin           --tracks LIST --kind keypressure|controller|chanpressure|bend|tempo --channel C\n"
    "                 [--number N] --per-quarter Q [--region all|fromto --from T --to T]\n"
    "usage: kvtool track select SONG --tracks LIST --kind KIND [--time T..T] [--channels A..B] [--values "
    "A..B]\n"
    "                 [--second A..B] [--length A..B] [--portion N/D:FROM..TO]\n"
    "       (kinds: "
    "tempo,timesig,keysig,text,mci,wave,note,keypressure,controller,program,chanpressure,bend,\n"
    "        sysex; notes as C5 or 60, patches from 1, tempo in beats per minute)\n"
    "usage: kvtool track info SONG --track N\n";

// Writes the reason, then the whole usage text, to stderr and returns kExitUsage; every refused
// command line in this file ends here, through Edit::error or a literal reason.
int Usage(const std::string& why)
{
    std::fprintf(stderr, "kvtool track: %s\n%s", why.c_str(), kUsage);
    return kExitUsage;
}

// One run: the song, the options, the Track menu's state, and why the
// command line was refused.
struct Edit {
    // Keeps a reference to the song, so the ToolSong must outlive the Edit; callers fill options
    // after construction by assignment.
    explicit Edit(ToolSong& song) : s(song) {}

    ToolSong& s;
    Options options;
    // Handed to the forms and to the Run workers, so a form's settings and the worker that applies
    // them share this one state.
    TrackMenuState state;
    // Set by Fail and shown by the caller through Usage when an op returns false.
    std::string error;

    Song& song() { return s.song; }
    TimeParams Time() const { return TimeParamsOf(s.song); }
    // Always returns false, so a check can be written as `return Fail(...)` or chained with || and
    // &&.
    bool Fail(const std::string& why)
    {
        error = why;
        return false;
    }
    // Checks only options.values, not options.flags; Fill adds startValue and endValue to values
    // after this check, so those names never trip it.
    bool Only(std::set<std::string> allowed)
    {
        for (const auto& [name, value] : options.values)
            if (!allowed.count(name))
                return Fail("--" + name + " is not an option of this command");
        return true;
    }
    // True when the option is present; otherwise records the message and yields false, which stops
    // a chain of || checks at the first missing option.
    bool Need(const char* name) { return options.Has(name) || Fail(std::string("--") + name + " is needed"); }
    // --tracks LIST, every track in the song.
    bool Tracks(TrackSet& set)
    {
        // A missing option and a list ParseTrackList refuses give the same message.
        if (!options.Has("tracks") || !ParseTrackList(options.Get("tracks"), set.tracks))
            return Fail("--tracks LIST is needed, as 1,3-5");
        // Each listed track must be below trackCount; e.g. with 4 tracks, 1,3-5 fails on track 4.
        for (int t : set.tracks)
            if (t >= song().trackCount)
                return Fail("track " + std::to_string(t) + " is not in the song (" +
                            std::to_string(song().trackCount) + " tracks)");
        // The first listed track becomes the set's current track.
        set.current = set.tracks.front();
        return true;
    }
    // --track N: a track of the song, or with next the next-track row.
    bool Track(int& track, bool next)
    {
        if (!Need("track"))
            return false;
        const std::optional<int64_t> n = Number(options.Get("track"));
        // With next, the row one past the last track is allowed unless the song already has
        // kMaxTracks; e.g. 5 tracks gives 0..5, but a song of kMaxTracks tracks gives
        // 0..kMaxTracks-1.
        const int64_t last =
            next && song().trackCount < kMaxTracks ? song().trackCount : song().trackCount - 1;
        if (!n || *n < 0 || *n > last)
            return Fail("--track is a track of the song, 0.." + std::to_string(last));
        track = int(*n);
        return true;
    }
    // A field of a form from an option; absent keeps the field.
    bool Field(const char* name, const NumberField& field, const std::function<void(int64_t)>& set,
               const std::function<std::optional<int64_t>(const std::string&)>& read = {})
    {
        if (!options.Has(name))
            return true;
        const std::string& text = options.Get(name);
        const std::optional<int64_t> v = read ? read(text) : Number(text);
        if (!field.enabled)
            return Fail(std::string("--") + name + " does not go with this kind");
        if (!InField(field, v))
            return Fail(std::string("--") + name + " " + text + " is not a value of " +
                        std::to_string(field.min) + ".." + std::to_string(field.max));
        set(*v);
        return true;
    }
    // Same as Field, but the text is read as ticks by Ticks(t, 0, false) instead of as a plain
    // number.
    bool Tick(const char* name, const NumberField& field, const std::function<void(int64_t)>& set)
    {
        return Field(name, field, set, [](const std::string& t) { return Ticks(t, 0, false); });
    }
    // --region all|fromto, its times from --from and --to (or from --time
    // T..T when --from and --to mean something else).
    bool Region(kv::Region& region, bool timeOption)
    {
        // With no --region the whole track is meant.
        const std::string chosen = options.Has("region") ? options.Get("region") : "all";
        // timeOption picks --time T..T for ops where --from and --to carry other values (channels
        // in filter-channel); otherwise --from and --to are the times.
        const bool hasTimes = timeOption ? options.Has("time") : (options.Has("from") || options.Has("to"));
        if (chosen == "all") {
            region = Region::kEntireTrack;
            // Times given with region all are refused rather than ignored.
            return !hasTimes || Fail("region times go with --region fromto");
        }
        if (chosen != "fromto")
            return Fail("--region is all or fromto");
        std::string from, to;
        if (timeOption) {
            if (!options.Has("time") || !SplitRange(options.Get("time"), "..", from, to))
                return Fail("--region fromto needs --time T..T");
        } else {
            if (!options.Has("from") || !options.Has("to"))
                return Fail("--region fromto needs --from T and --to T");
            from = options.Get("from");
            to = options.Get("to");
        }
        const std::optional<int64_t> a = Ticks(from, 0, false), b = Ticks(to, 0, false);
        // Both ends must read as ticks, with to not below from and not past kOpenEnd; e.g. --time
        // 480..0 is refused, 0..480 passes.
        if (!a || !b || *b < *a || *b > kOpenEnd)
            return Fail("the region's times are ticks, from <= to");
        // The bounds are written into the song's own from and to; region itself only records
        // kFromTo.
        song().from = int32_t(*a);
        song().to = int32_t(*b);
        region = Region::kFromTo;
        return true;
    }
};

// Splits one track; --by picks the mode, and at:KEY also gives the key the split is made at.
bool Split(Edit& e)
{
    int track = 0;
    if (!e.Only({"track", "by"}) || !e.Track(track, false) || !e.Need("by"))
        return false;
    SplitForm form(e.state, e.Time());
    const std::string by = e.options.Get("by");
    static const std::map<std::string, SplitMode> kModes = {
        {"channel", SplitMode::kChannel}, {"type", SplitMode::kEventType}, {"note", SplitMode::kEachNote}};
    // True only when by starts with "at:"; the rest, after those three characters, is the key
    // text, as a note name or 0..127.
    if (by.rfind("at:", 0) == 0) {
        form.SetMode(SplitMode::kBelowNote);
        if (!form.SetKeyText(by.substr(3)))
            return e.Fail("at:KEY takes a note name or a key 0..127");
    } else if (const auto it = kModes.find(by); it != kModes.end()) {
        form.SetMode(it->second);
    } else {
        return e.Fail("--by is channel, type, note or at:KEY");
    }
    // The worker gets the parameters the form built from the mode, the key and the song's time
    // values.
    RunSplit(e.song(), e.state, track, form.Params());
    return true;
}

// Merges the listed tracks into an existing track or into a new one, optionally deleting the
// sources.
bool Merge(Edit& e)
{
    TrackSet set;
    if (!e.Only({"tracks", "into"}) || !e.Tracks(set) || !e.Need("into"))
        return false;
    MergeForm form(e.song());
    // Marks every track of the song, chosen or not, so the form holds exactly the listed tracks.
    for (int t = 0; t < e.song().trackCount; ++t)
        form.SetChosen(t, std::find(set.tracks.begin(), set.tracks.end(), t) != set.tracks.end());
    const std::string into = e.options.Get("into");
    // The highest index the form offers as a target; "new" is accepted only when it lies within
    // this range.
    const int last = int(form.IntoEntries().size()) - 1;
    // "new" becomes trackCount, the index one past the last track; e.g. with 4 tracks it is 4,
    // valid only if the form offers 5 targets.
    const std::optional<int64_t> n =
        into == "new" ? std::optional<int64_t>(e.song().trackCount) : Number(into);
    if (!n || *n < 0 || *n > last)
        return e.Fail("--into is a track of the song or new (a song of 256 tracks takes no new one)");
    form.SetInto(int(*n));
    // A flag, not a value; RunTrackEdit accepts it only with merge.
    form.SetDeleteSources(e.options.flags.count("delete-sources") > 0);
    MergeTracks(e.song(), form.Params());
    return true;
}

// Copies a tick range of the listed tracks to a start time a given number of times; all four
// options are required.
bool Replicate(Edit& e)
{
    TrackSet set;
    if (!e.Only({"tracks", "from", "to", "start", "copies"}) || !e.Tracks(set))
        return false;
    for (const char* name : {"from", "to", "start", "copies"})
        if (!e.Need(name))
            return false;
    ReplicateForm form(e.song(), e.Time());
    using W = ReplicateForm;
    // Times are read as ticks and copies as a plain number, each checked against the form's limits
    // before it is set.
    if (!e.Tick("from", form.Time(W::kFrom), [&](int64_t v) { form.SetTime(W::kFrom, v); }) ||
        !e.Tick("to", form.Time(W::kTo), [&](int64_t v) { form.SetTime(W::kTo, v); }) ||
        !e.Tick("start", form.Time(W::kStart), [&](int64_t v) { form.SetTime(W::kStart, v); }) ||
        !e.Field("copies", form.Copies(), [&](int64_t v) { form.SetCopies(v); }))
        return false;
    // Checked only after every field is set, since it compares --from and --to.
    if (!form.CanAccept())
        return e.Fail("--to must not come before --from");
    // The worker takes the form's raw values, not a params struct.
    RunReplicate(e.song(), set, form.Time(W::kFrom).value, form.Time(W::kTo).value,
                 form.Time(W::kStart).value, form.Copies().value);
    return true;
}

// Clears the events of the listed tracks between two ticks; both times are required.
bool Clear(Edit& e)
{
    TrackSet set;
    if (!e.Only({"tracks", "from", "to"}) || !e.Tracks(set) || !e.Need("from") || !e.Need("to"))
        return false;
    ClearSectionForm form(e.song(), e.Time());
    using W = ClearSectionForm;
    if (!e.Tick("from", form.Time(W::kFrom), [&](int64_t v) { form.SetTime(W::kFrom, v); }) ||
        !e.Tick("to", form.Time(W::kTo), [&](int64_t v) { form.SetTime(W::kTo, v); }))
        return false;
    // Compares the two times after both are set; a failing check stops the run before the song is
    // changed.
    if (!form.CanAccept())
        return e.Fail("--from must come before --to");
    RunClearSection(e.song(), set, form.Time(W::kFrom).value, form.Time(W::kTo).value);
    return true;
}

// Filters events by channel: --from and --to are channels here, so region times come only from
// --time.
bool FilterChannelOp(Edit& e)
{
    TrackSet set;
    kv::Region region;
    // Region runs before the channel fields; if a later check fails the run stops and nothing is
    // saved.
    if (!e.Only({"tracks", "from", "to", "region", "time"}) || !e.Tracks(set) || !e.Need("from") ||
        !e.Need("to") || !e.Region(region, true))
        return false;
    FilterChannelForm form(e.state);
    using W = FilterChannelForm;
    if (!e.Field("from", form.Channel(W::kFrom), [&](int64_t v) { form.SetChannel(W::kFrom, v); }) ||
        !e.Field("to", form.Channel(W::kTo), [&](int64_t v) { form.SetChannel(W::kTo, v); }))
        return false;
    // Refuses a channel range that runs downwards.
    if (!form.CanAccept())
        return e.Fail("--to must not be below --from");
    RunFilterChannel(e.song(), e.state, set, form.Params(), region);
    return true;
}

// Filters the chosen event kinds in the listed tracks; region times come from --from and --to.
bool FilterEventsOp(Edit& e)
{
    TrackSet set;
    kv::Region region;
    if (!e.Only({"tracks", "kinds", "key", "controller", "region", "from", "to"}) || !e.Tracks(set) ||
        !e.Need("kinds") || !e.Region(region, false))
        return false;
    static const std::map<std::string, FilterKind> kKinds = {{"tempo", FilterKind::kTempo},
                                                             {"timesig", FilterKind::kTimeSig},
                                                             {"text", FilterKind::kText},
                                                             {"mci", FilterKind::kMci},
                                                             {"chord", FilterKind::kChord},
                                                             {"wave", FilterKind::kWave},
                                                             {"keysig", FilterKind::kKeySig},
                                                             {"note", FilterKind::kNoteOn},
                                                             {"keypressure", FilterKind::kKeyPressure},
                                                             {"controller", FilterKind::kController},
                                                             {"patch", FilterKind::kPatch},
                                                             {"chanpressure", FilterKind::kChanPressure},
                                                             {"bend", FilterKind::kBend},
                                                             {"sysex", FilterKind::kSysEx}};
    // The kinds are checked on the form before --key and --controller are read, so those fields
    // are judged on a form whose kinds are already set.
    FilterEventsForm form(e.state);
    std::string_view list = e.options.Get("kinds");
    // Takes the list one comma-separated name at a time; a repeated name only checks its kind
    // again.
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const auto it = kKinds.find(std::string(list.substr(0, comma)));
        // An empty item, as in note,,bend or a leading comma, is not in the table and is refused;
        // a trailing comma ends the loop and passes.
        if (it == kKinds.end())
            return e.Fail(
                "--kinds is a list of tempo, timesig, text, mci, chord, wave, keysig, note, keypressure, "
                "controller, patch, chanpressure, bend, sysex");
        form.SetChecked(it->second, true);
        // With no comma left the list becomes empty and the loop ends.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    using W = FilterEventsForm;
    if (!e.Field("key", form.Number(W::kKey), [&](int64_t v) { form.SetNumber(W::kKey, v); }) ||
        !e.Field("controller", form.Number(W::kController),
                 [&](int64_t v) { form.SetNumber(W::kController, v); }))
        return false;
    RunFilterEvents(e.song(), e.state, set, form.Params(), region);
    return true;
}

// Fills a run of values over a time span on one track; --track may name the next-track row, one
// past the last track.
bool Fill(Edit& e)
{
    int track = 0;
    if (!e.Only({"track", "kind", "channel", "number", "from", "to", "values", "max"}) ||
        !e.Track(track, true))
        return false;
    for (const char* name : {"kind", "from", "to", "values"})
        if (!e.Need(name))
            return false;
    static const std::map<std::string, FillKind> kKinds = {{"velocity", FillKind::kVelocity},
                                                           {"keypressure", FillKind::kKeyPressure},
                                                           {"controller", FillKind::kController},
                                                           {"chanpressure", FillKind::kChanPressure},
                                                           {"bend", FillKind::kBend},
                                                           {"tempo", FillKind::kTempo}};
    const auto kind = kKinds.find(e.options.Get("kind"));
    if (kind == kKinds.end())
        return e.Fail("--kind is velocity, keypressure, controller, chanpressure, bend or tempo");
    // Built for the chosen track and the song's time values; the kind is set before any field is
    // read, since Field consults each field's enabled flag.
    FillForm form(e.state, e.song(), e.Time(), track);
    form.SetKind(kind->second);
    std::string w0, w1;
    // --values is split at the colon; e.g. 0:127 gives startValue "0" and endValue "127".
    if (!SplitRange(e.options.Get("values"), ":", w0, w1))
        return e.Fail("--values is A:B");
    // The two halves are stored as options of their own so Field can read and range-check them
    // like any other option.
    e.options.values["startValue"] = w0;
    e.options.values["endValue"] = w1;
    using W = FillForm;
    // Fields are read in this order, and the first refusal stops the chain, so its message is the
    // one shown.
    if (!e.Field("channel", form.Channel(), [&](int64_t v) { form.SetChannel(v); }) ||
        !e.Field("number", form.Number(), [&](int64_t v) { form.SetNumber(v); }) ||
        !e.Tick("from", form.Time(W::kStart), [&](int64_t v) { form.SetTime(W::kStart, v); }) ||
        !e.Tick("to", form.Time(W::kEnd), [&](int64_t v) { form.SetTime(W::kEnd, v); }) ||
        !e.Field("startValue", form.Value(W::kStart), [&](int64_t v) { form.SetValue(W::kStart, v); }) ||
        !e.Field("endValue", form.Value(W::kEnd), [&](int64_t v) { form.SetValue(W::kEnd, v); }) ||
        !e.Field("max", form.Maximum(), [&](int64_t v) { form.SetMaximum(v); }))
        return false;
    // Checked after every field is set, since it relates the two times.
    if (!form.CanAccept())
        return e.Fail("--from must come before --to");
    RunControllerFill(e.song(), e.state, track, form.Params());
    return true;
}

// Thins events of one kind and channel in the listed tracks to a number per quarter note.
bool Thin(Edit& e)
{
    TrackSet set;
    kv::Region region;
    if (!e.Only({"tracks", "kind", "channel", "number", "per-quarter", "region", "from", "to"}) ||
        !e.Tracks(set) || !e.Need("kind") || !e.Need("channel") || !e.Need("per-quarter") ||
        !e.Region(region, false))
        return false;
    static const std::map<std::string, ThinKind> kKinds = {{"keypressure", ThinKind::kKeyPressure},
                                                           {"controller", ThinKind::kController},
                                                           {"chanpressure", ThinKind::kChanPressure},
                                                           {"bend", ThinKind::kBend},
                                                           {"tempo", ThinKind::kTempo}};
    const auto kind = kKinds.find(e.options.Get("kind"));
    if (kind == kKinds.end())
        return e.Fail("--kind is keypressure, controller, chanpressure, bend or tempo");
    // The form takes the song's timebase, the ticks per quarter note the thinning is measured
    // against.
    ThinForm form(e.state, e.song().timebase);
    form.SetKind(kind->second);
    // The channel says nothing for tempo, but the command line gives one.
    NumberField channel = form.Channel();
    // Only this copy is enabled; the form's own channel field is unchanged, and the copy supplies
    // the range the value is checked against.
    channel.enabled = true;
    if (!e.Field("channel", channel, [&](int64_t v) { form.SetChannel(v); }) ||
        !e.Field("number", form.Number(), [&](int64_t v) { form.SetNumber(v); }) ||
        !e.Field("per-quarter", form.PerQuarter(), [&](int64_t v) { form.SetPerQuarter(v); }))
        return false;
    RunControllerThin(e.song(), e.state, set, form.Params(), region);
    return true;
}

using OpFn = bool (*)(Edit&);

// Ops taking IN.mid OUT.mid; select and info read one song and write none, so RunTrackEdit handles
// them apart from this table.
const std::map<std::string, OpFn> kOps = {
    {"split", Split},
    {"merge", Merge},
    {"replicate", Replicate},
    {"clear", Clear},
    {"filter-channel", FilterChannelOp},
    {"filter-events", FilterEventsOp},
    {"fill", Fill},
    {"thin", Thin},
};

// Prints the shown messages from index from onward, so a caller that noted the count earlier
// prints only those added since.
void PrintMessages(const ToolSong& s, size_t from)
{
    const auto& shown = s.messages.shown();
    for (size_t i = from; i < shown.size(); ++i)
        std::fprintf(stderr, "%d: %s\n", shown[i].number, shown[i].text.c_str());
}

// A range A..B of a Select field read into both ends.
bool SelectRange(Edit& e, SelectForm& form, const char* name, SelectForm::Range range)
{
    // An absent range keeps the form's values.
    if (!e.options.Has(name))
        return true;
    std::string low, high;
    if (!SplitRange(e.options.Get(name), "..", low, high))
        return e.Fail(std::string("--") + name + " is A..B");
    // Checked after the text splits into two ends, so a text without ".." is refused as not A..B
    // before the kind is considered.
    if (!form.Enabled(range))
        return e.Fail(std::string("--") + name + " does not go with this kind");
    // Low is read and set before high, each against its own field's limits; a downward range is
    // left for CanApply.
    for (const auto& [end, text] : {std::pair{SelectForm::kLow, low}, std::pair{SelectForm::kHigh, high}}) {
        const NumberField& field = form.Field(range, end);
        // Times are read as ticks, other ranges by the form's own text reader (notes as C5 or 60,
        // patches from 1, tempo in beats per minute, as the usage says).
        const std::optional<int64_t> v =
            range == SelectForm::kTime ? Ticks(text, 0, false) : form.ParseText(range, text);
        if (!InField(field, v))
            return e.Fail(std::string("--") + name + " " + text + " is not a value of " +
                          std::to_string(field.min) + ".." + std::to_string(field.max));
        form.Set(range, end, *v);
    }
    return true;
}

// --portion N/D:FROM..TO: a signature of the song, then ticks within its
// measure; negative ones count back from its end.
bool SelectPortion(Edit& e, SelectForm& form, SelectParams& params)
{
    // An absent option leaves the params from the caller unchanged.
    if (!e.options.Has("portion"))
        return true;
    std::string sig, range, from, to;
    if (!SplitRange(e.options.Get("portion"), ":", sig, range) || !SplitRange(range, "..", from, to))
        return e.Fail("--portion is N/D:FROM..TO");
    const std::vector<std::string>& sigs = form.SignatureEntries();
    // The search starts at entry 1, so entry 0 is never matched by a signature text.
    const auto it = std::find(sigs.begin() + 1, sigs.end(), sig);
    if (it == sigs.end())
        return e.Fail("--portion: " + sig + " is not a time signature of the song");
    form.ChooseSignature(int(it - sigs.begin()));
    // Params are taken again after the signature is chosen, so they carry it; the portion ticks
    // then overwrite their two fields.
    params = form.Params();
    // The measure length is the high end's maximum plus one; e.g. a maximum of 1919 gives 1920, so
    // each tick must lie in -1919..1919.
    const int64_t length = int64_t(form.Portion(SelectForm::kHigh).max) + 1;
    const std::optional<int64_t> a = Number(from), b = Number(to);
    if (!a || !b || *a <= -length || *a >= length || *b <= -length || *b >= length)
        return e.Fail("--portion's ticks lie within a measure of " + std::to_string(length) + " ticks");
    params.portionFrom = int32_t(*a);
    params.portionTo = int32_t(*b);
    return true;
}

// Selects events in a song read from argv[2] and prints them; options start at argv[3] and no
// flags are accepted.
int RunSelect(int argc, char** argv)
{
    Options options;
    std::string error;
    if (argc < 3 || argv[2][0] == '-' || !ReadOptions(argc, argv, 3, {}, options, error))
        return Usage(error.empty() ? "select SONG comes first" : error);
    ToolSong s;
    s.messages.SetQuiet(true);
    const bool loaded = s.Load(argv[2]);
    // Load messages are printed whether or not the load succeeded.
    PrintMessages(s, 0);
    if (!loaded)
        return kExitFailed;
    Edit e(s);
    e.options = options;
    TrackSet set;
    static const std::map<std::string, EventKind> kKinds = {{"tempo", EventKind::Tempo},
                                                            {"timesig", EventKind::TimeSig},
                                                            {"keysig", EventKind::KeySig},
                                                            {"text", EventKind::MetaTxt},
                                                            {"mci", EventKind::Own},
                                                            {"wave", EventKind::Wave},
                                                            {"note", EventKind::NoteOn},
                                                            {"keypressure", EventKind::KeyPres},
                                                            {"controller", EventKind::CtrlChg},
                                                            {"program", EventKind::PgmChg},
                                                            {"chanpressure", EventKind::CnlPres},
                                                            {"bend", EventKind::PtchBnd},
                                                            {"sysex", EventKind::SysEx}};
    // Any refusal here goes straight to the usage text, as with the other refusals in this
    // function.
    if (!e.Only({"tracks", "kind", "time", "channels", "values", "second", "length", "portion"}) ||
        !e.Tracks(set) || !e.Need("kind"))
        return Usage(e.error);
    const auto kind = kKinds.find(options.Get("kind"));
    if (kind == kKinds.end())
        return Usage(
            "--kind is tempo, timesig, keysig, text, mci, wave, note, keypressure, controller, program, "
            "chanpressure, bend or sysex");
    // The form is built over the listed tracks and the song's time values, with patch numbers
    // counted from kPatchBase.
    SelectForm form(s.song, set, e.Time(), ShippedPatches::kPatchBase);
    form.ChooseKind(SelectKindEntry(kind->second));
    // The command line reads every time; the song's To does not limit it.
    form.Set(SelectForm::kTime, SelectForm::kHigh, form.Field(SelectForm::kTime, SelectForm::kHigh).max);
    SelectParams params;
    // Each range is read only when given; the first one refused ends the run with its message.
    if (!SelectRange(e, form, "time", SelectForm::kTime) ||
        !SelectRange(e, form, "channels", SelectForm::kChannel) ||
        !SelectRange(e, form, "values", SelectForm::kValue) ||
        !SelectRange(e, form, "second", SelectForm::kSecond) ||
        !SelectRange(e, form, "length", SelectForm::kLength))
        return Usage(e.error);
    // Refuses the run when any range's high end lies below its low end.
    if (!form.CanApply())
        return Usage("a range runs downwards");
    params = form.Params();
    if (!SelectPortion(e, form, params))
        return Usage(e.error);

    // Each listed track's events are selected, and the dump below prints only selected events.
    for (int track : set.tracks)
        SelectEvents(s.song, track, params, false);
    std::printf("%s\n", kDumpHeader);
    for (int track : set.tracks) {
        const Track& t = s.song.tracks[track];
        // A track whose events are not built prints nothing.
        for (int32_t i = 0; t.eventsBuilt && i < t.eventCount; ++i)
            if (t.events[size_t(i)].Selected())
                PrintEventLine(s.song, track, t.events[size_t(i)]);
    }
    std::printf("%lld Selected Events\n", static_cast<long long>(SelectedEventCount(s.song, set.tracks)));
    // Any message shown since the load, load messages included, makes the exit code a failure even
    // though the selection was printed.
    return s.messages.shown().empty() ? kExitOk : kExitFailed;
}

// Prints the title and lines of information for one track of a song read from argv[2].
int RunTrackInfo(int argc, char** argv)
{
    Options options;
    std::string error;
    if (argc < 3 || argv[2][0] == '-' || !ReadOptions(argc, argv, 3, {}, options, error))
        return Usage(error.empty() ? "info SONG comes first" : error);
    ToolSong s;
    s.messages.SetQuiet(true);
    const bool loaded = s.Load(argv[2]);
    PrintMessages(s, 0);
    if (!loaded)
        return kExitFailed;
    Edit e(s);
    e.options = options;
    int track = 0;
    if (!e.Only({"track"}) || !e.Track(track, false))
        return Usage(e.error);
    // Patch names come from the shipped patches, which report into the song's messages; the lambda
    // passes port, channel, program and bank through to them.
    const ShippedPatches patches(s.messages);
    const TrackInfo info = TrackInformation(s.song, track, e.Time(), ShippedPatches::kPatchBase,
                                            [&](int port, int channel, int program, int bank) {
                                                return patches.Name(port, channel, program, bank);
                                            });
    std::printf("%s\n", info.title.c_str());
    for (const std::string& line : info.lines)
        std::printf("%s\n", line.c_str());
    // Succeeds whatever messages were shown while loading.
    return kExitOk;
}

}  // namespace

// True for every op in kOps and for select and info, the names RunTrackEdit handles.
bool IsTrackEditOp(const char* op)
{
    return kOps.count(op) > 0 || !std::strcmp(op, "select") || !std::strcmp(op, "info");
}

const char* TrackEditUsage()
{
    return kUsage;
}

// argv[1] is the op, argv[2] the input and argv[3] the output for the ops in kOps.
int RunTrackEdit(int argc, char** argv)
{
    const std::string op = argv[1];
    if (op == "select")
        return RunSelect(argc, argv);
    if (op == "info")
        return RunTrackInfo(argc, argv);
    // IN.mid and OUT.mid must both come before any option.
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
        return Usage("OP IN.mid OUT.mid come first");
    Options options;
    std::string error;
    // delete-sources is the one flag accepted; everything else must be a valued option.
    if (!ReadOptions(argc, argv, 4, {"delete-sources"}, options, error))
        return Usage(error);
    if (options.flags.count("delete-sources") && op != "merge")
        return Usage("--delete-sources goes with merge");

    ToolSong s;
    s.messages.SetQuiet(true);
    if (!s.Load(argv[2])) {
        PrintMessages(s, 0);
        return kExitFailed;
    }
    PrintMessages(s, 0);
    // The count after loading, so that only messages raised by the op itself count as reported.
    const size_t loaded = s.messages.shown().size();
    Edit e(s);
    e.options = options;
    // kOps.at throws std::out_of_range for a name missing from the table; IsTrackEditOp accepts
    // exactly the names handled here.
    if (!kOps.at(op)(e))
        return Usage(e.error);
    PrintMessages(s, loaded);
    // A message from the op makes the exit code a failure, yet the song is still saved below.
    const bool reported = s.messages.shown().size() > loaded;
    // A tool run keeps no backups.
    s.files.settings.useBak = false;
    // Taken so that only messages raised while saving are printed after the save.
    const size_t beforeSave = s.messages.shown().size();
    const bool saved = OnSaveDocument(s.files, argv[3]);
    PrintMessages(s, beforeSave);
    // Success needs both a saved file and no message from the op.
    return saved && !reported ? kExitOk : kExitFailed;
}

}  // namespace kv::tool
