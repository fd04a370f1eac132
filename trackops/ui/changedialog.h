#pragma once

#include <QDialog>

class QComboBox;
class QLabel;

namespace kv {

class ChangeForm;
class FormSpin;

// "Track Change" over its form: what to change, the original and the new
// value, each a number field with a combo box beside it that the choice
// fills (or disables), the third field the new event type may need, and
// the region. Controls by object name: what, oldValue, oldEntry, newValue,
// newEntry, extra, region.
class ChangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangeDialog(ChangeForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    ChangeForm& m_form;
    QComboBox* m_what = nullptr;
    FormSpin* m_value[2] = {};
    QComboBox* m_entry[2] = {};
    QLabel* m_extraLabel = nullptr;
    FormSpin* m_extra = nullptr;
    QComboBox* m_region = nullptr;
};

}  // namespace kv
