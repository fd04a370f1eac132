#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class FormSpin;
class SelectForm;

// "Track Select" over its form. It stays open until "Done" (or Esc):
// "Apply" (the default button, so Enter applies) selects in the set and
// shows the count; it is enabled only while every range runs upwards. The
// range labels follow the event type. Controls by object name: kind,
// timeFrom, timeTo, channelFrom, channelTo, valueFrom, valueTo, secondFrom,
// secondTo, lengthFrom, lengthTo, signature, portionFrom, portionTo, add,
// count, apply, done.
class SelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectDialog(SelectForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    SelectForm& m_form;
    QComboBox* m_kind = nullptr;
    FormSpin* m_range[5][2] = {};
    QLabel* m_label[5] = {};
    QComboBox* m_signature = nullptr;
    FormSpin* m_portion[2] = {};
    QCheckBox* m_add = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_apply = nullptr;
};

}  // namespace kv
