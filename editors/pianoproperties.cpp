/*
 * Moves Piano Roll Properties values between the piano roll's stored form and the editable form.
 * Each packed colour is split into red, green and blue number fields, each 0..255, and packed
 * again on the way out. Flags and Shared start from the caller's previous values, so anything the
 * form does not edit keeps its old value.
 */
#include "editors/pianoproperties.h"

namespace kv {

PianoPropertiesForm::PianoPropertiesForm(const PianoWindowFlags& flags, const PianoShared& shared,
                                         bool soundNotes, bool statusLine)
    : treble(flags.treble),
      bass(flags.bass),
      alto(flags.alto),
      soundNotes(soundNotes),
      dashes(flags.dashes),
      statusLine(statusLine),
      velocity(flags.velocity)
{
    for (int i = 0; i < kColors; ++i) {
        // Component c is byte c of the colour: 0x0000FF gives red 255, green 0, blue 0.
        const uint32_t rgb = shared.colors[size_t(i)];
        for (int c = 0; c < 3; ++c)
            m_fields[size_t(i)][size_t(c)] = NumberField{int32_t((rgb >> (8 * c)) & 0xFF), 0, 255, true};
    }
}

uint32_t PianoPropertiesForm::Color(int color) const
{
    uint32_t rgb = 0;
    // Masking keeps each field to one byte, so one component cannot spill into the next.
    for (int c = 0; c < 3; ++c)
        rgb |= uint32_t(m_fields[size_t(color)][size_t(c)].value & 0xFF) << (8 * c);
    return rgb;
}

PianoWindowFlags PianoPropertiesForm::Flags(const PianoWindowFlags& was) const
{
    // Starting from was keeps autoSnap, which the form does not edit.
    PianoWindowFlags flags = was;
    flags.treble = treble;
    flags.bass = bass;
    flags.alto = alto;
    flags.dashes = dashes;
    flags.velocity = velocity;
    return flags;
}

PianoShared PianoPropertiesForm::Shared(const PianoShared& was) const
{
    PianoShared shared = was;
    for (int i = 0; i < kColors; ++i)
        shared.colors[size_t(i)] = Color(i);
    return shared;
}

}  // namespace kv
