#pragma once

#include <cstdio>
#include <string>

#include "files/songfiles.h"
#include "song/wavetable.h"
#include "platform/consolemessages.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/songreset.h"

namespace kv::tool {

// The commands that load a song file.
int RunInfo(int argc, char** argv);       // kvtool info FILE [--json] [--answer yes|no]
int RunDump(int argc, char** argv);       // kvtool dump FILE
int RunConvert(int argc, char** argv);    // kvtool convert IN OUT
int RunMaps(int argc, char** argv);       // kvtool maps FILE
int RunTimes(int argc, char** argv);      // kvtool times FILE TICK... [--format 0..4]
int RunTracks(int argc, char** argv);     // kvtool tracks SONG [--format 0..4]
int RunTrack(int argc, char** argv);      // kvtool track OP IN OUT --tracks LIST [options]
int RunEvents(int argc, char** argv);     // kvtool events SONG [--tracks LIST] [--format 0..4] [...]
int RunTimebase(int argc, char** argv);   // kvtool timebase IN OUT --to N
int RunFit(int argc, char** argv);        // kvtool fit IN OUT --length H:MM:SS.mmm
int RunImportRol(int argc, char** argv);  // kvtool import-rol FILE.rol -o OUT [--patch NAME=N]... [...]
int RunPiano(int argc, char** argv);      // kvtool piano SONG --track N [...]
int RunScore(int argc, char** argv);      // kvtool score SONG --symbols | -o OUT.pdf [...]
int RunWave(int argc, char** argv);       // kvtool wave info|add|list|extract ...

// kvtool dump's form of an event: its header line, and one line per event
// (track, time, kind, channel, data1, data2, value or payload size, payload).
inline constexpr const char* kDumpHeader = "track\ttime\tkind\tchannel\tdata1\tdata2\tvalue\tpayload";
void PrintEventLine(const Song& song, int track, const Event& e);

// A song as the program holds one, with the messages on the terminal: every
// question gets the fixed answer, so a scripted run never waits.
struct ToolSong {
    explicit ToolSong(bool answerYes = true, std::FILE* out = stderr) : messages(out, answerYes)
    {
        song.messages = &messages;
        song.timeMaps = &maps;
        ResetSong(song);
    }
    ToolSong(const ToolSong&) = delete;
    ToolSong& operator=(const ToolSong&) = delete;

    bool Load(const std::string& path) { return LoadSong(files, path); }

    Song song;
    TimeMapBuilder maps;
    ConsoleMessages messages;
    SongFiles files{song};
};

}  // namespace kv::tool
