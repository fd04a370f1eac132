// kvtool configure, reset-strings and reset: the MIDI Configure sheet's OK,
// the Reset page's OK and the Reset command, headless, on the program's own
// configuration and reset code and its settings (or a settings file).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/consolemessages.h"
#include "platform/qsettingsfiles.h"
#include "settings/programfolder.h"
#include "settings/settings.h"
#include "settings/settingsio.h"
#include "tools/kvtool/cmd_engine.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/inisettings.h"
#include "tools/kvtool/toolrun.h"
#include "transport/enginebinding.h"
#include "transport/midiconfigure.h"
#include "transport/resetpage.h"
#include "transport/resets.h"
#include "transport/resettable.h"

namespace kv::tool {

namespace {

constexpr const char* kConfigureUsage =
    "Usage: kvtool configure [--settings FILE] [--string] [--sync NAME] [--out NAME]... [--in NAME]...\n"
    "With device names, makes them the MIDI configuration as the MIDI Configure sheet's OK does:\n"
    "the sync input (none without --sync), the output ports and the record inputs in the order\n"
    "given; the engine opens them and the string is stored. Without names, shows the stored\n"
    "configuration. Prints role, number, name and key of each device, or with --string only\n"
    "the configuration string. --settings names the settings file (default the program's).\n";

constexpr const char* kResetStringsUsage =
    "Usage: kvtool reset-strings --port NAME [--settings FILE] [--auto-channel HEX] [--manual-channel HEX]\n"
    "                            [--auto-sysex HEX] [--manual-sysex HEX]\n"
    "Stores the reset strings of the output port NAME as the MIDI Options sheet's Reset page does;\n"
    "a string not given keeps what is stored (or the default), an empty one stores no bytes. Prints\n"
    "each string's settings key and bytes.\n";

constexpr const char* kResetUsage =
    "Usage: kvtool reset [--manual] [--settings FILE] [--capture OUT.tsv]\n"
    "Sends the reset sequence to every configured output port, the automatic one (sent at the end\n"
    "of a run) or with --manual the Reset command's. Prints port, name, short messages sent and\n"
    "whether the system exclusive reset went out. --capture writes what the capture port got, as\n"
    "kvtool play --capture does; the configuration must have it among its ports.\n";

// Prints the given text to standard error and returns kExitUsage, so each argument loop can leave
// in one statement; --help prints the same text to standard output with kExitOk instead.
int Usage(const char* text)
{
    std::fputs(text, stderr);
    return kExitUsage;
}

// The engine loaded and configured with config; false, having said why
// (298 when the configuration fails), when it cannot be.
bool StartEngine(EngineBinding& engine, const std::string& config, Messages& messages)
{
    // Loading must come before Reconfigure; a load that fails returns at once without message 298,
    // which is shown only when the loaded engine refuses the configuration string.
    if (!engine.EnsureLoaded())
        return false;
    if (engine.Reconfigure(config))
        return true;
    messages.ShowInfo(298);
    return false;
}

// The settings the commands read and write: a file of the tool's own form,
// or the program's files.
class ToolSettings {
public:
    // Exactly one of the two pointers is set: a path picks the tool's own file form, a null path
    // the program's settings files in the program folder. Store and Save test m_ini alone and rely
    // on this.
    explicit ToolSettings(const char* path)
    {
        if (path)
            m_ini = std::make_unique<IniSettings>(path);
        else
            m_program = std::make_unique<QSettingsFiles>(QSettingsFiles::ProgramFolder());
    }
    // The static_cast gives both branches of the conditional the common type SettingsStore&. The
    // reference stays valid only while this object lives, and each command keeps it for its whole
    // run.
    SettingsStore& Store() { return m_ini ? static_cast<SettingsStore&>(*m_ini) : *m_program; }
    bool Save() { return m_ini ? m_ini->Save() : m_program->Save(); }

private:
    std::unique_ptr<IniSettings> m_ini;
    std::unique_ptr<QSettingsFiles> m_program;
};

// Reads the program's settings (without handing them to an engine).
Settings ReadToolSettings(SettingsStore& store)
{
    Settings settings;
    // The Settings is returned by value, so each command has its own copy to hand to its
    // EngineBinding.
    ReadSettings(store, settings, true, ProgramFolder(), nullptr);
    return settings;
}

void PrintDevices(const ConfiguredDevices& devices)
{
    std::printf("role\tnumber\tname\tkey\n");
    const auto row = [](const char* role, size_t number, const std::string& name) {
        // The key is DeviceKeyOf of the name, the same function kvtool play uses to build the
        // numbers in a configuration string, so the printed key is how the device appears there.
        std::printf("%s\t%zu\t%s\t%u\n", role, number, name.c_str(), uint32_t(DeviceKeyOf(name)));
    };
    // The sync row appears only when a sync device is set. Outputs and inputs are numbered from 1,
    // each in its own sequence.
    if (!devices.sync.empty())
        row("sync", 1, devices.sync);
    for (size_t i = 0; i < devices.outputs.size(); ++i)
        row("output", i + 1, devices.outputs[i]);
    for (size_t i = 0; i < devices.inputs.size(); ++i)
        row("input", i + 1, devices.inputs[i]);
}

}  // namespace

int RunConfigure(int argc, char** argv)
{
    const char* settingsPath = nullptr;
    bool stringOnly = false;
    bool named = false;
    ConfiguredDevices wanted;
    for (int i = 1; i < argc; ++i) {
        // value is false for the last argument, so an option that needs a value but ends the
        // command line falls through to the usage branch.
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kConfigureUsage, stdout);
            return kExitOk;
        } else if (!std::strcmp(argv[i], "--string")) {
            stringOnly = true;
        } else if (!std::strcmp(argv[i], "--settings") && value) {
            settingsPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--sync") && value && wanted.sync.empty()) {
            wanted.sync = argv[++i];
            named = true;
        } else if (!std::strcmp(argv[i], "--out") && value) {
            wanted.outputs.emplace_back(argv[++i]);
            named = true;
        } else if (!std::strcmp(argv[i], "--in") && value) {
            wanted.inputs.emplace_back(argv[++i]);
            named = true;
        } else {
            return Usage(kConfigureUsage);
        }
    }
    ToolSettings files(settingsPath);
    Settings settings = ReadToolSettings(files.Store());
    ConsoleMessages messages(stderr, false);
    EngineBinding engine(messages, settings);
    // With names, the string is built from wanted. Without names, the stored string is used, so a
    // bare run reopens and shows the stored configuration.
    const std::string config = named ? BuildConfigString(wanted) : settings.config;
    // The engine is started before anything is written, so a configuration the engine refuses
    // never reaches the settings.
    if (!StartEngine(engine, config, messages))
        return kExitFailed;
    if (named) {
        // The user's choice is stored, as the program stores it.
        files.Store().WriteString(kMidiSupportAppKey, kGeneralSection, "Config", config);
        // The store write above only changes the store; Save puts it on disk, and failure here is
        // a failed run even though the engine already took the configuration.
        if (!files.Save()) {
            std::fprintf(stderr, "kvtool configure: cannot write the settings\n");
            return kExitFailed;
        }
    }
    if (stringOnly)
        std::printf("%s\n", config.c_str());
    else
        PrintDevices(ReadConfiguredDevices(*engine.Lib(), engine.OutputCount()));
    return kExitOk;
}

