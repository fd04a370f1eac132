/*
 * Shows the post-take Record dialog over a RecordResultForm, formatting and parsing the trim times
 * with TimeParams taken from the song once, at construction. ReadFields(false) stores only the two
 * check boxes. ReadFields(true) also parses both trim times and the destination into a copy, lets
 * CheckRecordResult judge it, and commits the copy only on success. m_choice records which button
 * closed the dialog, and ShowRecordResult returns it.
 */
#include "transport/ui/recordresultdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/messages.h"
#include "song/mapbuild.h"
#include "song/timetext.h"

namespace kv {

namespace {

QLabel* Label(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

RecordResultDialog::RecordResultDialog(const Song& song, RecordResultForm& form, Messages& messages,
                                       QWidget* parent)
    : QDialog(parent), m_form(form), m_messages(messages), m_params(TimeParamsOf(song))
{
    setWindowTitle(QStringLiteral("Record"));

    m_summary = new QLabel(QString::fromStdString(form.summary), this);
    for (QLineEdit*& field : m_trim) {
        field = new QLineEdit(this);
        field->setMaxLength(16);
    }
    m_noTrim = new QCheckBox(QStringLiteral("&Don't trim any events"), this);
    m_destination = new QComboBox(this);
    m_merge = new QCheckBox(QStringLiteral("&Merge into Track"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Retry has the action role, so the button box does not close the dialog for it; its own
    // handler calls done.
    m_retry = buttons->addButton(QStringLiteral("&Retry"), QDialogButtonBox::ActionRole);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    m_trim[0]->setText(QString::fromStdString(FormatTime(m_params, form.trimBefore, true)));
    m_trim[1]->setText(QString::fromStdString(FormatTime(m_params, form.trimAfter, true)));
    m_noTrim->setChecked(form.noTrim);
    for (const std::string& entry : form.destinations)
        m_destination->addItem(QString::fromStdString(entry));
    m_destination->setCurrentIndex(form.destination);
    m_merge->setChecked(form.merge);

    auto* grid = new QGridLayout;
    grid->addWidget(Label("Trim all Events &Before:", m_trim[0], this), 0, 0);
    grid->addWidget(m_trim[0], 0, 1);
    grid->addWidget(Label("Trim all Events &After:", m_trim[1], this), 1, 0);
    grid->addWidget(m_trim[1], 1, 1);
    grid->addWidget(m_noTrim, 2, 0, 1, 2);
    grid->addWidget(Label("Destination &Track:", m_destination, this), 3, 0);
    grid->addWidget(m_destination, 3, 1);
    grid->addWidget(m_merge, 4, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &RecordResultDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RecordResultDialog::reject);
    // Retry keeps only the check boxes and ignores any typed trim times. It closes with Accepted,
    // so callers must tell Retry from OK through Choice rather than the exec result.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        ReadFields(false);
        m_choice = RecordChoice::Retry;
        done(QDialog::Accepted);
    });
    m_trim[0]->setFocus();
}

bool RecordResultDialog::ReadFields(bool check)
{
    m_form.noTrim = m_noTrim->isChecked();
    m_form.merge = m_merge->isChecked();
    if (!check)
        return true;
    // The work is done on a copy, so a refused check leaves the form as it was apart from the
    // check boxes.
    RecordResultForm read = m_form;
    // Typed times beyond measure 9999 stop at its last tick.
    for (int which = 0; which < 2; ++which) {
        // With a trimMax of 1920, a typed 5000 becomes 1920 and a negative tick becomes 0. A
        // negative trimMax counts as 0, so both times would become 0.
        const int32_t tick = ParseTime(m_params, m_trim[which]->text().toStdString(), true);
        (which == 0 ? read.trimBefore : read.trimAfter) = std::clamp(tick, 0, std::max(read.trimMax, 0));
    }
    // No selection (index -1) is stored as destination 0.
    read.destination = std::max(m_destination->currentIndex(), 0);
    if (!CheckRecordResult(read, m_messages))
        return false;
    m_form = read;
    return true;
}

void RecordResultDialog::accept()
{
    if (!ReadFields(true))
        return;
    m_choice = RecordChoice::Ok;
    QDialog::accept();
}

// Cancel, Escape and closing the window all arrive here. The check boxes are still stored, because
// they carry over to the next take.
void RecordResultDialog::reject()
{
    ReadFields(false);
    m_choice = RecordChoice::Cancel;
    QDialog::reject();
}

// The exec result is not used: the answer is m_choice, which stays Cancel unless OK or Retry set
// it.
RecordChoice ShowRecordResult(QWidget* parent, const Song& song, RecordResultForm& form, Messages& messages)
{
    RecordResultDialog dialog(song, form, messages, parent);
    dialog.exec();
    return dialog.Choice();
}

}  // namespace kv
