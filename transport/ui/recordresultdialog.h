#pragma once

#include <QDialog>

#include "song/timemaps.h"
#include "transport/recordresult.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class Messages;
struct Song;

// The "Record" dialog after a take, over a RecordResultForm: the summary
// line, the two trim times in the song's time format, "Don't trim any
// events", the destination track and "Merge into Track". OK checks the trim
// times (message 335 keeps the dialog open); Retry and OK write every field
// back into the form, Cancel writes the check boxes only, as they are kept
// for the next take either way.
class RecordResultDialog : public QDialog {
    Q_OBJECT
public:
    RecordResultDialog(const Song& song, RecordResultForm& form, Messages& messages,
                       QWidget* parent = nullptr);

    RecordChoice Choice() const { return m_choice; }

    QLabel* Summary() const { return m_summary; }
    QLineEdit* TrimField(int which) const { return m_trim[which == 0 ? 0 : 1]; }
    QCheckBox* NoTrimBox() const { return m_noTrim; }
    QComboBox* DestinationBox() const { return m_destination; }
    QCheckBox* MergeBox() const { return m_merge; }
    QPushButton* RetryButton() const { return m_retry; }

    void accept() override;
    void reject() override;

private:
    // The fields into the form; false when the trim times are out of order.
    bool ReadFields(bool check);

    RecordResultForm& m_form;
    Messages& m_messages;
    TimeParams m_params;
    RecordChoice m_choice = RecordChoice::Cancel;
    QLabel* m_summary = nullptr;
    QLineEdit* m_trim[2] = {nullptr, nullptr};
    QCheckBox* m_noTrim = nullptr;
    QComboBox* m_destination = nullptr;
    QCheckBox* m_merge = nullptr;
    QPushButton* m_retry = nullptr;
};

// Shows "Record" modally on form; the answer, with form as the user left it.
RecordChoice ShowRecordResult(QWidget* parent, const Song& song, RecordResultForm& form, Messages& messages);

}  // namespace kv
