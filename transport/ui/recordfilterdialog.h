#pragma once

#include <QDialog>

#include <array>

#include "transport/recordfilter.h"

class QCheckBox;

namespace kv {

// "MIDI Record Filter": one box per kind of message (a mark = recorded) and
// System Exclusive. OK writes the boxes into the form.
class RecordFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecordFilterDialog(RecordFilterForm& form, QWidget* parent = nullptr);

    QCheckBox* KindBox(int kind) const { return m_kinds[kind]; }
    QCheckBox* SysExBox() const { return m_sysEx; }

    void accept() override;

private:
    RecordFilterForm& m_form;
    std::array<QCheckBox*, kFilterKindCount> m_kinds{};
    QCheckBox* m_sysEx = nullptr;
};

}  // namespace kv
