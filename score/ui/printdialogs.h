#pragma once

#include <QDialog>

#include "score/printplan.h"

class QLabel;

namespace kv {

class KVMeter;
class PageSetupForm;
class PrintTracksForm;

// "Page Setup": margins, titles, footer and the printing switches of a
// PageSetupForm.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(PageSetupForm& form, QWidget* parent = nullptr);
};

// "Print Tracks": the tracks that print, ticked, and each one's clef.
class PrintTracksDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintTracksDialog(PrintTracksForm& form, QWidget* parent = nullptr);
};

// "Preparing for Print": the pages found while print preparation runs, a
// meter of the measures done and Cancel, which ends the preparation with
// nothing to print.
class PreparingDialog : public QDialog, public PrintProgress {
    Q_OBJECT
public:
    explicit PreparingDialog(QWidget* parent = nullptr);
    bool Page(int page, int32_t measuresDone, int32_t measures) override;
    bool Cancelled() const { return m_cancelled; }

private:
    QLabel* m_page;
    KVMeter* m_meter;
    bool m_cancelled = false;
};

}  // namespace kv
