#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/bytesource.h"
#include "files/filesettings.h"
#include "files/savestate.h"

namespace kv {

struct Song;
class FileOps;

// Everything loading and saving a song touches: the song (with its wave
// table), the settings in force and the document's save state. The document owns one;
// tests and kvtool make their own.
struct SongFiles {
    Song& song;
    FileSettings settings{};
    SaveState state{};
    FileOps* ops = nullptr;   // the file system the writer uses; null = the real one
    int32_t fileFormat = -1;  // the header's format number of the last file read
};

// --- reading ---------------------------------------------------------------
// A file chosen for File Open, opened and its header read: every question
// about the header has been answered and the song is still untouched. Every
// way a load can fail (the file does not open, its header is damaged or
// missing, the user declines a question) shows before the song changes, so
// a failed File Open leaves the open song as it was.
struct OpenedSong {
    std::string path;
    FileSource in;
    int32_t tracks = 0;  // chunks the header announces, at most 256
    int32_t timebase = 120;
    int32_t format = -1;
};
// Opens path and reads its header (messages 269 and 255 to 259). False
// leaves the song, its path and its state as they were.
bool OpenSongFile(SongFiles& files, const std::string& path, OpenedSong& opened);
// Reads an opened file as the song: the song is reset, the path becomes
// the document's. Chunk problems end the load at that chunk and keep what
// was read, so this cannot fail.
void LoadOpenedSong(SongFiles& files, OpenedSong& opened);
// OpenSongFile, then LoadOpenedSong. On failure the song is as it was.
bool LoadSong(SongFiles& files, const std::string& path);
// Appends the file's tracks after the song's last track, rescaled to the
// song's timebase. On failure the song is as it was.
bool MergeSong(SongFiles& files, const std::string& path);
// Loads settings.defaultSongFile as the song; false when it is missing or
// unreadable (the document then makes an empty song with a conductor track).
bool LoadDefaultSong(SongFiles& files);
// Reads "Standard MIDI File" clipboard data into tracks from first on; the
// tracks lose their wave events (clipboard data carries no waves).
bool ReadBlock(SongFiles& files, std::span<const uint8_t> block, int first);
// Opens the file and reads it into tracks from first on (0 = a load).
bool LoadFile(SongFiles& files, const std::string& path, int first);
// The common body of every read.
bool ReadFile(SongFiles& files, ByteSource& in, int first, bool fromClipboard);

// --- writing ---------------------------------------------------------------
// 0 success, 1 failure or cancelled. With neither flag it saves the document
// to state.documentPath; autoSave writes settings.autoSaveFile; toClipboard
// writes the selected tracks into *clipboard.
int WriteSong(SongFiles& files, bool toClipboard, bool autoSave, std::vector<uint8_t>* clipboard = nullptr);
// File Save / Save As: saves to path and makes it the document's path.
bool OnSaveDocument(SongFiles& files, const std::string& path);

}  // namespace kv
