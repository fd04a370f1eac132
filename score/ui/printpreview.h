#pragma once

#include <QPrintPreviewDialog>

#include <functional>
#include <memory>

#include "score/printplan.h"

namespace kv {

class ScorePrintJob;

// A printer's sheet for printing from its corner: full-page mode, and the
// printer's least margins as the border it cannot print.
PageDevice PrinterPage(QPrinter& printer);

// Print Preview: the print path in the framework's preview window, with
// "Copy Pag&e", which puts the page shown on the clipboard. prepare makes
// and prepares a job for the preview's printer (null: nothing to show).
class ScorePreviewDialog : public QPrintPreviewDialog {
    Q_OBJECT
public:
    using Prepare = std::function<std::unique_ptr<ScorePrintJob>(QPrinter& printer)>;
    ScorePreviewDialog(QPrinter* printer, Prepare prepare, QWidget* parent = nullptr);
    ~ScorePreviewDialog() override;

    // The page shown, from 0; -1 for none.
    int CurrentPage() const;
    bool CopyCurrentPage();

private:
    void Paint(QPrinter* printer);

    Prepare m_prepare;
    std::unique_ptr<ScorePrintJob> m_job;
};

}  // namespace kv
