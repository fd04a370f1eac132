#pragma once

#include <span>
#include <string_view>

namespace kv {

class CPiano;

// The piano roll's tools and note-entry commands by the names a script
// gives them (kvtool piano's "command NAME"): select, draw, erase, whole ..
// sixty-fourth, dotted, triplet, natural, accidental, snap, auto, snap-whole
// .. snap-sixty-fourth, move-here, copy-here, cancel.
struct PianoCommand {
    const char* name;
    void (*run)(CPiano& piano);
};

std::span<const PianoCommand> PianoCommands();
// False when no command has the name.
bool RunPianoCommand(CPiano& piano, std::string_view name);

}  // namespace kv
