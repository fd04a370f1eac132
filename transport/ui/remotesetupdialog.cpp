/*
 * Edits remote-control assignments in m_edited; only OK copies them to m_target and the sound
 * check box to m_soundWave, both the caller's objects. The tree has one row per RemoteRows entry,
 * showing its name and formatted trigger, and Describe fills the panel for the current row. Record
 * Event opens a modal waiting dialog and gives m_listen a callback that passes the next trigger to
 * it. The listener is cleared once the wait ends.
 */
#include "transport/ui/remotesetupdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/messages.h"

namespace kv {

RecordRemoteButtonDialog::RecordRemoteButtonDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Record Remote Control Button"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Press the button to assign to this function on your MIDI keyboard now."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &RecordRemoteButtonDialog::reject);
    layout->addWidget(buttons);
}

// Accepting ends the waiting dialog's exec inside RecordEvent, which then reads Taken.
void RecordRemoteButtonDialog::Take(RemoteTrigger trigger)
{
    m_taken = trigger;
    accept();
}

RemoteSetupDialog::RemoteSetupDialog(RemoteAssignments& assignments, bool& soundWave, int32_t patchBase,
                                     std::function<std::string(int key)> noteName, Listen listen,
                                     Messages& messages, QWidget* parent)
    : QDialog(parent),
      m_target(assignments),
      m_edited(assignments),
      m_soundWave(soundWave),
      m_patchBase(patchBase),
      m_noteName(std::move(noteName)),
      m_listen(std::move(listen)),
      m_messages(messages)
{
    setWindowTitle(QStringLiteral("MIDI Remote Control"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName("commands");
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    for (int row = 0; row < kRemoteRows; ++row) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromUtf8(RemoteRows()[size_t(row)].name));
        ShowRow(row);
    }
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    // The first column is widened by three average character widths to leave a gap before the
    // trigger column.
    m_list->setColumnWidth(0, m_list->columnWidth(0) + 3 * fontMetrics().averageCharWidth());
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width adds both columns, the vertical scroll bar, the frame and some slack, so
    // the rows fit with the horizontal scroll bar turned off.
    m_list->setMinimumWidth(m_list->columnWidth(0) + m_list->columnWidth(1) +
                            m_list->verticalScrollBar()->sizeHint().width() + 4 * m_list->frameWidth() +
                            4 * fontMetrics().averageCharWidth());
    // Tall enough for about fourteen rows.
    m_list->setMinimumHeight(m_list->sizeHintForRow(0) * 14);
    auto* listLabel = new QLabel(QStringLiteral("&Commands:"), this);
    listLabel->setBuddy(m_list);
    layout->addWidget(listLabel);
    layout->addWidget(m_list);
    m_description = new QLabel(this);
    m_description->setObjectName("description");
    m_description->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_description);

    auto* row = new QHBoxLayout;
    m_record = new QPushButton(QStringLiteral("&Record Event"), this);
    m_sound = new QCheckBox(QStringLiteral("&Sound Wave Files"), this);
    m_sound->setChecked(m_soundWave);
    row->addWidget(m_record);
    row->addStretch();
    row->addWidget(m_sound);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RemoteSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RemoteSetupDialog::reject);
    layout->addWidget(buttons);

    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { Describe(); });
    connect(m_record, &QPushButton::clicked, this, &RemoteSetupDialog::RecordEvent);
    // The first row is selected so Record Event is usable at once. Describe is called explicitly
    // so the panel and button are right even if no change signal fired.
    m_list->setCurrentItem(m_list->topLevelItem(0));
    Describe();
}

void RemoteSetupDialog::ShowRow(int row)
{
    m_list->topLevelItem(row)->setText(1, QString::fromStdString(FormatTrigger(m_edited[size_t(row)])));
}

// With no current row the Record button is disabled and the panel is cleared. Otherwise the
// current trigger is described using patchBase and the note-name function.
void RemoteSetupDialog::Describe()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    m_record->setEnabled(row >= 0);
    m_description->setText(
        row < 0 ? QString()
                : QString::fromStdString(DescribeTrigger(m_edited[size_t(row)], m_patchBase, m_noteName)));
}

void RemoteSetupDialog::RecordEvent()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0)
        return;
    RecordRemoteButtonDialog waiting(this);
    m_waiting = &waiting;
    // Without a listener nothing can call Take, so only Cancel ends the wait and the row becomes
    // unassigned.
    if (m_listen)
        m_listen([&waiting](RemoteTrigger trigger) { waiting.Take(trigger); });
    const bool taken = waiting.exec() == QDialog::Accepted;
    // The callback is unregistered before waiting goes out of scope, because it captures waiting
    // by reference.
    if (m_listen)
        m_listen(nullptr);
    m_waiting = nullptr;
    // Cancelled: the row becomes unassigned.
    m_edited[size_t(row)] = taken ? waiting.Taken() : RemoteTrigger{};
    ShowRow(row);
    Describe();
}

// OK stores the edited assignments and the sound flag. Cancel discards both, because m_edited
// never reaches m_target.
void RemoteSetupDialog::accept()
{
    // The warning does not hold the dialog: the assignments are kept either way.
    if (ConflictingTriggers(m_edited))
        m_messages.ShowWarning(349);
    m_target = m_edited;
    m_soundWave = m_sound->isChecked();
    QDialog::accept();
}

}  // namespace kv
