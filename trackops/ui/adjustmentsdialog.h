#pragma once

#include <QDialog>

class QCheckBox;

namespace kv {

class AdjustForm;
class FormSpin;

// "Track Adjustments" over its form: the velocity adjust, the transpose,
// the initial delay (a length in the song's time format), the loops, and
// whether the changes are made permanent. OK is refused while the delay
// holds a text that is no length. Controls by object name: velocity,
// transpose, delay, loops, permanent.
class AdjustmentsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdjustmentsDialog(AdjustForm& form, QWidget* parent = nullptr);

    void accept() override;

private:
    void Refresh();

    AdjustForm& m_form;
    FormSpin* m_velocity = nullptr;
    FormSpin* m_transpose = nullptr;
    FormSpin* m_delay = nullptr;
    FormSpin* m_loops = nullptr;
    QCheckBox* m_permanent = nullptr;
};

}  // namespace kv
