#pragma once

#include <QDialog>

#include "song/timemaps.h"
#include "transport/punchin.h"

class QListWidget;
class QPushButton;

namespace kv {

class TimeSpin;

// "MIDI Punch In": the punch-in and punch-out times, in the song's time
// format, and the tracks to punch (a multiple selection). OK is enabled only
// while punch in comes before punch out; it writes the fields into the form.
class PunchInDialog : public QDialog {
    Q_OBJECT
public:
    PunchInDialog(PunchInForm& form, const TimeParams& params, QWidget* parent = nullptr);

    TimeSpin* PunchInField() const { return m_in; }
    TimeSpin* PunchOutField() const { return m_out; }
    QListWidget* TrackList() const { return m_tracks; }
    QPushButton* OkButton() const { return m_ok; }

    void accept() override;

private:
    void ReadTimes();

    PunchInForm& m_form;
    TimeSpin* m_in = nullptr;
    TimeSpin* m_out = nullptr;
    QListWidget* m_tracks = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace kv
