/*
 * Edits a PunchInForm through two TimeSpins, bounded 0..lastTick and seeded from punchIn and
 * punchOut, and a multiple-selection list of the form's entries. Each change of either spin pushes
 * both times into the form and sets OK from the form's OkEnabled. The track marks are written back
 * only in accept.
 */
#include "transport/ui/punchindialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "transport/ui/spinfields.h"

namespace kv {

PunchInDialog::PunchInDialog(PunchInForm& form, const TimeParams& params, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    setWindowTitle(QStringLiteral("MIDI Punch In"));
    m_in = new TimeSpin(params, 0, m_form.lastTick, m_form.punchIn, this);
    m_out = new TimeSpin(params, 0, m_form.lastTick, m_form.punchOut, this);
    m_tracks = new QListWidget(this);
    m_tracks->setSelectionMode(QAbstractItemView::MultiSelection);
    for (size_t i = 0; i < m_form.entries.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(m_form.entries[i]), m_tracks);
        // Entries beyond the size of punched start unselected.
        item->setSelected(i < m_form.punched.size() && m_form.punched[i]);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(MakeBuddyLabel("Punch &In Starting at:", m_in->Spin(), this), 0, 0);
    grid->addWidget(m_in->Spin(), 0, 1, Qt::AlignLeft);
    grid->addWidget(MakeBuddyLabel("Punch &Out at:", m_out->Spin(), this), 1, 0);
    grid->addWidget(m_out->Spin(), 1, 1, Qt::AlignLeft);
    grid->addWidget(MakeBuddyLabel("&Tracks to Punch In/Out:", m_tracks, this), 2, 0, 1, 2);
    grid->addWidget(m_tracks, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &PunchInDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PunchInDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(m_in, &TimeSpin::changed, this, &PunchInDialog::ReadTimes);
    connect(m_out, &TimeSpin::changed, this, &PunchInDialog::ReadTimes);
    // Run once at construction so OK already reflects the seeded times before the first edit.
    ReadTimes();
}

void PunchInDialog::ReadTimes()
{
    m_form.SetPunchIn(m_in->Value());
    m_form.SetPunchOut(m_out->Value());
    m_ok->setEnabled(m_form.OkEnabled());
}

void PunchInDialog::accept()
{
    ReadTimes();
    // Enter reaches here even while OK is greyed.
    if (!m_form.OkEnabled())
        return;
    // Bounded by both counts, so a punched vector shorter than the list is never overrun, and
    // marks for the extra rows are dropped.
    for (int i = 0; i < m_tracks->count() && size_t(i) < m_form.punched.size(); ++i)
        m_form.punched[size_t(i)] = m_tracks->item(i)->isSelected();
    QDialog::accept();
}

}  // namespace kv
