/*
 * Turns the Export Audio form's choices into a target file name, a check for OK and the argument
 * list of a render command, and proposes a default file name. Target is shared by CanAccept and
 * RenderArguments, so the file that is checked is the file that is rendered.
 */
#include "render/exportform.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "render/audiofile.h"
#include "song/song.h"

namespace kv {

std::string ExportAudioForm::Target() const
{
    // A folder ("/music/") names no file: it stays as typed and is refused.
    const std::filesystem::path p(path);
    // A name with an extension is kept as typed, for CanAccept to judge. "/tmp/take.mp3" stays and
    // is refused, while "/tmp/take" becomes "/tmp/take.wav".
    if (path.empty() || p.filename().empty() || !p.extension().empty())
        return path;
    return path + ".wav";
}

bool ExportAudioForm::CanAccept() const
{
    AudioFileWriter::Format format;
    const std::string target = Target();
    return !target.empty() && !std::filesystem::path(target).filename().empty() &&
           AudioFileWriter::FormatOf(target, format) && tail >= 0 && tail <= kMaxTail;
}

std::vector<std::string> ExportAudioForm::RenderArguments(const Song& song, const std::string& songFile,
                                                          const std::string& soundFont) const
{
    char tailText[32];
    // The tail is clamped to 0..kMaxTail and printed with three decimals, so 0.5 becomes "0.500".
    std::snprintf(tailText, sizeof tailText, "%.3f", std::clamp(tail, 0.0, kMaxTail));
    // An index outside 0..1 takes the nearer end of kRates or kBits rather than being refused.
    std::vector<std::string> args = {"render",    songFile,
                                     "-o",        Target(),
                                     "--rate",    std::to_string(kRates[std::clamp(rate, 0, 1)]),
                                     "--bits",    std::to_string(kBits[std::clamp(bits, 0, 1)]),
                                     "--tail",    tailText,
                                     "--progress"};
    if (!soundFont.empty())
        args.insert(args.end(), {"--soundfont", soundFont});
    if (fromTo) {
        // The range comes from the song's own From and To, not from the form.
        args.insert(args.end(), {"--from", std::to_string(song.from), "--to", std::to_string(song.to)});
    }
    return args;
}

std::string DefaultExportPath(const std::string& songPath, const std::string& folder)
{
    const std::string stem = songPath.empty() ? "song" : std::filesystem::path(songPath).stem().string();
    return (std::filesystem::path(folder) / (stem + ".wav")).string();
}

}  // namespace kv
