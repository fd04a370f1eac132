#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv {

struct Song;
class SettingsStore;

// The settings section that remembers, per instrument name, the program a
// ROL instrument was last given.
inline constexpr const char* kRolImportSection = "ROLImport";
inline constexpr int kRolVoices = 11;

// One entry of the "ROL Patch Assignments" list: an instrument name as the
// file spells it and the program (0..127) it gets.
struct RolInstrument {
    std::string name;
    int32_t program = 0;
};

struct RolOptions {
    bool pitchWheel = true;  // "ROLPWhl": pitch events become pitch bends
    int32_t wavePrep = 2;    // "WAVEPrep", quarter notes
    int32_t timeFormat = 3;  // "TimeFmt", for the song reset
    // The remembered programs ("ROLImport"); none: each instrument starts
    // at its list position.
    const SettingsStore* remembered = nullptr;
};

// Reads a ROL song's bytes into the song, which is reset first: track zero
// gets the file's name, its time signature and tempos, tracks 1 to 11 the
// voices with their names, notes, velocities from the volumes, program
// changes and (with pitchWheel) pitch bends. Each program change holds, until
// ApplyRolPatches, its instrument's position in `instruments`, which lists
// every instrument name once.
//
// A missing section marker asks 229 to 233; a No, a short or damaged file,
// a float that is no number or 0 ticks per beat end the import with 235 and
// leave the song reset. Values are kept within MIDI's: velocities 1..127,
// bends 0..16383, tempos 8.00..350.00; keys above 127 are passed over.
bool ReadRol(Song& song, std::span<const uint8_t> bytes, const std::string& fileName,
             const RolOptions& options, std::vector<RolInstrument>& instruments);

// Opens path (234 when it cannot be read) and reads it with ReadRol; the
// song's conductor is named after the file without its folder.
bool ImportRolFile(Song& song, const std::string& path, const RolOptions& options,
                   std::vector<RolInstrument>& instruments);

// OK of "ROL Patch Assignments": every program change of tracks 1 to 11
// takes the program of its list entry; with save, each entry's program is
// remembered under its name in "ROLImport".
void ApplyRolPatches(Song& song, const std::vector<RolInstrument>& instruments, SettingsStore* save);

// The field of the dialog: a program shown from patchBase, and a typed
// number read back as a program within 0..127.
int32_t ShownProgram(int32_t program, int32_t patchBase);
int32_t TypedProgram(int64_t typed, int32_t patchBase);

}  // namespace kv
