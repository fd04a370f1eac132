// kvtool wave: a wave file described as the Wave dialog shows it, waves
// added to a song with a Wave event, the song's waves listed and extracted,
// all through the program's own wave reading and writing.
#include <cstdio>
#include <string>

#include "files/wavefile.h"
#include "platform/waveformat.h"
#include "song/eventops.h"
#include "song/trackstore.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/tooltime.h"
#include "tools/kvtool/trackargs.h"

namespace kv::tool {
namespace {

constexpr const char* kUsage =
    "usage: kvtool wave info FILE.wav\n"
    "       kvtool wave add SONG FILE.wav --track N --time TIME -o OUT.mid\n"
    "       kvtool wave list SONG\n"
    "       kvtool wave extract SONG N -o OUT.wav\n"
    "TIME is ticks, or a time as typed in the program (\"5.2:000\", \"12:000\").\n";

// Prints the reason, then the whole usage text, to stderr and returns the usage exit code, so each
// check can end with `return Usage(...)`.
int Usage(const std::string& why)
{
    std::fprintf(stderr, "kvtool wave: %s\n%s", why.c_str(), kUsage);
    return kExitUsage;
}

std::string FormatName(const WaveFormat& f)
{
    // For an extensible header the sub tag decides the name and gets an "ext-" prefix, so an
    // extensible PCM file prints "ext-pcm". Any other tag falls through to hex, and that hex shows
    // f.tag, so an extensible file with another sub tag prints the extensible tag itself.
    const char* ext = f.tag == kWaveTagExtensible ? "ext-" : "";
    const uint16_t tag = f.tag == kWaveTagExtensible ? f.subTag : f.tag;
    if (tag == kWaveTagPcm)
        return std::string(ext) + "pcm";
    if (tag == kWaveTagFloat)
        return std::string(ext) + "float";
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(f.tag));
    return text;
}

int Info(int argc, char** argv)
{
    if (argc != 2)
        return Usage("info takes one file");
    ConsoleMessages messages;
    WaveEntry wave;
    if (!LoadWave(argv[1], wave, messages))
        return kExitFailed;
    // The duration is computed from the loaded wave before printing, because the hundredths column
    // shows it.
    wave.duration = WaveDuration(wave);
    const WaveFormat f = ReadWaveFormat(wave.format);
    // Prints one header line and one tab-separated data line. "bytes" is the size of the sample
    // data.
    std::printf("format\tchannels\trate\tbits\tbytes\thundredths\ttext\n%s\t%u\t%u\t%u\t%zu\t%u\t%s\n",
                FormatName(f).c_str(), unsigned(f.channels), unsigned(f.samplesPerSec),
                unsigned(f.bitsPerSample), wave.samples.size(), unsigned(wave.duration),
                WaveDescription(wave).c_str());
    return kExitOk;
}

int List(int argc, char** argv)
{
    if (argc != 2)
        return Usage("list takes one song");
    ToolSong s;
    if (!s.Load(argv[1]))
        return kExitFailed;
    std::printf("wave\tname\tbytes\thundredths\ttext\n");
    // Waves are numbered from 0 by their position in the song's list; extract takes the same
    // number.
    for (int32_t i = 0; i < s.song.waves.Count(); ++i) {
        const WaveEntry& w = s.song.waves.waves[size_t(i)];
        std::printf("%d\t%s\t%zu\t%u\t%s\n", i, w.name.c_str(), w.samples.size(), unsigned(w.duration),
                    WaveDescription(w).c_str());
    }
    return kExitOk;
}

int Add(int argc, char** argv)
{
    if (argc < 3)
        return Usage("add takes a song and a wave file");
    std::string trackText, timeText, out;
    // Options start after the song and the wave file (argv[1], argv[2]). Each of --track, --time
    // and -o needs a value and may appear only once; a repeat, a missing value or any other word
    // is a usage error.
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        std::string* value = a == "--track"  ? &trackText
                             : a == "--time" ? &timeText
                             : a == "-o"     ? &out
                                             : nullptr;
        if (!value || i + 1 >= argc || !value->empty())
            return Usage("unexpected argument '" + a + "'");
        *value = argv[++i];
    }
    if (trackText.empty() || timeText.empty() || out.empty())
        return Usage("add needs --track, --time and -o");
    // The track number is parsed here but range-checked only after Load, because the allowed range
    // depends on the song's track count.
    const std::optional<int64_t> track = Number(trackText);
    if (!IsTimeText(timeText))
        return Usage("'" + timeText + "' is not a time");
    ToolSong s;
    if (!s.Load(argv[1]))
        return kExitFailed;
    // The track may equal trackCount, one past the last existing track, as long as it stays below
    // kMaxTracks; a song of 3 tracks accepts 0 to 3.
    if (!track || *track < 0 || *track > s.song.trackCount || *track >= kMaxTracks)
        return Usage("--track takes 0.." + std::to_string(s.song.trackCount));
    // ParseToolTime reads ticks or a typed time against this song; a negative result means the
    // text gives no time in this song.
    const int32_t time = ParseToolTime(s.song, timeText);
    if (time < 0)
        return Usage("'" + timeText + "' is not a time in this song");
    WaveEntry wave;
    // AddWave appends the wave to the song's list, so the new wave's number is Count() - 1, the
    // value the Wave event stores.
    if (!LoadWave(argv[2], wave, s.messages) || !AddWave(s.song.waves, std::move(wave), s.messages))
        return kExitFailed;
    const int t = int(*track);
    Event e;
    e.time = time;
    e.status = uint8_t(EventKind::Wave);
    e.value = s.song.waves.Count() - 1;
    // The track is locked, room is reserved for one more event, the event is inserted, and the
    // track is unlocked. If Reserve fails, the track is unlocked with false before message 226 is
    // shown. Unlock is told whether the insert succeeded.
    if (!LockNotes(s.song, t, false))
        return kExitFailed;
    if (Reserve(s.song, t, s.song.tracks[t].eventCount + 1) != 0) {
        Unlock(s.song, t, false);
        s.messages.ShowInfo(226);
        return kExitFailed;
    }
    // InsertEvent returns a negative index on failure.
    const bool added = InsertEvent(s.song, t, e, -1, true) >= 0;
    Unlock(s.song, t, added);
    if (!added)
        return kExitFailed;
    // The result is written to the -o path; the input song file is not written.
    return OnSaveDocument(s.files, out) ? kExitOk : kExitFailed;
}

