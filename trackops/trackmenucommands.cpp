/*
 * Dispatches Track menu command ids to a form, its dialog and the operation it configures. Each
 * Run method builds its form from the remembered m_state, the song or the song's time parameters,
 * hands it to the matching TrackMenuDialogs method, and only on a confirmed dialog passes the
 * form's values to the operation with m_options or m_room. Forms built on m_state can write
 * defaults into it, so the values live on across commands through this one object. The ids in
 * Handles and in Run's switch, with Merge taken before it, must stay the same set, or a claimed
 * command would always be refused.
 */
#include "trackops/trackmenucommands.h"

#include "document/mididoc.h"
#include "song/mapbuild.h"
#include "trackops/adjustments.h"
#include "trackops/changeform.h"
#include "trackops/changetrack.h"
#include "trackops/clearsection.h"
#include "trackops/controllerfill.h"
#include "trackops/controllerforms.h"
#include "trackops/controllerthin.h"
#include "trackops/filterforms.h"
#include "trackops/filters.h"
#include "trackops/humanize.h"
#include "trackops/quantize.h"
#include "trackops/sectionforms.h"
#include "trackops/selectform.h"
#include "trackops/slide.h"
#include "trackops/slideform.h"
#include "trackops/splittrack.h"
#include "trackops/swing.h"
#include "trackops/timingforms.h"
#include "trackops/transform.h"
#include "trackops/transformform.h"
#include "trackops/transpose.h"
#include "trackops/transposeform.h"