int RunResetStrings(int argc, char** argv)
{
    const char* settingsPath = nullptr;
    const char* port = nullptr;
    // Automatic channel, manual channel, automatic and manual system exclusive.
    const char* typed[4] = {};
    static const char* const kOptions[4] = {"--auto-channel", "--manual-channel", "--auto-sysex",
                                            "--manual-sysex"};
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kResetStringsUsage, stdout);
            return kExitOk;
        } else if (!std::strcmp(argv[i], "--settings") && value) {
            settingsPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--port") && value) {
            port = argv[++i];
        } else {
            int option = 0;
            // An option not matched above is looked up in kOptions, whose order matches typed. An
            // option given twice keeps its last value, and an unknown option (option 4) or one
            // with no value ends in usage.
            while (option < 4 && std::strcmp(argv[i], kOptions[option]) != 0)
                ++option;
            if (option == 4 || !value)
                return Usage(kResetStringsUsage);
            typed[option] = argv[++i];
        }
    }
    if (port == nullptr)
        return Usage(kResetStringsUsage);
    ToolSettings files(settingsPath);
    ResetTable table;
    table.SetStore(&files.Store());
    // Only this port's strings are loaded, so the stored values, or the defaults, are the starting
    // point that options not given leave in place.
    table.Load({port});
    ResetPageForm page(table);
    // Pass 0 chooses the automatic page and pass 1 the manual one, for row 0 of the table, the
    // only port loaded. Each pass takes typed[manual] as the channel text and typed[2 + manual] as
    // the system exclusive text, so pass 1 uses --manual-channel and --manual-sysex.
    for (int manual = 0; manual < 2; ++manual) {
        page.Choose(0, manual != 0);
        if (typed[manual])
            page.SetChannelText(typed[manual]);
        if (typed[2 + manual])
            page.SetSysExText(typed[2 + manual]);
    }
    ConsoleMessages messages(stderr, false);
    // Apply checks every text. A bad one shows message 410 naming which kind and which page, and
    // returns before anything is saved.
    if (const std::optional<ResetPageForm::BadText> bad = page.Apply(table)) {
        messages.ShowInfo(410, bad->sysex ? "system exclusive" : "channel",
                          bad->manual ? "manual" : "automatic");
        return kExitFailed;
    }
    for (int index = 0; index < kResetStrings; ++index) {
        // The length limit holds only for a settings file of the tool's form. Each string is
        // checked before table.Save, so a string that is too long leaves the file unchanged.
        if (settingsPath && table.String(0, index).size() > kMaxIniBinary) {
            std::fprintf(stderr, "kvtool reset-strings: a settings file keeps at most %zu bytes a string\n",
                         kMaxIniBinary);
            return kExitFailed;
        }
    }
    // table.Save writes the strings into the store, and files.Save then writes the store out; both
    // are needed.
    table.Save();
    if (!files.Save()) {
        std::fprintf(stderr, "kvtool reset-strings: cannot write the settings\n");
        return kExitFailed;
    }
    std::printf("key\tbytes\n");
    // Every one of the port's kResetStrings strings is printed, including those that kept their
    // stored or default value.
    for (int index = 0; index < kResetStrings; ++index)
        std::printf("%s\t%s\n", ResetKey(port, index).c_str(), ResetText(table.String(0, index)).c_str());
    return kExitOk;
}