int Extract(int argc, char** argv)
{
    // Extract needs exactly SONG N -o OUT.wav; any other count or order is a usage error.
    if (argc != 5 || std::string(argv[3]) != "-o")
        return Usage("extract takes a song, a wave number and -o OUT.wav");
    const std::optional<int64_t> n = Number(argv[2]);
    if (!n || *n < 0)
        return Usage("'" + std::string(argv[2]) + "' is no wave number");
    ToolSong s;
    if (!s.Load(argv[1]))
        return kExitFailed;
    // The number is checked against the song only after loading. The message goes straight to
    // stderr with a failure exit, not a usage exit, since the arguments themselves were well
    // formed.
    if (*n >= s.song.waves.Count()) {
        std::fprintf(stderr, "kvtool wave: the song has %d waves, no wave %lld\n", s.song.waves.Count(),
                     static_cast<long long>(*n));
        return kExitFailed;
    }
    return SaveWave(argv[4], s.song.waves.waves[size_t(*n)], s.messages) ? kExitOk : kExitFailed;
}

}  // namespace

// argv[1] names the operation, and each handler receives argv shifted by one. Its argv[0] is then
// the operation name and its own arguments start at argv[1], which is why Add reads the song at
// argv[1] and its options from 3.
int RunWave(int argc, char** argv)
{
    if (argc < 2)
        return Usage("which operation?");
    const std::string op = argv[1];
    if (op == "--help") {
        std::printf("%s", kUsage);
        return kExitOk;
    }
    if (op == "info")
        return Info(argc - 1, argv + 1);
    if (op == "add")
        return Add(argc - 1, argv + 1);
    if (op == "list")
        return List(argc - 1, argv + 1);
    if (op == "extract")
        return Extract(argc - 1, argv + 1);
    return Usage("unknown operation '" + op + "'");
}

}  // namespace kv::tool
