#pragma once

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace kv {

class ClearSectionForm;
class FormSpin;
class MergeForm;
class ReplicateForm;
class SplitForm;
struct TrackInfo;

// "Track Split" over its form: the four modes as radio buttons and the
// key of "At Note" (a note name or number), enabled with its mode.
// Controls by object name: mode0 .. mode3, key.
class SplitDialog : public QDialog {
    Q_OBJECT
public:
    explicit SplitDialog(SplitForm& form, QWidget* parent = nullptr);

private:
    void Refresh();

    SplitForm& m_form;
    QAbstractButton* m_mode[4] = {};
    FormSpin* m_key = nullptr;
};

// "Track Merge" over its form: the tracks to merge (several may be
// chosen), the track they go into, and whether the sources go. Controls by
// object name: tracks, into, deleteSources.
class MergeDialog : public QDialog {
    Q_OBJECT
public:
    explicit MergeDialog(MergeForm& form, QWidget* parent = nullptr);

private:
    MergeForm& m_form;
    QListWidget* m_tracks = nullptr;
    QComboBox* m_into = nullptr;
    QCheckBox* m_delete = nullptr;
};

// "Track Replicate" over its form: the region's From and To, the starting
// time and the number of copies; OK is refused while To is below From.
// Controls by object name: from, to, start, copies.
class ReplicateDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplicateDialog(ReplicateForm& form, QWidget* parent = nullptr);

    void accept() override;

private:
    void Refresh();

    ReplicateForm& m_form;
    FormSpin* m_time[3] = {};
    FormSpin* m_copies = nullptr;
};

// "Track Clear Section" over its form: From and To; OK is enabled only
// while From is below To. Controls by object name: from, to.
class ClearSectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit ClearSectionDialog(ClearSectionForm& form, QWidget* parent = nullptr);

    void accept() override;

private:
    void Refresh();

    ClearSectionForm& m_form;
    FormSpin* m_time[2] = {};
    QPushButton* m_ok = nullptr;
};

// "Track Information": the title "Track %d Information" and the six lines
// (object names line1 .. line6), closed with OK.
class InformationDialog : public QDialog {
    Q_OBJECT
public:
    explicit InformationDialog(const TrackInfo& info, QWidget* parent = nullptr);
};

}  // namespace kv
