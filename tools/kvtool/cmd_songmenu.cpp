// kvtool timebase, fit and import-rol: the Song menu's rescaling commands and
// File Import ROL on the program's own song, scaling worker and ROL reader.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/rolimport.h"
#include "settings/settings.h"
#include "song/timebase.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/inisettings.h"
#include "trackops/fittotime.h"
#include "trackops/songforms.h"
#include "trackops/songtimebase.h"

namespace kv::tool {
namespace {

// Prints the command's own usage text after "usage: kvtool " and returns kExitUsage, so bad
// arguments end the run with the usage exit code rather than a failure.
int Usage(const char* usage)
{
    std::fprintf(stderr, "usage: kvtool %s\n", usage);
    return kExitUsage;
}

// Reads a whole decimal number with strtol and rejects empty text, trailing characters, overflow
// and anything outside lo..hi; for example "960" with 48..960 gives 960, while "96x" fails because
// end stops at the 'x'.
std::optional<long> Number(const char* text, long lo, long hi)
{
    char* end = nullptr;
    // strtol sets errno only on overflow, so a value left from an earlier call would otherwise
    // reject good input.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// IN OUT and one option with a value, in any order.
struct InOut {
    const char* in = nullptr;
    const char* out = nullptr;
    const char* value = nullptr;
};

// Takes two positional paths and the one option in any order, such as "IN OUT --to 480" or "--to
// 480 IN OUT"; a repeated option, the option without a value, any other dash argument or a third
// path makes it fail.
bool ParseInOut(int argc, char** argv, const char* option, InOut& a)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], option) && i + 1 < argc && !a.value)
            a.value = argv[++i];
        else if (argv[i][0] == '-')
            return false;
        else if (!a.in)
            a.in = argv[i];
        else if (!a.out)
            a.out = argv[i];
        else
            return false;
    }
    // All three are required, so a missing path or value sends the caller to its usage text.
    return a.in && a.out && a.value;
}

// The song as it stands, written over OUT (no backup); the exit code of the
// run: 1 when anything reported a message.
int Save(ToolSong& s, const char* out)
{
    // Writing without a backup lets a run overwrite OUT, even when OUT is IN, without leaving a
    // second file behind.
    s.files.settings.useBak = false;
    if (!OnSaveDocument(s.files, out))
        return kExitFailed;
    // A save that succeeded still exits with kExitFailed when loading, rescaling or saving
    // reported any message, so scripts notice warnings.
    return s.messages.shown().empty() ? kExitOk : kExitFailed;
}

}  // namespace

int RunTimebase(int argc, char** argv)
{
    constexpr const char* kUsage = "timebase IN.mid OUT.mid --to N   (N: 48, 72, ..., 960)";
    InOut a;
    if (!ParseInOut(argc, argv, "--to", a))
        return Usage(kUsage);
    const std::optional<long> to = Number(a.value, kLowestTimebase, kHighestTimebase);
    // The range check only bounds the number; IsPlayableTimebase then keeps only the timebases the
    // program offers.
    if (!to || !IsPlayableTimebase(int32_t(*to)))
        return Usage(kUsage);
    ToolSong s;
    if (!s.Load(a.in))
        return kExitFailed;
    // Rescales the loaded song in place; Save then writes the result.
    ChangeTimebase(s.song, int32_t(*to));
    return Save(s, a.out);
}

int RunFit(int argc, char** argv)
{
    constexpr const char* kUsage = "fit IN.mid OUT.mid --length H:MM:SS.mmm";
    InOut a;
    if (!ParseInOut(argc, argv, "--length", a))
        return Usage(kUsage);
    ToolSong s;
    if (!s.Load(a.in))
        return kExitFailed;
    // Read as the dialog's clock field reads typed text; the field takes
    // nothing outside half to twice the song's time.
    FitToTimeForm form(s.song);
    const uint32_t target = ParseClockText(a.value);
    // When the target is rejected, two copies of the form are set to its Min and Max so the
    // accepted range prints in the same clock text the user typed.
    if (!form.Accepts(target)) {
        FitToTimeForm low = form, high = form;
        low.Set(form.Min());
        high.Set(form.Max());
        std::fprintf(stderr, "kvtool fit: %s is outside %s..%s\n", a.value, low.ClockText().c_str(),
                     high.ClockText().c_str());
        return kExitFailed;
    }
    FitToTime(s.song, target);
    return Save(s, a.out);
}

