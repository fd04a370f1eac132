#pragma once

#include <array>
#include <cstdint>

#include "editors/pianosettings.h"
#include "trackops/formfield.h"

namespace kv {

// "Piano Roll Properties" as a form: the "General" page's switches for one
// window and the "Note Colors" page's four colours, red, green and blue
// each 0..255, which every piano roll shares. The sheet edits a copy; OK
// hands the flags to the window and the colours and Sound Event to the
// program.
class PianoPropertiesForm {
public:
    static constexpr const char* kTitle = "Piano Roll Properties";
    // The colour pairs as the page lists them: "Normal Notes:" soft and
    // loud, then "Accidentals:" soft and loud (the PianoColorSlot order).
    static constexpr int kColors = 4;
    enum Component { kRed = 0, kGreen = 1, kBlue = 2 };

    PianoPropertiesForm(const PianoWindowFlags& flags, const PianoShared& shared, bool soundNotes,
                        bool statusLine);

    // "General".
    bool treble;
    bool bass;
    bool alto;
    bool soundNotes;  // "&Sound Notes as they are selected"
    bool dashes;      // "Show &Dashed Lines between the clef lines"
    bool statusLine;  // "Show the Status &Line"
    bool velocity;    // "Show the &Velocity strip"

    // "Note Colors".
    const NumberField& Field(int color, Component c) const { return m_fields[size_t(color)][size_t(c)]; }
    void Set(int color, Component c, int64_t value) { m_fields[size_t(color)][size_t(c)].Set(value); }
    // The colour as stored: red + 256 x green + 65536 x blue.
    uint32_t Color(int color) const;

    // The window's flags with the page's switches (AutoSnap as it was).
    PianoWindowFlags Flags(const PianoWindowFlags& was) const;
    // The shared values with the page's colours.
    PianoShared Shared(const PianoShared& was) const;

private:
    std::array<std::array<NumberField, 3>, kColors> m_fields;
};

}  // namespace kv
