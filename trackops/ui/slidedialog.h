#pragma once

#include <QDialog>

namespace kv {

class FormSpin;
class SlideForm;

// "Track Slide" over its form: where the events to slide start and where
// they go, both times in the song's time format. Controls by object name:
// slideFrom, slideTo.
class SlideDialog : public QDialog {
    Q_OBJECT
public:
    explicit SlideDialog(SlideForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    SlideForm& m_form;
    FormSpin* m_time[2] = {};
};

}  // namespace kv