int RunImportRol(int argc, char** argv)
{
    constexpr const char* kUsage =
        "import-rol FILE.rol -o OUT.mid [--patch NAME=N]... [--no-pitch] [--settings FILE]\n"
        "  N: the program 0..127 the instrument NAME gets";
    const char* in = nullptr;
    const char* out = nullptr;
    const char* settingsPath = nullptr;
    bool pitch = true;
    std::vector<std::pair<std::string, int32_t>> patches;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "-o") && value) {
            out = argv[++i];
        } else if (!std::strcmp(argv[i], "--settings") && value) {
            settingsPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--no-pitch")) {
            pitch = false;
        } else if (!std::strcmp(argv[i], "--patch") && value) {
            const std::string text = argv[++i];
            // The last '=' splits the argument, so "Piano=0" gives the name "Piano" and program 0,
            // and a name that holds '=' keeps all but the last one.
            const size_t eq = text.rfind('=');
            const std::optional<long> n =
                eq == std::string::npos ? std::nullopt : Number(text.c_str() + eq + 1, 0, 127);
            if (!n)
                return Usage(kUsage);
            patches.emplace_back(text.substr(0, eq), int32_t(*n));
        } else if (argv[i][0] == '-' || in) {
            return Usage(kUsage);
        } else {
            in = argv[i];
        }
    }
    if (!in || !out)
        return Usage(kUsage);

    std::unique_ptr<IniSettings> store;
    RolOptions options;
    bool remember = false;
    // With a settings file, the pitch wheel, wave preparation and save-patches choices come from
    // it, with a default Settings supplying each value it lacks.
    if (settingsPath) {
        store = std::make_unique<IniSettings>(settingsPath);
        const Settings defaults;
        options.pitchWheel = store->GetInt(kProgramAppKey, kEditorSection, "ROLPWhl", defaults.rolPWhl) != 0;
        options.wavePrep = store->GetInt(kProgramAppKey, kEditorSection, "WAVEPrep", defaults.wavePrep);
        options.remembered = store.get();
        remember = store->GetInt(kProgramAppKey, kEditorSection, "ROLSvPat", defaults.rolSvPat) != 0;
    }
    // --no-pitch switches the pitch wheel off whatever the settings file says; the file can never
    // switch it on against the flag.
    options.pitchWheel = options.pitchWheel && pitch;

    ToolSong s;
    std::vector<RolInstrument> instruments;
    if (!ImportRolFile(s.song, in, options, instruments))
        return kExitFailed;
    // Each --patch must name at least one instrument exactly; every instrument with that name gets
    // the program, and an unknown name ends the run before anything is written.
    for (const auto& [name, program] : patches) {
        bool found = false;
        for (RolInstrument& r : instruments)
            if (r.name == name) {
                r.program = program;
                found = true;
            }
        if (!found) {
            std::fprintf(stderr, "kvtool import-rol: the song has no instrument \"%s\"\n", name.c_str());
            return kExitFailed;
        }
    }
    // The store goes in only when remember is set, and remember can be set only where the store
    // was created, so the Save below never runs on a null store.
    ApplyRolPatches(s.song, instruments, remember ? store.get() : nullptr);
    if (remember && !store->Save()) {
        std::fprintf(stderr, "kvtool import-rol: cannot write %s\n", settingsPath);
        return kExitFailed;
    }
    // The final program of each instrument goes to standard output as a tab-separated table.
    std::printf("instrument\tprogram\n");
    for (const RolInstrument& r : instruments)
        std::printf("%s\t%d\n", r.name.c_str(), r.program);
    return Save(s, out);
}

}  // namespace kv::tool
