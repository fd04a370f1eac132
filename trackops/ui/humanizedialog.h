#pragma once

#include <QDialog>

class QComboBox;

namespace kv {

class FormSpin;
class HumanizeForm;

// "Track Humanize" over its form: the three maximum variations and the
// region. Controls by object name: startTime, velocity, length, region.
class HumanizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit HumanizeDialog(HumanizeForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    HumanizeForm& m_form;
    FormSpin* m_start = nullptr;
    FormSpin* m_velocity = nullptr;
    FormSpin* m_length = nullptr;
    QComboBox* m_region = nullptr;
};

}  // namespace kv
