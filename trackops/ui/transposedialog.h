#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;

namespace kv {

class FormSpin;
class TransposeForm;

// "Track Transpose" over its form: by semitones, or by tones in a key, the
// fields of the mode not chosen disabled; and the region. Controls by
// object name: bySemitones, semitones, inKey, key, tones, region.
class TransposeDialog : public QDialog {
    Q_OBJECT
public:
    explicit TransposeDialog(TransposeForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    TransposeForm& m_form;
    QRadioButton* m_bySemitones = nullptr;
    FormSpin* m_semitones = nullptr;
    QRadioButton* m_inKey = nullptr;
    QLabel* m_keyLabel = nullptr;
    QComboBox* m_key = nullptr;
    QLabel* m_tonesLabel = nullptr;
    FormSpin* m_tones = nullptr;
    QComboBox* m_region = nullptr;
};

}  // namespace kv