int RunReset(int argc, char** argv)
{
    const char* settingsPath = nullptr;
    const char* capture = nullptr;
    bool manual = false;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kResetUsage, stdout);
            return kExitOk;
        } else if (!std::strcmp(argv[i], "--manual")) {
            manual = true;
        } else if (!std::strcmp(argv[i], "--settings") && value) {
            settingsPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--capture") && value) {
            capture = argv[++i];
        } else {
            return Usage(kResetUsage);
        }
    }
    ToolSettings files(settingsPath);
    Settings settings = ReadToolSettings(files.Store());
    ConsoleMessages messages(stderr, false);
    EngineBinding engine(messages, settings);
    // The stored configuration string is used, so the ports that receive the reset are the ones
    // the program would use.
    if (!StartEngine(engine, settings.config, messages))
        return kExitFailed;
    const MidiLibrary& lib = *engine.Lib();
    const ConfiguredDevices devices = ReadConfiguredDevices(lib, engine.OutputCount());
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> captureFile(nullptr, std::fclose);
    if (capture) {
        bool captured = false;
        // A capture needs the capture port among the opened outputs and all three capture
        // functions of the engine. Both are checked before anything is sent.
        for (const std::string& name : devices.outputs)
            captured = captured || name == "Kelvane Capture";
        if (!captured || !lib.CaptureClear || !lib.CaptureCount || !lib.CaptureRead) {
            std::fprintf(stderr, "kvtool reset: the configuration has no capture port\n");
            return kExitFailed;
        }
        // The file is opened before the reset goes out, so a path that cannot be written fails
        // without sending anything.
        captureFile.reset(std::fopen(capture, "w"));
        if (!captureFile) {
            std::fprintf(stderr, "kvtool reset: cannot write '%s'\n", capture);
            return kExitFailed;
        }
        // Earlier captured messages are dropped, so the file holds only this reset.
        lib.CaptureClear();
    }
    ResetTable table;
    table.SetStore(&files.Store());
    std::vector<PortResetCount> counts;
    // !manual picks the automatic sequence; counts gets one entry per port that was sent to.
    if (!SendResets(engine, settings, table, messages, !manual, &counts))
        return kExitFailed;
    std::printf("port\tname\tmessages\tsysex\n");
    for (size_t port = 0; port < counts.size(); ++port)
        std::printf("%zu\t%s\t%d\t%s\n", port + 1, devices.outputs[port].c_str(), counts[port].messages,
                    counts[port].sysex ? "yes" : "no");
    // release() gives up the unique_ptr's ownership, so its deleter no longer closes the file when
    // this function returns.
    if (captureFile && !WriteCapture(lib, captureFile.release(), capture, 0, "reset"))
        return kExitFailed;
    return kExitOk;
}

}  // namespace kv::tool
