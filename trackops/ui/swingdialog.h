#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace kv {

class FormSpin;
class SwingForm;

// "Track Swing" over its form: the percentage, the note value and the
// ticks field coupled both ways, whether note durations swing too, and the
// region. Controls by object name: percent, noteValue, ticks, durations,
// region.
class SwingDialog : public QDialog {
    Q_OBJECT
public:
    explicit SwingDialog(SwingForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    SwingForm& m_form;
    FormSpin* m_percent = nullptr;
    QComboBox* m_note = nullptr;
    FormSpin* m_ticks = nullptr;
    QCheckBox* m_durations = nullptr;
    QComboBox* m_region = nullptr;
};

}  // namespace kv
