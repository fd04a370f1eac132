/*
 * Connects the score's print path to the framework's preview window. Each repaint the preview asks
 * for prepares a fresh ScorePrintJob for the preview's printer and prints all its pages. The job
 * is kept afterwards so the page shown can be copied to the clipboard. PrinterPage turns a
 * printer's sheet into the PageDevice that planning uses.
 */
#include "score/ui/printpreview.h"

#include <QAction>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

#include "score/ui/pagecopy.h"
#include "score/ui/scoreprint.h"

namespace kv {

PageDevice PrinterPage(QPrinter& printer)
{
    // Full-page mode puts the origin at the sheet's corner, so width and height cover the whole
    // sheet and the minimum margins become the border.
    printer.setFullPage(true);
    PageDevice d;
    d.dpi = printer.resolution();
    d.width = printer.width();
    d.height = printer.height();
    const QMarginsF least = printer.pageLayout().minimumMargins();
    // Minimum margins come in the layout's units: millimetres and inches convert by dpi, and any
    // other unit converts as points. At 300 dpi a 6.35 mm margin gives 6.35 × 300 / 25.4 = 75
    // dots.
    const double toDots = printer.pageLayout().units() == QPageLayout::Millimeter ? d.dpi / 25.4
                          : printer.pageLayout().units() == QPageLayout::Inch     ? d.dpi
                                                                                  : d.dpi / 72.0;
    const double sides[4] = {least.left(), least.top(), least.right(), least.bottom()};
    for (int i = 0; i < 4; ++i)
        d.border[i] = int32_t(sides[i] * toDots + 0.5);
    return d;
}

ScorePreviewDialog::ScorePreviewDialog(QPrinter* printer, Prepare prepare, QWidget* parent)
    : QPrintPreviewDialog(printer, parent), m_prepare(std::move(prepare))
{
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ScorePreviewDialog::Paint);
    auto* copy = new QAction(QStringLiteral("Copy Pag&e"), this);
    copy->setObjectName(QStringLiteral("copyPage"));
    copy->setToolTip(QStringLiteral("Copy the page shown to the clipboard"));
    connect(copy, &QAction::triggered, this, [this] { CopyCurrentPage(); });
    // Without the preview's toolbar the action is still attached to the dialog itself.
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(copy);
    } else {
        addAction(copy);
    }
}

ScorePreviewDialog::~ScorePreviewDialog() = default;

void ScorePreviewDialog::Paint(QPrinter* printer)
{
    // Every repaint replaces the previous job. With no prepare function, or one that returns null,
    // m_job is null and nothing is drawn.
    m_job = m_prepare ? m_prepare(*printer) : nullptr;
    if (m_job)
        PrintPages(*m_job, *printer);
}

int ScorePreviewDialog::CurrentPage() const
{
    const auto* preview = findChild<QPrintPreviewWidget*>();
    // The preview widget counts pages from 1.
    return preview && m_job && m_job->Pages() > 0 ? preview->currentPage() - 1 : -1;
}

bool ScorePreviewDialog::CopyCurrentPage()
{
    const int page = CurrentPage();
    if (!m_job || page < 0)
        return false;
    return PutPageOnClipboard(CopyPage(*m_job, page));
}

}  // namespace kv
