/*
 * Maps each Track menu command to its modal dialog. Every method builds the dialog over the
 * caller's form on the stack, blocks in exec until the user closes it, and returns whether it
 * closed with OK. The dialog is destroyed on return, while the form, with whatever the user
 * changed, stays with the caller. Select and Information report nothing back.
 */
#include "trackops/ui/qttrackmenudialogs.h"

#include "trackops/ui/adjustmentsdialog.h"
#include "trackops/ui/changedialog.h"
#include "trackops/ui/controllerdialogs.h"
#include "trackops/ui/filterdialogs.h"
#include "trackops/ui/humanizedialog.h"
#include "trackops/ui/quantizedialog.h"
#include "trackops/ui/sectiondialogs.h"
#include "trackops/ui/selectdialog.h"
#include "trackops/ui/slidedialog.h"
#include "trackops/ui/swingdialog.h"
#include "trackops/ui/transformdialog.h"
#include "trackops/ui/transposedialog.h"

namespace kv {

namespace {

// Dialog is given explicitly and Form is deduced from the argument, so each method names only its
// dialog class.
template <typename Dialog, typename Form>
bool RunModal(QWidget* parent, Form& form)
{
    // m_parent is a QPointer: if the parent widget has been destroyed it yields null and the
    // dialog opens without a parent.
    Dialog dialog(form, parent);
    // Cancel, Escape and closing the window all give Rejected, so only OK returns true.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool QtTrackMenuDialogs::Quantize(QuantizeForm& form)
{
    return RunModal<QuantizeDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Humanize(HumanizeForm& form)
{
    return RunModal<HumanizeDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Swing(SwingForm& form)
{
    return RunModal<SwingDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Transpose(TransposeForm& form)
{
    return RunModal<TransposeDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Transform(TransformForm& form)
{
    return RunModal<TransformDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Slide(SlideForm& form)
{
    return RunModal<SlideDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Change(ChangeForm& form)
{
    return RunModal<ChangeDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Adjustments(AdjustForm& form)
{
    return RunModal<AdjustmentsDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::FilterChannel(FilterChannelForm& form)
{
    return RunModal<FilterChannelDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::FilterEvents(FilterEventsForm& form)
{
    return RunModal<FilterEventsDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::ControllerFill(FillForm& form)
{
    return RunModal<FillDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::ControllerThin(ThinForm& form)
{
    return RunModal<ThinDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Split(SplitForm& form)
{
    return RunModal<SplitDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Merge(MergeForm& form)
{
    return RunModal<MergeDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::Replicate(ReplicateForm& form)
{
    return RunModal<ReplicateDialog>(m_parent, form);
}

bool QtTrackMenuDialogs::ClearSection(ClearSectionForm& form)
{
    return RunModal<ClearSectionDialog>(m_parent, form);
}

// The exec result is dropped, so the caller cannot tell OK from Cancel.
void QtTrackMenuDialogs::Select(SelectForm& form)
{
    RunModal<SelectDialog>(m_parent, form);
}

void QtTrackMenuDialogs::Information(const TrackInfo& info)
{
    InformationDialog dialog(info, m_parent);
    dialog.exec();
}

}  // namespace kv
