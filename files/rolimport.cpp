#include "files/rolimport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <utility>

#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/trackstore.h"

namespace kv {
namespace {

constexpr size_t kHeaderSize = 182;
constexpr size_t kTicksPerBeatAt = 44;
constexpr size_t kBeatsPerMeasureAt = 46;
constexpr size_t kSectionNameSize = 15;
constexpr size_t kInstrumentNameSize = 9;
constexpr size_t kInstrumentFiller = 3;
// A ROL song of the most events its counts can name is a few megabytes;
// anything far beyond that is no ROL file.
constexpr std::streamoff kLargestFile = 64 << 20;

constexpr int kMissingTempoMarker = 229;
constexpr int kMissingNoteMarker = 230;
constexpr int kMissingInstrumentMarker = 231;
constexpr int kMissingVolumeMarker = 232;
constexpr int kMissingPitchMarker = 233;
constexpr int kCannotOpen = 234;
constexpr int kImportFailed = 235;

// Little-endian reads that never pass the end: a read that would fails and
// every later one fails too.
class RolCursor {
public:
    RolCursor(std::span<const uint8_t> bytes, size_t at) : m_bytes(bytes), m_at(at) {}

    bool U16(int32_t& v)
    {
        if (!Has(2))
            return false;
        v = m_bytes[m_at] | (m_bytes[m_at + 1] << 8);
        m_at += 2;
        return true;
    }
    // A float that is no number, or infinite, is a damaged file: every
    // value made from it would be meaningless.
    bool Float(double& v)
    {
        if (!Has(4))
            return false;
        const uint32_t bits = uint32_t(m_bytes[m_at]) | uint32_t(m_bytes[m_at + 1]) << 8 |
                              uint32_t(m_bytes[m_at + 2]) << 16 | uint32_t(m_bytes[m_at + 3]) << 24;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        m_at += 4;
        v = f;
        return std::isfinite(f);
    }
    // The field's bytes up to the first NUL.
    bool Text(size_t size, std::string& text)
    {
        if (!Has(size))
            return false;
        const auto* begin = reinterpret_cast<const char*>(m_bytes.data() + m_at);
        text.assign(begin, strnlen(begin, size));
        m_at += size;
        return true;
    }
    bool Skip(size_t n)
    {
        if (!Has(n))
            return false;
        m_at += n;
        return true;
    }

private:
    bool Has(size_t n)
    {
        if (m_failed || m_bytes.size() - m_at < n)
            m_failed = true;
        return !m_failed;
    }

    std::span<const uint8_t> m_bytes;
    size_t m_at;
    bool m_failed = false;
};

// A section's name field: one that does not begin with its marker asks
// whether to go on (a tool without messages goes on).
bool SectionStart(Song& song, RolCursor& in, const char* marker, int question)
{
    std::string name;
    if (!in.Text(kSectionNameSize, name))
        return false;
    if (name.rfind(marker, 0) == 0)
        return true;
    return !song.messages || song.messages->AskYesNo(question) == 0;
}

// A voice's events as they are read. The array grows 100 Events at a time;
// when it cannot, the rest of the voice is dropped and the import goes on.
class VoiceEvents {
public:
    void Add(const Event& e)
    {
        if (m_full)
            return;
        try {
            if (m_events.size() == m_events.capacity())
                m_events.reserve(m_events.size() + 100);
            m_events.push_back(e);
        } catch (const std::bad_alloc&) {
            m_full = true;
        }
    }
    std::vector<Event>& Events() { return m_events; }

private:
    std::vector<Event> m_events;
    bool m_full = false;
};

Event MakeEvent(int32_t time, uint8_t status, uint8_t d1, uint8_t d2, int32_t value)
{
    Event e;
    e.time = time;
    e.status = status;
    e.data1 = d1;
    e.data2 = d2;
    e.value = value;
    return e;
}

// Among events of one time, program changes and bends go before the notes
// they are meant for: a note sent first would sound with the old program.
int OrderAtOneTime(const Event& e)
{
    switch (e.Kind()) {
        case EventKind::TimeSig:
        case EventKind::Tempo:
        case EventKind::PgmChg:
            return 0;
        case EventKind::PtchBnd:
            return 1;
        default:
            return 2;
    }
}

// The track holds exactly these Events, sorted by time, and the song
// reaches it.
bool Install(Song& song, int track, std::vector<Event> events)
{
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.time != b.time ? a.time < b.time : OrderAtOneTime(a) < OrderAtOneTime(b);
    });
    if (!LockNotes(song, track, false))
        return false;
    Track& t = song.tracks[track];
    const int32_t count = int32_t(events.size());
    t.events = std::move(events);
    if (t.events.size() < 100)
        t.events.resize(100);
    t.capacity = int32_t(t.events.size());
    t.eventCount = count;
    t.eventsBuilt = true;
    song.trackCount = std::max(song.trackCount, track + 1);
    Unlock(song, track, true);
    return true;
}

