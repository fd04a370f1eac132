/*
 * Writes stereo float audio through libsndfile into a hidden temporary file beside the target, and
 * moves it onto the target only in Commit. Open picks WAV or FLAC from the name and creates the
 * temporary file, and Write interleaves and appends frames. Then either Commit renames the file,
 * or Discard closes and deletes it; Open and the destructor also run Discard. Open sets m_file and
 * m_temporary together, and Commit and Discard clear them.
 */
#include "render/audiofile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kv {

namespace {

bool EndsWith(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    // Compares from the ends and ignores ASCII case, so "take.WAV" matches ".wav".
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

AudioFileWriter::~AudioFileWriter()
{
    Discard();
}

bool AudioFileWriter::FormatOf(const std::string& path, Format& format)
{
    if (EndsWith(path, ".wav"))
        format = Format::Wav;
    else if (EndsWith(path, ".flac"))
        format = Format::Flac;
    else
        return false;
    return true;
}

bool AudioFileWriter::Open(const std::string& path, int32_t sampleRate, int32_t bits)
{
    // Drops any file still open from an earlier Open and deletes its temporary file.
    Discard();
    Format format;
    if (!FormatOf(path, format) || (bits != 16 && bits != 24))
        return false;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = (format == Format::Wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) |
                  (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
    // Beside the target, so that the rename stays on one file system; the
    // process id keeps two renders to one name apart.
    const std::filesystem::path target(path);
    // For "/music/take.wav" in process 1234 this gives "/music/.take.wav.1234.part".
    m_temporary =
        (target.parent_path() / ("." + target.filename().string() + "." + std::to_string(getpid()) + ".part"))
            .string();
    m_file = sf_open(m_temporary.c_str(), SFM_WRITE, &info);
    if (m_file == nullptr) {
        m_temporary.clear();
        return false;
    }
    // Float samples beyond -1..1 are clipped when converted to the file's integer samples.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_path = path;
    m_frames = 0;
    return true;
}

bool AudioFileWriter::Write(const float* left, const float* right, int32_t frames)
{
    if (m_file == nullptr)
        return false;
    constexpr int32_t kChunk = 1024;
    // Works through m_buffer 1024 frames at a time. m_frames grows only when every frame of the
    // call was written.
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(kChunk, frames - done);
        for (int32_t i = 0; i < n; ++i) {
            m_buffer[2 * i] = left[done + i];
            m_buffer[2 * i + 1] = right[done + i];
        }
        if (sf_writef_float(m_file, m_buffer, n) != n)
            return false;
        done += n;
    }
    m_frames += frames;
    return true;
}

bool AudioFileWriter::Commit()
{
    if (m_file == nullptr)
        return false;
    // Renames only a file that closed without error. The error_code overloads put failures in ec
    // instead of throwing.
    const bool closed = sf_close(m_file) == 0;
    m_file = nullptr;
    std::error_code ec;
    if (closed)
        std::filesystem::rename(m_temporary, m_path, ec);
    if (!closed || ec) {
        std::filesystem::remove(m_temporary, ec);
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

void AudioFileWriter::Discard()
{
    if (m_file != nullptr)
        sf_close(m_file);
    m_file = nullptr;
    if (!m_temporary.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temporary, ec);
    }
    m_temporary.clear();
}

}  // namespace kv
