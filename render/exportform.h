#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct Song;

// "Export Audio": the file, its rate and depth, the part of the song and
// the tail, remembered for the program's run. OK needs a file name; one
// without an extension gets ".wav", and one with another extension is
// refused.
struct ExportAudioForm {
    static constexpr int32_t kRates[] = {44100, 48000};
    static constexpr int32_t kBits[] = {16, 24};
    static constexpr double kMaxTail = 60.0;

    std::string path;
    int rate = 0;         // index into kRates
    int bits = 0;         // index into kBits
    bool fromTo = false;  // the song's From to To, else the whole song
    double tail = 2.0;    // seconds, 0..kMaxTail

    // The file written: path, with ".wav" added when it has no extension.
    std::string Target() const;
    bool CanAccept() const;
    // The arguments of "kvtool render" for the song saved at songFile, with
    // progress reports, through the SoundFont Play uses ("": the installed
    // one).
    std::vector<std::string> RenderArguments(const Song& song, const std::string& songFile,
                                             const std::string& soundFont) const;
};

// The first file name of a song's audio export: the song's name with
// ".wav" in folder, "song.wav" for a song without a file.
std::string DefaultExportPath(const std::string& songPath, const std::string& folder);

}  // namespace kv