bool ReadHeader(Song& song, std::span<const uint8_t> bytes, const RolOptions& options, int32_t& beats)
{
    // The header's other fields are not read, but a shorter file is none.
    if (bytes.size() < kHeaderSize)
        return false;
    int32_t ticks = 0;
    RolCursor(bytes, kTicksPerBeatAt).U16(ticks);
    RolCursor(bytes, kBeatsPerMeasureAt).U16(beats);
    // 0 ticks per beat has no quarter note to time anything by, and a time
    // signature has a numerator from 1 to 255.
    if (ticks == 0 || beats == 0 || beats > 255)
        return false;
    song.timebase = ticks;
    song.waveLead = std::clamp(options.wavePrep, 1, 999) * ticks;
    return true;
}

bool ReadTempoTrack(Song& song, RolCursor& in, int32_t beats)
{
    if (!SectionStart(song, in, "Tempo", kMissingTempoMarker))
        return false;
    double basic = 0;
    int32_t count = 0;
    if (!in.Float(basic) || !in.U16(count))
        return false;
    std::vector<Event> events{MakeEvent(0, uint8_t(EventKind::TimeSig), uint8_t(beats), 2, beats)};
    for (int32_t i = 0; i < count; ++i) {
        int32_t time = 0;
        double multiplier = 0;
        if (!in.U16(time) || !in.Float(multiplier))
            return false;
        // In doubles, so a huge product is clamped rather than cast.
        const double value = std::round(multiplier * basic * 100.0);
        Event tempo = MakeEvent(time, uint8_t(EventKind::Tempo), 0, 0, 0);
        tempo.SetTempo(int32_t(std::clamp(value, 800.0, 35000.0)));
        events.push_back(tempo);
    }
    return Install(song, 0, std::move(events));
}

bool ReadNotes(Song& song, RolCursor& in, VoiceEvents& voice)
{
    if (!SectionStart(song, in, "Voix", kMissingNoteMarker))
        return false;
    int32_t total = 0;
    if (!in.U16(total))
        return false;
    // Every step reads four bytes, so zero durations end at the file's end
    // at the latest.
    for (int32_t running = 0; running < total;) {
        int32_t key = 0, duration = 0;
        if (!in.U16(key) || !in.U16(duration))
            return false;
        // 127 until a volume says otherwise. A key above 127 would wrap to
        // another note: it is passed over.
        if (key != 0 && key <= 127)
            voice.Add(MakeEvent(running, 0x90, uint8_t(key), 127, std::max(duration, 1)));
        running += duration;
    }
    return true;
}

bool ReadInstruments(Song& song, RolCursor& in, int track, VoiceEvents& voice, const RolOptions& options,
                     std::vector<RolInstrument>& instruments)
{
    if (!SectionStart(song, in, "Timbre", kMissingInstrumentMarker))
        return false;
    int32_t count = 0;
    if (!in.U16(count))
        return false;
    Track& t = song.tracks[track];
    for (int32_t i = 0; i < count; ++i) {
        int32_t time = 0;
        std::string name;
        if (!in.U16(time) || !in.Text(kInstrumentNameSize, name) || !in.Skip(kInstrumentFiller))
            return false;
        if (i == 0)
            t.name = name;
        else if (i == 1)
            t.instrument = name;
        auto it = std::find_if(instruments.begin(), instruments.end(),
                               [&](const RolInstrument& r) { return r.name == name; });
        if (it == instruments.end()) {
            const int32_t position = int32_t(instruments.size());
            int32_t program = position;
            if (options.remembered && !name.empty())
                program = options.remembered->GetInt(kProgramAppKey, kRolImportSection, name, position);
            instruments.push_back({name, std::clamp(program, 0, 127)});
            it = instruments.end() - 1;
        }
        // The list position rides in value until OK gives every entry its
        // program; data1 already holds the program it starts with.
        Event change = MakeEvent(time, 0xC0, uint8_t(it->program), 0, int32_t(it - instruments.begin()));
        change.SetBank(-1);
        voice.Add(change);
    }
    return true;
}

