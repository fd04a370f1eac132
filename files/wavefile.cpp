#include "files/wavefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "files/atomicfile.h"
#include "files/bytesink.h"
#include "files/fileops.h"
#include "platform/messages.h"

namespace kv {
namespace {

// --- input -----------------------------------------------------------------

// A RIFF file is read by position: each chunk is sought from the start of
// the WAVE form, so the order of the chunks does not matter.
class RiffInput {
public:
    virtual ~RiffInput() = default;
    virtual uint64_t Size() const = 0;
    // All n bytes at pos, or false.
    virtual bool ReadAt(uint64_t pos, uint8_t* dst, size_t n) = 0;
};

class MemoryInput : public RiffInput {
public:
    explicit MemoryInput(std::span<const uint8_t> b) : m_b(b) {}
    uint64_t Size() const override { return m_b.size(); }
    bool ReadAt(uint64_t pos, uint8_t* dst, size_t n) override
    {
        if (pos > m_b.size() || n > m_b.size() - pos)
            return false;
        std::memcpy(dst, m_b.data() + pos, n);
        return true;
    }

private:
    std::span<const uint8_t> m_b;
};

// Small reads (chunk headers) come from a window of the file, so a file of a
// million tiny chunks costs one system call per window, not per chunk.
class FileInput : public RiffInput {
public:
    ~FileInput() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Open(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        m_size = uint64_t(st.st_size);
        return true;
    }
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t pos, uint8_t* dst, size_t n) override
    {
        if (pos > m_size || n > m_size - pos)
            return false;
        if (n > kWindow / 4)
            return Direct(pos, dst, n);
        if (pos < m_windowAt || pos + n > m_windowAt + m_window.size()) {
            m_window.resize(size_t(std::min<uint64_t>(kWindow, m_size - pos)));
            m_windowAt = pos;
            if (!Direct(pos, m_window.data(), m_window.size())) {
                m_window.clear();
                return false;
            }
        }
        std::memcpy(dst, m_window.data() + (pos - m_windowAt), n);
        return true;
    }

private:
    static constexpr size_t kWindow = 1 << 16;

    bool Direct(uint64_t pos, uint8_t* dst, size_t n)
    {
        while (n > 0) {
            const ssize_t got = ::pread(m_fd, dst, n, off_t(pos));
            if (got <= 0)
                return false;
            dst += got;
            pos += uint64_t(got);
            n -= size_t(got);
        }
        return true;
    }

