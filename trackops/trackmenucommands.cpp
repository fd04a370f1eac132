#include "trackops/trackmenucommands.h"

#include "document/mididoc.h"
#include "song/mapbuild.h"
#include "trackops/adjustments.h"
#include "trackops/changeform.h"
#include "trackops/changetrack.h"
#include "trackops/humanize.h"
#include "trackops/quantize.h"
#include "trackops/slide.h"
#include "trackops/slideform.h"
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
            return true;
        default:
            return false;
    }
}

bool TrackMenuCommands::Run(int32_t id, const TrackSet& set)
{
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
        default:
            return false;
    }
}

bool TrackMenuCommands::RunQuantize(const TrackSet& set)
{
    QuantizeForm form(m_state, m_doc.song().timebase);
    if (!m_dialogs.Quantize(form))
        return false;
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
    if (!m_dialogs.Transform(form) || !form.CanAccept())
        return false;
    kv::RunTransform(m_doc.song(), m_state, set, form.Params(), form.GetRegion(), m_options);
    return true;
}

bool TrackMenuCommands::RunSlide(const TrackSet& set)
{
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
    AdjustForm form(m_doc.song(), TimeParamsOf(m_doc.song(), m_doc.settings().middleC), set.CurrentTrack());
    if (!m_dialogs.Adjustments(form) || !form.CanAccept())
        return false;
    kv::RunAdjustments(m_doc.song(), set, form.Params(), m_options);
    return true;
}

}  // namespace kv
