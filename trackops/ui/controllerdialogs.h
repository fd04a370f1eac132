#pragma once

#include <QDialog>

class QComboBox;
class QLabel;

namespace kv {

class FillForm;
class FormSpin;
class ThinForm;

// "Track Controller Fill" over its form: the kind, channel and number, the
// starting and ending times each with its value, and the maximum (blank for
// no limit). OK is refused while the starting time is not below the ending
// time. Controls by object name: kind, channel, number, startTime,
// startValue, endTime, endValue, maximum.
class FillDialog : public QDialog {
    Q_OBJECT
public:
    explicit FillDialog(FillForm& form, QWidget* parent = nullptr);

    void accept() override;

private:
    void Refresh();

    FillForm& m_form;
    QComboBox* m_kind = nullptr;
    FormSpin* m_channel = nullptr;
    FormSpin* m_number = nullptr;
    QLabel* m_numberLabel = nullptr;
    FormSpin* m_time[2] = {};
    FormSpin* m_value[2] = {};
    FormSpin* m_max = nullptr;
};

// "Track Controller Thin" over its form: the kind, channel and number, the
// events per quarter note, the region. Controls by object name: kind,
// channel, number, perQuarter, region.
class ThinDialog : public QDialog {
    Q_OBJECT
public:
    explicit ThinDialog(ThinForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    ThinForm& m_form;
    QComboBox* m_kind = nullptr;
    FormSpin* m_channel = nullptr;
    FormSpin* m_number = nullptr;
    QLabel* m_numberLabel = nullptr;
    FormSpin* m_perQuarter = nullptr;
    QComboBox* m_region = nullptr;
};

}  // namespace kv