    int m_fd = -1;
    uint64_t m_size = 0;
    std::vector<uint8_t> m_window;
    uint64_t m_windowAt = 0;
};

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Chunk {
    uint64_t body = 0;  // position of the chunk's data
    uint32_t size = 0;  // as the header says; may run past the end
};

// The first chunk with the id among the chunks from begin to end.
bool FindChunk(RiffInput& in, uint64_t begin, uint64_t end, const char* id, Chunk& found)
{
    uint8_t head[8];
    for (uint64_t pos = begin; pos + 8 <= end && in.ReadAt(pos, head, 8);) {
        const uint32_t size = Le32(head + 4);
        if (std::memcmp(head, id, 4) == 0) {
            found = {pos + 8, size};
            return true;
        }
        // Chunks are padded to an even length.
        pos += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

// The body of a chunk, whole; false when it runs past the end of the input.
// Throws std::bad_alloc when there is no memory for it.
bool ReadBody(RiffInput& in, const Chunk& c, std::vector<uint8_t>& out)
{
    if (c.body > in.Size() || c.size > in.Size() - c.body)
        return false;
    out.resize(c.size);
    return in.ReadAt(c.body, out.data(), out.size());
}

// The shortest "fmt " chunk that holds the fields a player needs: tag,
// channels, sample rate, byte rate and block alignment.
constexpr uint32_t kShortestFormat = 14;

int ReadRiffWave(RiffInput& in, WaveEntry& wave)
{
    // The RIFF chunk of form WAVE, among the file's top-level chunks.
    Chunk riff;
    uint64_t from = 0;
    uint8_t form[4];
    for (;;) {
        if (!FindChunk(in, from, in.Size(), "RIFF", riff))
            return 207;
        if (riff.size >= 4 && in.ReadAt(riff.body, form, 4) && std::memcmp(form, "WAVE", 4) == 0)
            break;
        from = riff.body + riff.size + (riff.size & 1);
    }
    const uint64_t begin = riff.body + 4;
    const uint64_t end = std::min<uint64_t>(riff.body + riff.size, in.Size());

    Chunk c;
    if (!FindChunk(in, begin, end, "fmt ", c))
        return 208;
    // A format too short to describe the samples, or cut off by the end of
    // the file, is as good as none.
    if (c.size < kShortestFormat || !ReadBody(in, c, wave.format))
        return 208;
    if (FindChunk(in, begin, end, "fact", c) && (c.size < 4 || !ReadBody(in, c, wave.fact)))
        return 210;
    if (!FindChunk(in, begin, end, "data", c))
        return 211;
    if (c.size == 0)
        return 212;
    if (!ReadBody(in, c, wave.samples))
        return 213;
    return 0;
}

bool Load(RiffInput& in, const std::string& name, WaveEntry& wave, Messages& messages)
{
    WaveEntry read;
    int failure = 0;
    try {
        failure = ReadRiffWave(in, read);
    } catch (const std::bad_alloc&) {
        failure = 209;
    }
    if (failure) {
        messages.ShowInfo(failure);
        return false;
    }
    read.name = name;
    wave = std::move(read);
    return true;
}

// --- output ----------------------------------------------------------------

bool PutChunk(ByteSink& out, const char* id, std::span<const uint8_t> body)
{
    uint8_t head[8];
    std::memcpy(head, id, 4);
    const uint32_t size = uint32_t(body.size());
    for (int i = 0; i < 4; ++i)
        head[4 + i] = uint8_t(size >> (8 * i));
    const uint8_t pad = 0;
    return out.Write(head, 8) && (body.empty() || out.Write(body.data(), body.size())) &&
           (!(size & 1) || out.Write(&pad, 1));
}

uint64_t ChunkBytes(size_t size)
{
    return 8 + uint64_t(size) + (size & 1);
}

bool WriteRiffWave(ByteSink& out, const WaveEntry& wave)
{
    uint64_t riffSize = 4 + ChunkBytes(wave.format.size()) + ChunkBytes(wave.samples.size());
    if (!wave.fact.empty())
        riffSize += ChunkBytes(wave.fact.size());
    // RIFF sizes are 32 bits; a larger wave cannot be written as one.
    if (riffSize > UINT32_MAX)
        return false;
    uint8_t head[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (int i = 0; i < 4; ++i)
        head[4 + i] = uint8_t(riffSize >> (8 * i));
    return out.Write(head, sizeof head) && PutChunk(out, "fmt ", wave.format) &&
           (wave.fact.empty() || PutChunk(out, "fact", wave.fact)) && PutChunk(out, "data", wave.samples);
}

}  // namespace

std::string WaveNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > kWaveNameMax) {
        size_t cut = kWaveNameMax;
        // Step back over UTF-8 continuation bytes to the start of a character.
        while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name;
}

bool LoadWave(const std::string& path, WaveEntry& wave, Messages& messages)
{
    FileInput in;
    if (!in.Open(path)) {
        messages.ShowInfo(206, path);
        return false;
    }
    return Load(in, WaveNameOf(path), wave, messages);
}

bool LoadWave(std::span<const uint8_t> clipboard, WaveEntry& wave, Messages& messages)
{
    if (clipboard.empty()) {
        messages.ShowInfo(205);
        return false;
    }
    MemoryInput in(clipboard);
    return Load(in, kClipboardWaveName, wave, messages);
}

bool SaveWave(const std::string& path, const WaveEntry& wave, Messages& messages, FileOps* ops)
{
    FileOps real;
    AtomicFile file(ops ? *ops : real);
    if (!file.Open(path)) {
        messages.ShowInfo(221, path);
        return false;
    }
    if (!WriteRiffWave(file, wave) || !file.Commit(false)) {
        file.Abort();
        messages.ShowInfo(222);
        return false;
    }
    return true;
}

bool SaveWave(std::vector<uint8_t>& out, const WaveEntry& wave, Messages& messages)
{
    std::vector<uint8_t> block;
    VectorSink sink(block);
    try {
        block.reserve(size_t(std::min<uint64_t>(ChunkBytes(wave.samples.size()) + 1024, UINT32_MAX)));
    } catch (const std::bad_alloc&) {
        messages.ShowInfo(220);
        return false;
    }
    if (!WriteRiffWave(sink, wave)) {
        messages.ShowInfo(220);
        return false;
    }
    out = std::move(block);
    return true;
}

}  // namespace kv
