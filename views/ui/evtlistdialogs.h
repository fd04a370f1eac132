#pragma once

#include <QDialog>

#include "views/evtlistprops.h"
#include "views/selecttracks.h"

class QAbstractButton;
class QLabel;
class QListWidget;

namespace kv {

// "Select Track": the tracks a window shows, its current track and whether
// it follows the track list's selection.
class SelectTracksDialog : public QDialog {
    Q_OBJECT
public:
    SelectTracksDialog(SelectTracksForm& form, QWidget* parent = nullptr);
};

// "Event List Properties": "General" (the columns and colours) and "Color"
// (each slot's text and background from the palette). It works on a copy;
// the caller stores it on OK.
class EvtListPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    EvtListPropertiesDialog(EvtListProperties& properties, QWidget* parent = nullptr);

private:
    void ShowSlot();
    int Slot() const;

    EvtListProperties& m_props;
    QListWidget* m_slots = nullptr;
    QLabel* m_sample = nullptr;
    std::vector<QAbstractButton*> m_fg;
    std::vector<QAbstractButton*> m_bg;
};

}  // namespace kv
