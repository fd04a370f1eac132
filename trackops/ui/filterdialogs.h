#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kv {

class FilterChannelForm;
class FilterEventsForm;
class FormSpin;

// "Track Filter Channel" over its form: the first and last channel and the
// region; OK is enabled only while the last is not below the first.
// Controls by object name: channelFrom, channelTo, region.
class FilterChannelDialog : public QDialog {
    Q_OBJECT
public:
    explicit FilterChannelDialog(FilterChannelForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    FilterChannelForm& m_form;
    FormSpin* m_channel[2] = {};
    QComboBox* m_region = nullptr;
    QPushButton* m_ok = nullptr;
};

// "Track Filter Events" over its form: a check box per kind (object names
// filter0 .. filter13 in the dialog's order), the key and controller
// fields beside theirs (key, controller; blank for any), the region.
class FilterEventsDialog : public QDialog {
    Q_OBJECT
public:
    explicit FilterEventsDialog(FilterEventsForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    FilterEventsForm& m_form;
    QCheckBox* m_box[14] = {};
    FormSpin* m_number[2] = {};
    QComboBox* m_region = nullptr;
};

}  // namespace kv
