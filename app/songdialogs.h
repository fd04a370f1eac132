#pragma once

#include <QDialog>

#include "trackops/songmenucommands.h"

class QLabel;
class QListWidget;
class QTreeWidget;

namespace kv {

class FormSpin;
class FitToTimeForm;
class RolPatchForm;
class TimebaseForm;
class WavePrepForm;

// "Song Time Base": the current timebase and the list of the playable ones.
// Controls by object name: timebase.
class TimebaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit TimebaseDialog(TimebaseForm& form, QWidget* parent = nullptr);

private:
    TimebaseForm& m_form;
    QListWidget* m_list = nullptr;
};

// "Song Fit to Time": the song's length and the clock field. Controls by
// object name: length.
class FitToTimeDialog : public QDialog {
    Q_OBJECT
public:
    explicit FitToTimeDialog(FitToTimeForm& form, QWidget* parent = nullptr);

private:
    FitToTimeForm& m_form;
    FormSpin* m_length = nullptr;
};

// "WAVE Preparation": the song's lead and the default, in quarter notes.
// Controls by object name: songPrep, defaultPrep.
class WavePrepDialog : public QDialog {
    Q_OBJECT
public:
    explicit WavePrepDialog(WavePrepForm& form, QWidget* parent = nullptr);

private:
    WavePrepForm& m_form;
    FormSpin* m_song = nullptr;
    FormSpin* m_default = nullptr;
};

// "ROL Patch Assignments": the instruments with their programs and the
// field of the selected one. Controls by object name: instruments, program.
class RolPatchDialog : public QDialog {
    Q_OBJECT
public:
    explicit RolPatchDialog(RolPatchForm& form, QWidget* parent = nullptr);

private:
    void ShowRow(int entry);

    RolPatchForm& m_form;
    QTreeWidget* m_list = nullptr;
    FormSpin* m_program = nullptr;
};

// The Song menu's dialogs as the program shows them, modal over parent.
class QtSongMenuDialogs : public SongMenuDialogs {
public:
    explicit QtSongMenuDialogs(QWidget* parent) : m_parent(parent) {}
    bool Timebase(TimebaseForm& form) override;
    bool FitToTime(FitToTimeForm& form) override;
    bool WavePreparation(WavePrepForm& form) override;
    bool RolPatches(RolPatchForm& form) override;

private:
    QWidget* m_parent;
};

}  // namespace kv
