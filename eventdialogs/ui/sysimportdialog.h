#pragma once

#include <QDialog>

namespace kv {

class FormSpin;
class SysExImportForm;

// "Import System Exclusive" over its form: the time of the first event and
// the time between events. Controls by object name: firstTime, interval.
class SysExImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit SysExImportDialog(SysExImportForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    SysExImportForm& m_form;
    FormSpin* m_time[2] = {};
};

}  // namespace kv
