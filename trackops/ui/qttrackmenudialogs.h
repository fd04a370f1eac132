#pragma once

#include <QPointer>
#include <QWidget>

#include "trackops/trackmenucommands.h"

namespace kv {

// The Track menu's dialogs as the program shows them: each runs modally
// over the parent (the main window) and says whether it ended with OK.
// What the user changed stays in the form, which the command reads on OK.
class QtTrackMenuDialogs : public TrackMenuDialogs {
public:
    explicit QtTrackMenuDialogs(QWidget* parent) : m_parent(parent) {}

    bool Quantize(QuantizeForm& form) override;
    bool Humanize(HumanizeForm& form) override;
    bool Swing(SwingForm& form) override;
    bool Transpose(TransposeForm& form) override;
    bool Transform(TransformForm& form) override;
    bool Slide(SlideForm& form) override;
    bool Change(ChangeForm& form) override;
    bool Adjustments(AdjustForm& form) override;
    bool FilterChannel(FilterChannelForm& form) override;
    bool FilterEvents(FilterEventsForm& form) override;
    bool ControllerFill(FillForm& form) override;
    bool ControllerThin(ThinForm& form) override;
    bool Split(SplitForm& form) override;
    bool Merge(MergeForm& form) override;
    bool Replicate(ReplicateForm& form) override;
    bool ClearSection(ClearSectionForm& form) override;
    void Select(SelectForm& form) override;
    void Information(const TrackInfo& info) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace kv
