#pragma once

#include <cstdint>
#include <utility>

#include "trackops/runtrackop.h"
#include "trackops/trackinfo.h"
#include "trackops/trackmenuids.h"
#include "trackops/trackopparams.h"
#include "trackops/trackroom.h"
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
class SelectForm;
class FilterChannelForm;
class FilterEventsForm;
class FillForm;
class ThinForm;
class SplitForm;
class MergeForm;
class ReplicateForm;
class ClearSectionForm;
struct TrackInfo;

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
    virtual bool FilterChannel(FilterChannelForm& form) = 0;
    virtual bool FilterEvents(FilterEventsForm& form) = 0;
    virtual bool ControllerFill(FillForm& form) = 0;
    virtual bool ControllerThin(ThinForm& form) = 0;
    virtual bool Split(SplitForm& form) = 0;
    virtual bool Merge(MergeForm& form) = 0;
    virtual bool Replicate(ReplicateForm& form) = 0;
    virtual bool ClearSection(ClearSectionForm& form) = 0;
    // Select stays open until "Done"; each "Apply" runs the form's Apply.
    virtual void Select(SelectForm& form) = 0;
    // The information box, closed with OK.
    virtual void Information(const TrackInfo& info) = 0;
};

// The Track menu's commands on a track set: the dialog over its form,
// opened with the values remembered for this run of the program and the
// last region; on OK the values are remembered and the command runs on the
// set in one undo step (RunTrackOperation for those that work track by
// track). Cancel changes nothing. Select changes only the selection and
// Information nothing; Split and Controller Fill take the set's current
// track, Merge the tracks its dialog chooses.
//
// The program keeps one for its run, so that the remembered values, the
// region and the random source are program-wide. Which commands are enabled
// and which set a command gets is the active window's context's business
// (windows/activecontext.h: TrackMenuHandler puts this in the command
// route).
class TrackMenuCommands {
public:
    TrackMenuCommands(CMidiDoc& doc, TrackMenuDialogs& dialogs) : m_doc(doc), m_dialogs(dialogs) {}

    // The commands this object runs; Patterns is not one yet.
    static bool Handles(int32_t id);

    // Runs the command on the set. False when it was cancelled, the set is
    // empty or the command is not one this object runs.
    bool Run(int32_t id, const TrackSet& set);

    TrackMenuState& State() { return m_state; }
    // Where the runs' progress goes; the status bar by default.
    void SetRunOptions(const TrackRunOptions& options) { m_options = options; }
    // The patch names Information shows; none by default.
    void SetPatchText(PatchTextFn patchText) { m_patchText = std::move(patchText); }
    // Where Split, Fill and Merge make room for events: the track storage
    // by default.
    void SetTrackRoom(TrackRoom room) { m_room = std::move(room); }

private:
    TimeParams Times() const;
    bool RunQuantize(const TrackSet& set);
    bool RunHumanize(const TrackSet& set);
    bool RunSwing(const TrackSet& set);
    bool RunTranspose(const TrackSet& set);
    bool RunTransform(const TrackSet& set);
    bool RunSlide(const TrackSet& set);
    bool RunChange(const TrackSet& set);
    bool RunAdjustments(const TrackSet& set);
    bool RunSelect(const TrackSet& set);
    bool RunFilterChannel(const TrackSet& set);
    bool RunFilterEvents(const TrackSet& set);
    bool RunFill(const TrackSet& set);
    bool RunThin(const TrackSet& set);
    bool RunSplit(const TrackSet& set);
    bool RunMerge();
    bool RunReplicate(const TrackSet& set);
    bool RunClearSection(const TrackSet& set);
    bool RunInformation(const TrackSet& set);

    CMidiDoc& m_doc;
    TrackMenuDialogs& m_dialogs;
    TrackMenuState m_state;
    TrackRunOptions m_options;
    PatchTextFn m_patchText;
    TrackRoom m_room = ReserveRoom;
};

}  // namespace kv
