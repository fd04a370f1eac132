#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackmenuids.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

class CMidiDoc;
class QuantizeForm;
class HumanizeForm;
class SwingForm;
class TransposeForm;
class TransformForm;
class SlideForm;
class ChangeForm;
class AdjustForm;

// The Track menu's dialogs as the program shows them: each runs modally over
// its form, which holds the values and the rules (the dialog only shows the
// form and hands the user's changes to it), and says whether the user
// confirmed with OK. Each form names its dialog (kTitle). A dialog whose
// form has CanAccept keeps OK from closing it while that is false (a field
// holds a text that is no value). The program gives its Qt dialogs; tests
// answer from a script.
class TrackMenuDialogs {
public:
    virtual ~TrackMenuDialogs() = default;
    virtual bool Quantize(QuantizeForm& form) = 0;
    virtual bool Humanize(HumanizeForm& form) = 0;
    virtual bool Swing(SwingForm& form) = 0;
    virtual bool Transpose(TransposeForm& form) = 0;
    virtual bool Transform(TransformForm& form) = 0;
    virtual bool Slide(SlideForm& form) = 0;
    virtual bool Change(ChangeForm& form) = 0;
    virtual bool Adjustments(AdjustForm& form) = 0;
};

// The Track menu's timing and value commands (Quantize, Humanize, Swing,
// Transpose, Transform, Slide, Change, Adjustments) on a track set: the
// dialog over its form, opened with the values remembered for this run of
// the program and the last region; on OK the values are remembered and the
// command runs on the set in one undo step (RunTrackOperation). Cancel
// changes nothing.
//
// The program keeps one for its run, so that the remembered values, the
// region and the random source are program-wide. Which commands are enabled
// and which set a command gets is the active window's context's business
// (windows/activecontext.h: TrackMenuHandler puts this in the command
// route).
class TrackMenuCommands {
public:
    TrackMenuCommands(CMidiDoc& doc, TrackMenuDialogs& dialogs) : m_doc(doc), m_dialogs(dialogs) {}

    // The commands this object runs; the Track menu's others are not yet.
    static bool Handles(int32_t id);

    // Runs the command on the set. False when it was cancelled, the set is
    // empty or the command is not one this object runs.
    bool Run(int32_t id, const TrackSet& set);

    TrackMenuState& State() { return m_state; }
    // Where the runs' progress goes; the status bar by default.
    void SetRunOptions(const TrackRunOptions& options) { m_options = options; }

private:
    bool RunQuantize(const TrackSet& set);
    bool RunHumanize(const TrackSet& set);
    bool RunSwing(const TrackSet& set);
    bool RunTranspose(const TrackSet& set);
    bool RunTransform(const TrackSet& set);
    bool RunSlide(const TrackSet& set);
    bool RunChange(const TrackSet& set);
    bool RunAdjustments(const TrackSet& set);

    CMidiDoc& m_doc;
    TrackMenuDialogs& m_dialogs;
    TrackMenuState m_state;
    TrackRunOptions m_options;
};

}  // namespace kv
