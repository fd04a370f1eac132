/*
 * Maps the names a script uses to actions on a CPiano through one fixed table: tool changes, note
 * values, the dotted and triplet toggles, the accidental choice, snap settings and the drop
 * actions. RunPianoCommand scans the table in order and runs the first entry whose name matches.
 * PianoCommands exposes the same table for listing.
 */
#include "editors/pianocommands.h"

#include "editors/piano.h"

namespace kv {

namespace {

// N runs from 0 for "whole" to 6 for "sixty-fourth", in the table's order.
template <int N>
void NoteValueCommand(CPiano& p)
{
    p.SetNoteValue(N);
}

template <int N>
void SnapToCommand(CPiano& p)
{
    // A whole note is four quarters of timebase ticks, halved N times: with timebase 96,
    // snap-eighth (N 3) gives 384 >> 3 = 48 ticks.
    p.SetSnapTicks((4 * p.Document().song().timebase) >> N);
}

constexpr PianoCommand kCommands[] = {
    {"select", [](CPiano& p) { p.SetTool(PianoRollMode::kSelect); }},
    {"draw", [](CPiano& p) { p.SetTool(PianoRollMode::kDraw); }},
    {"erase", [](CPiano& p) { p.SetTool(PianoRollMode::kErase); }},
    {"whole", NoteValueCommand<0>},
    {"half", NoteValueCommand<1>},
    {"quarter", NoteValueCommand<2>},
    {"eighth", NoteValueCommand<3>},
    {"sixteenth", NoteValueCommand<4>},
    {"thirty-second", NoteValueCommand<5>},
    {"sixty-fourth", NoteValueCommand<6>},
    {"dotted", [](CPiano& p) { p.ToggleDotted(); }},
    {"triplet", [](CPiano& p) { p.ToggleTriplet(); }},
    {"natural", [](CPiano& p) { p.SetAccidental(false); }},
    {"accidental", [](CPiano& p) { p.SetAccidental(true); }},
    {"snap", [](CPiano& p) { p.SetSnap(!p.Shared().snap); }},
    {"auto", [](CPiano& p) { p.SetAutoSnap(!p.Flags().autoSnap); }},
    {"snap-whole", SnapToCommand<0>},
    {"snap-half", SnapToCommand<1>},
    {"snap-quarter", SnapToCommand<2>},
    {"snap-eighth", SnapToCommand<3>},
    {"snap-sixteenth", SnapToCommand<4>},
    {"snap-thirty-second", SnapToCommand<5>},
    {"snap-sixty-fourth", SnapToCommand<6>},
    {"move-here", [](CPiano& p) { p.MoveHere(); }},
    {"copy-here", [](CPiano& p) { p.CopyHere(); }},
    {"cancel", [](CPiano& p) { p.CancelDrop(); }},
};

}  // namespace

std::span<const PianoCommand> PianoCommands()
{
    return kCommands;
}

bool RunPianoCommand(CPiano& piano, std::string_view name)
{
    for (const PianoCommand& c : kCommands) {
        // The match is exact, character for character, so case matters.
        if (name == c.name) {
            c.run(piano);
            return true;
        }
    }
    return false;
}

}  // namespace kv
