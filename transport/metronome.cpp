/*
 * Moves the metronome between the settings, the "MIDI Metronome" form and the engine. The form
 * shows the channels and the port from 1 while the settings keep them from 0, so FromSettings adds
 * one and Store takes one away. Both go through Clamp, so no field leaves its range.
 * ApplyMetronome sends the stored values unchanged.
 */
#include "transport/metronome.h"

#include <algorithm>

#include "engine/midilib.h"
#include "settings/settings.h"
#include "transport/midilibrary.h"

namespace kv {

namespace {

MetronomeClick Click(int32_t channel, int32_t note, int32_t velocity)
{
    // The stored 0-based channel becomes the shown 1-based one, so a stored 9 shows as 10; the
    // braces follow MetronomeClick's field order of note, channel, velocity.
    return {note, channel + 1, velocity};
}

void ClampClick(MetronomeClick& c)
{
    c.note = std::clamp(c.note, MetronomeForm::kMinNote, MetronomeForm::kMaxNote);
    c.channel = std::clamp(c.channel, MetronomeForm::kMinChannel, MetronomeForm::kMaxChannel);
    c.velocity = std::clamp(c.velocity, MetronomeForm::kMinVelocity, MetronomeForm::kMaxVelocity);
}

}  // namespace

MetronomeForm MetronomeForm::FromSettings(const Settings& s)
{
    MetronomeForm form;
    form.accent = Click(s.metCh1, s.metNt1, s.metVc1);
    form.other = Click(s.metCh2, s.metNt2, s.metVc2);
    form.type = s.metro;
    // Stored values may be out of range, and the Clamp below brings them in: a stored port of 40
    // shows as 41 and then becomes 32.
    form.port = s.metPort + 1;
    form.onlyDuringRecord = s.recOnly;
    form.countIn = s.countIn;
    form.countInOnlyDuringRecord = s.cntRec;
    form.Clamp();
    return form;
}

void MetronomeForm::Clamp()
{
    ClampClick(accent);
    ClampClick(other);
    // An unknown type falls back to off, not to the nearest choice.
    if (type < kMetronomeOff || type > kMetronomeAccented)
        type = kMetronomeOff;
    port = std::clamp(port, kMinPort, kMaxPort);
    countIn = std::clamp(countIn, kMinCountIn, kMaxCountIn);
}

void MetronomeForm::Store(Settings& s) const
{
    // Clamps a copy, so Store stays const and the form itself keeps what was typed.
    MetronomeForm f = *this;
    f.Clamp();
    s.metro = f.type;
    s.metPort = f.port - 1;
    s.recOnly = f.onlyDuringRecord;
    s.countIn = f.countIn;
    s.cntRec = f.countInOnlyDuringRecord;
    s.metCh1 = f.accent.channel - 1;
    s.metNt1 = f.accent.note;
    s.metVc1 = f.accent.velocity;
    s.metCh2 = f.other.channel - 1;
    s.metNt2 = f.other.note;
    s.metVc2 = f.other.velocity;
}

bool ApplyMetronome(const MidiLibrary* lib, const Settings& s)
{
    if (lib == nullptr)
        return false;
    // The call comes before ok in each line, so every setting is still sent after an earlier
    // refusal, and ok stays false once any call is refused.
    bool ok = lib->SetOption(kOptMetronomePort, s.metPort) != 0;
    ok = lib->SetMetronomeNote(0, s.metCh1, s.metNt1, s.metVc1) != 0 && ok;
    ok = lib->SetMetronomeNote(1, s.metCh2, s.metNt2, s.metVc2) != 0 && ok;
    ok = lib->SetMetronome(0, s.metro) != 0 && ok;
    // What the engine refused stays as it was; its error must not be taken
    // for a later call's.
    lib->GetError(nullptr, 0);
    return ok;
}

}  // namespace kv
