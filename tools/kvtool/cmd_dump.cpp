// kvtool dump: every Event of a loaded song, one tab-separated line each.
#include <cstdio>
#include <cstring>
#include <string>

#include "song/event.h"
#include "song/songtext.h"
#include "song/timetext.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"

namespace kv::tool {
namespace {

// Text as text (UTF-8, as the song shows it), with the characters that
// would break a line or a column escaped; everything else as hexadecimal
// bytes.
std::string PayloadText(const Event& e, const uint8_t* p, int32_t size)
{
    if (!p || size <= 0)
        return "";
    if (e.Kind() != EventKind::MetaTxt)
        return FormatHexBytes(p, size_t(size), false);
    const char* text = reinterpret_cast<const char*>(p);
    std::string out;
    for (const char c : DisplayText(std::string_view(text, strnlen(text, size_t(size))))) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

}  // namespace

void PrintEventLine(const Song& song, int i, const Event& e)
{
    const Track& t = song.tracks[i];
    std::string channel = "-";
    if (e.IsChannelKind())
        channel = std::to_string(e.Channel() + 1);
    int32_t value = e.value;
    std::string payload;
    if (e.HasPayload()) {
        value = t.heap.PayloadSize(e.value);
        payload = PayloadText(e, t.heap.Payload(e.value), value);
    }
    // A program change keeps its bank across data2 and the flags: show the
    // bank itself, or - when the change has none.
    std::string data2 = std::to_string(e.data2);
    if (e.Kind() == EventKind::PgmChg)
        data2 = e.Bank() < 0 ? "-" : std::to_string(e.Bank());
    const std::string kind(EventKindLabel(e.Kind()));
    std::printf("%d\t%d\t%s\t%s\t%d\t%s\t%d\t%s\n", i, e.time, kind.c_str(), channel.c_str(), e.data1,
                data2.c_str(), value, payload.c_str());
}

namespace {

void DumpTrack(Song& song, int i)
{
    const Track& t = song.tracks[i];
    if (!t.eventsBuilt)
        return;
    for (int32_t k = 0; k < t.eventCount; ++k)
        PrintEventLine(song, i, t.events[size_t(k)]);
}

}  // namespace

int RunDump(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: kvtool dump FILE\n");
        return kExitUsage;
    }
    ToolSong s;
    if (!s.Load(argv[1]))
        return kExitFailed;
    std::printf("%s\n", kDumpHeader);
    for (int i = 0; i < s.song.trackCount; ++i)
        DumpTrack(s.song, i);
    return kExitOk;
}

}  // namespace kv::tool
