#pragma once

#include <cstdint>
#include <string>

struct sf_private_tag;

namespace kv {

// An audio file being written: WAV or FLAC (by the name's extension), 16 or
// 24 bits, two channels. It is written under a temporary name beside the
// target and takes the target's name only at Commit, so a failed or
// cancelled render leaves neither a partial file nor a changed old one.
class AudioFileWriter {
public:
    enum class Format { Wav, Flac };

    AudioFileWriter() = default;
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // The format a file name asks for (".wav" or ".flac", in either case);
    // false for any other name.
    static bool FormatOf(const std::string& path, Format& format);

    // Creates the temporary file; false when it cannot be created.
    bool Open(const std::string& path, int32_t sampleRate, int32_t bits);
    // Interleaves and writes frames of the two channels (floats, clipped to
    // -1..1); false on a write error (a full disk).
    bool Write(const float* left, const float* right, int32_t frames);
    // Closes the file and gives it the target's name; false when either
    // fails (the temporary file is then gone).
    bool Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Discard();

    int64_t Frames() const { return m_frames; }

private:
    sf_private_tag* m_file = nullptr;
    std::string m_path, m_temporary;
    int64_t m_frames = 0;
    float m_buffer[2 * 1024];
};

}  // namespace kv
