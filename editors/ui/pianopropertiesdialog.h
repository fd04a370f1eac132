#pragma once

#include <QDialog>

#include "editors/pianoproperties.h"

class QLabel;

namespace kv {

class FormSpin;

// "Piano Roll Properties" over its form: "General" (the clefs, Sound
// Event, the dotted lines, the status line and the velocity strip) and
// "Note Colors" (red, green and blue of the four colours, each with a
// swatch). Controls by object name: treble, bass, alto, soundNotes, dashes,
// statusLine, velocity, and color<slot><R|G|B> with slot 0..3.
class PianoPropertiesDialog : public QDialog {
    Q_OBJECT

public:
    explicit PianoPropertiesDialog(PianoPropertiesForm& form, QWidget* parent = nullptr);

private:
    void ShowSwatch(int color);

    PianoPropertiesForm& m_form;
    QLabel* m_swatch[PianoPropertiesForm::kColors] = {};
};

}  // namespace kv
