#pragma once

#include <QDialog>

class QComboBox;
class QRadioButton;

namespace kv {

class FormSpin;
class QuantizeForm;

// "Track Quantize" over its form: the note value and the ticks field
// coupled both ways, the accuracy, how note lengths go and the region.
// Controls by object name: noteValue, ticks, accuracy, timebase,
// lengthsUnaffected, lengthsAligned, lengthsEqual, region.
class QuantizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit QuantizeDialog(QuantizeForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    QuantizeForm& m_form;
    QComboBox* m_note = nullptr;
    FormSpin* m_ticks = nullptr;
    FormSpin* m_accuracy = nullptr;
    QRadioButton* m_lengths[3] = {};
    QComboBox* m_region = nullptr;
};

}  // namespace kv
