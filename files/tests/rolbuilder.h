/*
 * Builds ROL song images in a byte vector for the importer tests, appending each section in the
 * order the reader expects. Header starts a fresh 182-byte block, so it must be called first.
 * Every later call appends, and Put16At patches bytes already written. Multi-byte values are
 * written low byte first, one byte at a time, so the image comes out the same on any host.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

// ROL song bytes for tests, section by section: a header, the tempo track,
// then for each voice its notes, instruments, volumes and pitch. Each
// section's marker can be given another name to damage it.
class RolBuilder {
public:
    RolBuilder& Header(uint16_t ticksPerBeat, uint16_t beatsPerMeasure)
    {
        // assign discards anything built before it, so calling Header again restarts the image.
        bytes.assign(182, 0);
        Put16At(44, ticksPerBeat);
        Put16At(46, beatsPerMeasure);
        return *this;
    }
    RolBuilder& Tempo(float basic, const std::vector<std::pair<uint16_t, float>>& events,
                      const char* marker = "Tempo")
    {
        Name(marker);
        Float(basic);
        U16(uint16_t(events.size()));
        for (const auto& [time, multiplier] : events) {
            U16(time);
            Float(multiplier);
        }
        return *this;
    }
    RolBuilder& Notes(uint16_t total, const std::vector<std::pair<uint16_t, uint16_t>>& keysAndDurations,
                      const char* marker = "Voix  0")
    {
        Name(marker);
        // total is written as given and not summed from the durations, so a test can make the two
        // disagree.
        U16(total);
        for (const auto& [key, duration] : keysAndDurations) {
            U16(key);
            U16(duration);
        }
        return *this;
    }
    RolBuilder& Instruments(const std::vector<std::pair<uint16_t, std::string>>& events,
                            const char* marker = "Timbre  0")
    {
        Name(marker);
        U16(uint16_t(events.size()));
        for (const auto& [time, name] : events) {
            U16(time);
            Field(name, 9);
            // Each instrument event is 2 + 9 + 3 = 14 bytes, ending in three zero bytes.
            bytes.insert(bytes.end(), {0, 0, 0});
        }
        return *this;
    }
    RolBuilder& Floats(const char* marker, const std::vector<std::pair<uint16_t, float>>& events)
    {
        Name(marker);
        U16(uint16_t(events.size()));
        for (const auto& [time, value] : events) {
            U16(time);
            Float(value);
        }
        return *this;
    }
    RolBuilder& Volumes(const std::vector<std::pair<uint16_t, float>>& events)
    {
        return Floats("Volume  0", events);
    }
    RolBuilder& Pitch(const std::vector<std::pair<uint16_t, float>>& events)
    {
        return Floats("Pitch  0", events);
    }
    // A voice with nothing in it but its markers.
    RolBuilder& EmptyVoice() { return Notes(0, {}).Instruments({}).Volumes({}).Pitch({}); }
    RolBuilder& EmptyVoices(int n)
    {
        for (int i = 0; i < n; ++i)
            EmptyVoice();
        return *this;
    }

    void U16(uint16_t v) { bytes.insert(bytes.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)}); }
    void Float(float f)
    {
        uint32_t bits;
        // memcpy takes the float's bit pattern as an integer; the shifts below then emit it low
        // byte first.
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(bits >> (8 * i)));
    }
    void Name(const char* name) { Field(name, 15); }
    // size bytes: the text, cut or NUL-padded.
    void Field(std::string text, size_t size)
    {
        text.resize(size, '\0');
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    // at + 1 must already lie inside bytes; the two bytes are overwritten, low byte first.
    void Put16At(size_t at, uint16_t v)
    {
        bytes[at] = uint8_t(v & 0xFF);
        bytes[at + 1] = uint8_t(v >> 8);
    }

    std::vector<uint8_t> bytes;
};

}  // namespace kv::test