namespace kv {

bool TrackMenuCommands::Handles(int32_t id)
{
    switch (id) {
        case kCmdTrackQuantize:
        case kCmdTrackHumanize:
        case kCmdTrackSwing:
        case kCmdTrackTranspose:
        case kCmdTrackTransform:
        case kCmdTrackSlide:
        case kCmdTrackChange:
        case kCmdTrackAdjustments:
        case kCmdTrackSelect:
        case kCmdTrackFilterChannel:
        case kCmdTrackFilterEvents:
        case kCmdTrackControllerFill:
        case kCmdTrackControllerThin:
        case kCmdTrackSplit:
        case kCmdTrackMerge:
        case kCmdTrackReplicate:
        case kCmdTrackClearSection:
        case kCmdTrackInformation:
            return true;
        default:
            return false;
    }
}

bool TrackMenuCommands::Run(int32_t id, const TrackSet& set)
{
    // Merge chooses its tracks in its dialog.
    if (id == kCmdTrackMerge)
        return RunMerge();
    if (set.Empty())
        return false;
    switch (id) {
        case kCmdTrackQuantize:
            return RunQuantize(set);
        case kCmdTrackHumanize:
            return RunHumanize(set);
        case kCmdTrackSwing:
            return RunSwing(set);
        case kCmdTrackTranspose:
            return RunTranspose(set);
        case kCmdTrackTransform:
            return RunTransform(set);
        case kCmdTrackSlide:
            return RunSlide(set);
        case kCmdTrackChange:
            return RunChange(set);
        case kCmdTrackAdjustments:
            return RunAdjustments(set);
        case kCmdTrackSelect:
            return RunSelect(set);
        case kCmdTrackFilterChannel:
            return RunFilterChannel(set);
        case kCmdTrackFilterEvents:
            return RunFilterEvents(set);
        case kCmdTrackControllerFill:
            return RunFill(set);
        case kCmdTrackControllerThin:
            return RunThin(set);
        case kCmdTrackSplit:
            return RunSplit(set);
        case kCmdTrackReplicate:
            return RunReplicate(set);
        case kCmdTrackClearSection:
            return RunClearSection(set);
        case kCmdTrackInformation:
            return RunInformation(set);
        default:
            return false;
    }
}

bool TrackMenuCommands::RunQuantize(const TrackSet& set)
{
    QuantizeForm form(m_state, m_doc.song().timebase);
    // On cancel nothing runs, though the form may already have stored a first-time interval in
    // m_state.
    if (!m_dialogs.Quantize(form))
        return false;
    // The kv:: prefix calls the free operation function, not this member of the same name.
    kv::RunQuantize(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunHumanize(const TrackSet& set)
{
    HumanizeForm form(m_state, m_doc.song().timebase);
    if (!m_dialogs.Humanize(form))
        return false;
    kv::RunHumanize(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunSwing(const TrackSet& set)
{
    SwingForm form(m_state, m_doc.song().timebase);
    if (!m_dialogs.Swing(form))
        return false;
    kv::RunSwing(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunTranspose(const TrackSet& set)
{
    TransposeForm form(m_state, m_doc.song());
    if (!m_dialogs.Transpose(form))
        return false;
    kv::RunTranspose(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunTransform(const TrackSet& set)
{
    TransformForm form(m_state, TimeParamsOf(m_doc.song(), m_doc.settings().middleC));
    // Both the dialog result and CanAccept must hold; an OK while a field has no value is treated
    // as cancel.
    if (!m_dialogs.Transform(form) || !form.CanAccept())
        return false;
    kv::RunTransform(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunSlide(const TrackSet& set)
{
    // Slide's form starts from the song, not m_state, and SlideFrom receives no region.
    SlideForm form(m_doc.song(), TimeParamsOf(m_doc.song(), m_doc.settings().middleC));
    if (!m_dialogs.Slide(form))
        return false;
    SlideFrom(m_doc.song(), set, form.Params(), m_options);
    return true;
}

bool TrackMenuCommands::RunChange(const TrackSet& set)
{
    ChangeForm form(m_state, TimeParamsOf(m_doc.song(), m_doc.settings().middleC), m_doc.settings().patchBse);
    if (!m_dialogs.Change(form))
        return false;
    kv::RunChange(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunAdjustments(const TrackSet& set)
{
    // The form works from the set's current track, but the adjustments run on the whole set
    // without m_state.
    AdjustForm form(m_doc.song(), TimeParamsOf(m_doc.song(), m_doc.settings().middleC), set.CurrentTrack());
    if (!m_dialogs.Adjustments(form) || !form.CanAccept())
        return false;
    kv::RunAdjustments(m_doc.song(), set, form.Params(), m_options);
    return true;
}

TimeParams TrackMenuCommands::Times() const
{
    // The time parameters are read on each call from the song and the middle-C setting, so each
    // dialog sees the current ones.
    return TimeParamsOf(m_doc.song(), m_doc.settings().middleC);
}

bool TrackMenuCommands::RunSelect(const TrackSet& set)
{
    SelectForm form(m_doc.song(), set, Times(), m_doc.settings().patchBse);
    // The dialog's result is ignored and the command reports true; its changes come from the
    // form's Apply while the dialog is open.
    m_dialogs.Select(form);
    return true;
}

bool TrackMenuCommands::RunFilterChannel(const TrackSet& set)
{
    FilterChannelForm form(m_state);
    if (!m_dialogs.FilterChannel(form) || !form.CanAccept())
        return false;
    kv::RunFilterChannel(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunFilterEvents(const TrackSet& set)
{
    FilterEventsForm form(m_state);
    if (!m_dialogs.FilterEvents(form))
        return false;
    kv::RunFilterEvents(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunFill(const TrackSet& set)
{
    // Controller Fill works on one track, the set's current one, and makes room through m_room
    // instead of taking m_options or a region.
    const int track = set.CurrentTrack();
    FillForm form(m_state, m_doc.song(), Times(), track);
    if (!m_dialogs.ControllerFill(form) || !form.CanAccept())
        return false;
    RunControllerFill(m_doc.song(), m_state, track, form.Params(), m_room);
    return true;
}

bool TrackMenuCommands::RunThin(const TrackSet& set)
{
    ThinForm form(m_state, m_doc.song().timebase);
    if (!m_dialogs.ControllerThin(form))
        return false;
    RunControllerThin(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunSplit(const TrackSet& set)
{
    SplitForm form(m_state, Times());
    if (!m_dialogs.Split(form))
        return false;
    // Split also works on the current track only and makes room through m_room.
    kv::RunSplit(m_doc.song(), m_state, set.CurrentTrack(), form.Params(), m_room);
    return true;
}

bool TrackMenuCommands::RunMerge()
{
    // The form reads the tracks from the song; the set plays no part.
    MergeForm form(m_doc.song());
    if (!m_dialogs.Merge(form))
        return false;
    // Merge is the one command that takes both m_room and m_options.
    MergeTracks(m_doc.song(), form.Params(), m_room, m_options);
    return true;
}

bool TrackMenuCommands::RunReplicate(const TrackSet& set)
{
    ReplicateForm form(m_doc.song(), Times());
    if (!m_dialogs.Replicate(form) || !form.CanAccept())
        return false;
    // From, to, start and the copy count are read straight from the form's fields, not through a
    // Params().
    kv::RunReplicate(m_doc.song(), set, form.Time(ReplicateForm::kFrom).value,
                     form.Time(ReplicateForm::kTo).value, form.Time(ReplicateForm::kStart).value,
                     form.Copies().value, m_options);
    return true;
}

bool TrackMenuCommands::RunClearSection(const TrackSet& set)
{
    ClearSectionForm form(m_doc.song(), Times());
    if (!m_dialogs.ClearSection(form) || !form.CanAccept())
        return false;
    // The section's from and to times come from the form's fields; the set gives the tracks.
    kv::RunClearSection(m_doc.song(), set, form.Time(ClearSectionForm::kFrom).value,
                        form.Time(ClearSectionForm::kTo).value, m_options);
    return true;
}

bool TrackMenuCommands::RunInformation(const TrackSet& set)
{
    const int track = set.CurrentTrack();
    Song& song = m_doc.song();
    // The track is checked here, since TrackInformation indexes song.tracks without a check.
    if (track < 0 || track >= song.trackCount)
        return false;
    // m_patchText is an empty function unless SetPatchText was called, and then the patch line has
    // no name.
    m_dialogs.Information(TrackInformation(song, track, Times(), m_doc.settings().patchBse, m_patchText));
    return true;
}

}  // namespace kv
