// kvtool info: what a song file holds, track by track, and every message
// its load raised.
#include <cstdio>
#include <cstring>
#include <string>

#include "song/songtext.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"

namespace kv::tool {
namespace {

// One track's row of the report, shared by the text and JSON printers.
struct TrackInfo {
    int number;
    std::string name;
    std::string instrument;
    int port;
    std::string channel;  // 1..16, "several" or "-"
    int32_t events;
    int32_t notes;
    int32_t length;
};

// The channel stays "-" unless the track is in one-channel or several-channel mode. The note count
// stays 0 when the track's events are not built.
TrackInfo Describe(Song& song, int i)
{
    const Track& t = song.tracks[i];
    TrackInfo info{i, DisplayText(t.name), DisplayText(t.instrument), t.port, "-", t.eventCount, 0, t.length};
    if (t.channelMode == kOneChannel)
        info.channel = std::to_string(t.channel + 1);
    else if (t.channelMode == kSeveralChannels)
        info.channel = "several";
    if (t.eventsBuilt) {
        // Notes mix unpredictably with other events: counted without a branch.
        int32_t notes = 0;
        const Event* events = t.events.data();
        for (int32_t k = 0; k < t.eventCount; ++k)
            notes += events[k].Kind() == EventKind::NoteOn;
        info.notes = notes;
    }
    return info;
}

// A JSON string of text shown as the song shows it: the bytes of a name or
// a path need not be UTF-8, and JSON must be.
std::string Json(const std::string& bytes)
{
    std::string out = "\"";
    for (const unsigned char c : DisplayText(bytes)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

void PrintJson(const char* path, bool loaded, ToolSong& s)
{
    std::printf("{\"file\": %s, \"loaded\": %s, \"format\": %d, \"timebase\": %d, \"tracks\": [",
                Json(path).c_str(), loaded ? "true" : "false", s.files.fileFormat, s.song.timebase);
    for (int i = 0; i < s.song.trackCount; ++i) {
        const TrackInfo t = Describe(s.song, i);
        // "-" becomes JSON null and "several" becomes a quoted string; a channel number is written
        // as a bare JSON number.
        const std::string channel = t.channel == "-"         ? "null"
                                    : t.channel == "several" ? "\"several\""
                                                             : t.channel;
        // Each track after the first is preceded by a comma, so the array stays valid JSON.
        std::printf(
            "%s\n  {\"number\": %d, \"name\": %s, \"instrument\": %s, \"port\": %d, \"channel\": %s, "
            "\"events\": %d, \"notes\": %d, \"length\": %d}",
            i ? "," : "", t.number, Json(t.name).c_str(), Json(t.instrument).c_str(), t.port, channel.c_str(),
            t.events, t.notes, t.length);
    }
    std::printf("],\n \"messages\": [");
    bool first = true;
    // The messages are every message the load raised, printed in the same comma-first style as the
    // tracks.
    for (const auto& m : s.messages.shown()) {
        std::printf("%s\n  {\"number\": %d, \"text\": %s}", first ? "" : ",", m.number, Json(m.text).c_str());
        first = false;
    }
    std::printf("]}\n");
}

void PrintText(const char* path, bool loaded, ToolSong& s)
{
    std::printf("file: %s\nloaded: %s\nformat: %d\ntimebase: %d\ntracks: %d\n", DisplayText(path).c_str(),
                loaded ? "yes" : "no", s.files.fileFormat, s.song.timebase, s.song.trackCount);
    if (s.song.trackCount > 0)
        std::printf("track\tname\tinstrument\tport\tchannel\tevents\tnotes\tlength\n");
    for (int i = 0; i < s.song.trackCount; ++i) {
        const TrackInfo t = Describe(s.song, i);
        std::printf("%d\t%s\t%s\t%d\t%s\t%d\t%d\t%d\n", t.number, t.name.c_str(), t.instrument.c_str(),
                    t.port, t.channel.c_str(), t.events, t.notes, t.length);
    }
    std::printf("messages: %zu\n", s.messages.shown().size());
    for (const auto& m : s.messages.shown())
        std::printf("%d\t%s\n", m.number, DisplayText(m.text).c_str());
}

int Usage()
{
    std::fprintf(stderr, "usage: kvtool info FILE [--json] [--answer yes|no]\n");
    return kExitUsage;
}

}  // namespace

int RunInfo(int argc, char** argv)
{
    const char* path = nullptr;
    bool json = false;
    // The answer given to ToolSong; it is yes unless --answer no is passed.
    bool yes = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (!std::strcmp(argv[i], "--answer") && i + 1 < argc) {
            const char* a = argv[++i];
            if (std::strcmp(a, "yes") && std::strcmp(a, "no"))
                return Usage();
            yes = !std::strcmp(a, "yes");
        } else if (argv[i][0] == '-' || path) {
            return Usage();
        } else {
            path = argv[i];
        }
    }
    if (!path)
        return Usage();
    ToolSong s(yes);
    s.messages.SetQuiet(true);  // the messages are part of the report below
    // The report is printed even when loading fails, showing whatever was read and the messages
    // raised; only the exit code reflects the failure.
    const bool loaded = s.Load(path);
    if (json)
        PrintJson(path, loaded, s);
    else
        PrintText(path, loaded, s);
    return loaded ? kExitOk : kExitFailed;
}

}  // namespace kv::tool
