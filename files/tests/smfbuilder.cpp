#include "files/tests/smfbuilder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/bytesource.h"
#include "song/songreset.h"
#include "song/trackstore.h"

namespace kv::test {

// Writes a MIDI variable-length number: 7 bits per byte, highest group first, with the high bit
// set on every byte but the last. The groups are collected lowest first in tmp and then written
// out in reverse. Example: 480 = 0x1E0 gives tmp {0x60, 0x83}, written as 83 60. Zero gives the
// single byte 00. A 32-bit value needs at most five groups.
void PutVarLen(Bytes& out, uint32_t value)
{
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = uint8_t(value & 0x7F);
    while (value >>= 7)
        tmp[n++] = uint8_t(0x80 | (value & 0x7F));
    while (n)
        out.push_back(tmp[--n]);
}

// The bytes are copied exactly as given, so running status or F7 escapes are up to the caller.
Body& Body::At(uint32_t delta, std::initializer_list<uint8_t> bytes)
{
    PutVarLen(m_bytes, delta);
    return Raw(bytes);
}

Body& Body::Raw(std::initializer_list<uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes);
    return *this;
}

// Writes FF, the type, the data length as a variable-length number, then the data.
Body& Body::Meta(uint32_t delta, uint8_t type, const Bytes& data)
{
    PutVarLen(m_bytes, delta);
    m_bytes.push_back(0xFF);
    m_bytes.push_back(type);
    PutVarLen(m_bytes, uint32_t(data.size()));
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    return *this;
}

Body& Body::Text(uint32_t delta, uint8_t type, const std::string& text)
{
    return Meta(delta, type, Bytes(text.begin(), text.end()));
}

// No F7 is added, so the caller puts the closing F7 at the end of data.
Body& Body::SysEx(uint32_t delta, const Bytes& data)
{
    PutVarLen(m_bytes, delta);
    m_bytes.push_back(0xF0);
    PutVarLen(m_bytes, uint32_t(data.size()));
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    return *this;
}

// Example: Note(10, 1, 60, 100, 120) writes 0A 91 3C 64 78 81 3C 40. The channel is OR'd into the
// status byte unmasked, so it must be 0 to 15.
Body& Body::Note(uint32_t delta, int channel, int key, int velocity, uint32_t length)
{
    At(delta, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)});
    return At(length, {uint8_t(0x80 | channel), uint8_t(key), 0x40});
}

Body& Body::End(uint32_t delta)
{
    return At(delta, {0xFF, 0x2F, 0x00});
}

// The six header fields are big-endian. A length over 6 pads the header with zeros, and a length
// under 6 cuts the fields short, so tests can build headers of odd lengths.
Bytes Header(uint16_t format, uint16_t chunks, uint16_t division, uint32_t length)
{
    Bytes h = {'M',
               'T',
               'h',
               'd',
               uint8_t(length >> 24),
               uint8_t(length >> 16),
               uint8_t(length >> 8),
               uint8_t(length)};
    const uint8_t fields[] = {uint8_t(format >> 8), uint8_t(format),        uint8_t(chunks >> 8),
                              uint8_t(chunks),      uint8_t(division >> 8), uint8_t(division)};
    for (uint32_t i = 0; i < length; ++i)
        h.push_back(i < 6 ? fields[i] : 0);
    return h;
}

// Takes the first four characters of tag, so tag must have at least four. The body length is
// written big-endian.
Bytes Chunk(const char* tag, const Bytes& body)
{
    // Byte by byte: gcc 12 misreads the bounds of a range insert here.
    const uint32_t n = uint32_t(body.size());
    Bytes c;
    c.reserve(8 + body.size());
    for (int i = 0; i < 4; ++i)
        c.push_back(uint8_t(tag[i]));
    for (int shift = 24; shift >= 0; shift -= 8)
        c.push_back(uint8_t(n >> shift));
    for (const uint8_t b : body)
        c.push_back(b);
    return c;
}

Bytes TrackChunk(const Body& body)
{
    return Chunk("MTrk", body.bytes());
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Nests the file as a data chunk inside an RMID form, inside a RIFF chunk.
Bytes Riff(const Bytes& smf)
{
    Bytes form = {'R', 'M', 'I', 'D'};
    const Bytes data = Chunk("data", smf);
    form.insert(form.end(), data.begin(), data.end());
    return Chunk("RIFF", form);
}

// The chunk count in the header is the number of bodies given.
Bytes Smf(uint16_t division, std::initializer_list<Body> tracks)
{
    Bytes all = Header(tracks.size() == 1 ? 0 : 1, uint16_t(tracks.size()), division);
    for (const Body& b : tracks) {
        const Bytes c = TrackChunk(b);
        all.insert(all.end(), c.begin(), c.end());
    }
    return all;
}

// The song's pointers are set before ResetSong runs.
SongFixture::SongFixture()
{
    song.messages = &messages;
    song.timeMaps = &maps;
    ResetSong(song);
    files.settings.warnSysEx = true;
}

// A nonzero first reads the bytes as a merge starting at that track, not as a load.
bool SongFixture::Read(const Bytes& bytes, int first)
{
    MemorySource in(bytes);
    return ReadFile(files, in, first, false);
}

// Unlock runs even when LockNotes returns null, and the result is then empty.
std::vector<Event> SongFixture::Events(int track)
{
    const Event* ev = LockNotes(song, track, false);
    std::vector<Event> out;
    if (ev)
        out.assign(ev, ev + song.tracks[track].eventCount);
    Unlock(song, track, false);
    return out;
}

// The event's value is the key into the track's heap. A null payload gives empty bytes.
Bytes SongFixture::Payload(int track, const Event& e)
{
    const SubHeap& heap = song.tracks[track].heap;
    const uint8_t* p = heap.Payload(e.value);
    return p ? Bytes(p, p + heap.PayloadSize(e.value)) : Bytes{};
}

// mkdtemp fills in the XXXXXX in place. If it fails, m_path stays empty and the destructor deletes
// nothing.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kv_files_XXXXXX").string();
    m_path = mkdtemp(pattern.data()) ? pattern : std::string();
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

// Errors are swallowed into ec, so an unreadable folder gives an empty list.
std::vector<std::string> TempDir::Names() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(m_path, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened gives empty bytes. The extra parentheses keep the declaration from
// being read as a function.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces any existing contents.
void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace kv::test