bool ReadVolumes(Song& song, RolCursor& in, VoiceEvents& voice)
{
    if (!SectionStart(song, in, "Volume", kMissingVolumeMarker))
        return false;
    int32_t count = 0;
    if (!in.U16(count))
        return false;
    std::vector<std::pair<int32_t, double>> volumes;
    for (int32_t i = 0; i < count; ++i) {
        int32_t time = 0;
        double volume = 0;
        if (!in.U16(time) || !in.Float(volume))
            return false;
        volumes.emplace_back(time, volume);
    }
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (Event& e : voice.Events()) {
        if (e.Kind() != EventKind::NoteOn)
            continue;
        auto next = std::upper_bound(volumes.begin(), volumes.end(), e.time,
                                     [](int32_t time, const auto& v) { return time < v.first; });
        if (next == volumes.begin())
            continue;
        // Volume 0 would make a note off, above 1 more than 127.
        e.data2 = uint8_t(std::clamp(std::trunc(std::prev(next)->second * 127.0), 1.0, 127.0));
    }
    return true;
}

bool ReadPitch(Song& song, RolCursor& in, VoiceEvents& voice, const RolOptions& options)
{
    if (!SectionStart(song, in, "Pitch", kMissingPitchMarker))
        return false;
    int32_t count = 0;
    if (!in.U16(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t time = 0;
        double pitch = 0;
        if (!in.U16(time) || !in.Float(pitch))
            return false;
        if (!options.pitchWheel)
            continue;
        // 1.0 is the centre; 2.0 would be 16384, past 14 bits.
        const int32_t bend = int32_t(std::clamp(std::trunc(pitch * 8192.0), 0.0, 16383.0));
        voice.Add(MakeEvent(time, 0xE0, uint8_t(bend & 0x7F), uint8_t(bend >> 7), 0));
    }
    return true;
}

bool ReadVoice(Song& song, RolCursor& in, int track, const RolOptions& options,
               std::vector<RolInstrument>& instruments)
{
    VoiceEvents voice;
    return ReadNotes(song, in, voice) && ReadInstruments(song, in, track, voice, options, instruments) &&
           ReadVolumes(song, in, voice) && ReadPitch(song, in, voice, options) &&
           Install(song, track, std::move(voice.Events()));
}

bool ReadRolSong(Song& song, std::span<const uint8_t> bytes, const RolOptions& options,
                 std::vector<RolInstrument>& instruments)
{
    int32_t beats = 0;
    if (!ReadHeader(song, bytes, options, beats))
        return false;
    RolCursor in(bytes, kHeaderSize);
    if (!ReadTempoTrack(song, in, beats))
        return false;
    for (int v = 1; v <= kRolVoices; ++v)
        if (!ReadVoice(song, in, v, options, instruments))
            return false;
    return true;
}

void ResetFor(Song& song, const RolOptions& options)
{
    ResetSong(song, SongResetSettings{options.timeFormat, options.wavePrep});
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kLargestFile)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return bytes;
}

}  // namespace

bool ReadRol(Song& song, std::span<const uint8_t> bytes, const std::string& fileName,
             const RolOptions& options, std::vector<RolInstrument>& instruments)
{
    ResetFor(song, options);
    instruments.clear();
    std::optional<WaitCursor> wait;
    if (song.messages)
        wait.emplace(*song.messages);
    song.tracks[0].name = fileName;
    if (ReadRolSong(song, bytes, options, instruments))
        return true;
    wait.reset();
    ResetFor(song, options);
    instruments.clear();
    if (song.messages)
        song.messages->ShowInfo(kImportFailed);
    return false;
}

bool ImportRolFile(Song& song, const std::string& path, const RolOptions& options,
                   std::vector<RolInstrument>& instruments)
{
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
    if (!bytes) {
        instruments.clear();
        if (song.messages)
            song.messages->ShowInfo(kCannotOpen, path);
        return false;
    }
    return ReadRol(song, *bytes, BaseName(path), options, instruments);
}

void ApplyRolPatches(Song& song, const std::vector<RolInstrument>& instruments, SettingsStore* save)
{
    if (save)
        for (const RolInstrument& r : instruments)
            if (!r.name.empty())
                save->WriteInt(kProgramAppKey, kRolImportSection, r.name, r.program);
    for (int track = 1; track <= kRolVoices && track < song.trackCount; ++track) {
        Event* events = LockNotes(song, track, false);
        if (!events)
            continue;
        const Track& t = song.tracks[track];
        for (int32_t i = 0; i < t.eventCount; ++i) {
            Event& e = events[i];
            if (e.Kind() != EventKind::PgmChg || e.value < 0 || size_t(e.value) >= instruments.size())
                continue;
            e.data1 = uint8_t(std::clamp(instruments[size_t(e.value)].program, 0, 127));
            e.value = 0;
        }
        Unlock(song, track, true);
    }
}

int32_t ShownProgram(int32_t program, int32_t patchBase)
{
    return program + patchBase;
}

int32_t TypedProgram(int64_t typed, int32_t patchBase)
{
    return int32_t(std::clamp<int64_t>(typed - patchBase, 0, 127));
}

}  // namespace kv
