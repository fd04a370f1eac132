/*
 * Maps the program's message styles onto Qt message boxes and back: ButtonsOf and IconOf pick a
 * box's buttons and icon from the masked style bits, and ButtonOf turns the pressed Qt button into
 * a Button. Box and Fatal show over the active window with the fixed caption, or, when unattended,
 * write one line to the error output instead. Progress and Prompt write into the status bar panes
 * only after SetStatusBar has given them.
 */
#include "platform/qt/qtmessages.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>

#include <cstdio>
#include <cstdlib>

namespace kv {
namespace {

constexpr const char* kCaption = "Kelvane Professional";

QMessageBox::StandardButtons ButtonsOf(unsigned style)
{
    // Only the button bits count; any value outside the five listed gives a single OK button.
    switch (style & box::kButtonMask) {
        case box::kOkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case box::kAbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case box::kYesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case box::kYesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case box::kRetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(unsigned style)
{
    // Any icon value not listed gives a box without an icon.
    switch (style & box::kIconMask) {
        case box::kIconStop:
            return QMessageBox::Critical;
        case box::kIconQuestion:
            return QMessageBox::Question;
        case box::kIconWarning:
            return QMessageBox::Warning;
        case box::kIconInfo:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

Button ButtonOf(int pressed)
{
    switch (pressed) {
        case QMessageBox::Ok:
            return Button::Ok;
        case QMessageBox::Abort:
            return Button::Abort;
        case QMessageBox::Retry:
            return Button::Retry;
        case QMessageBox::Ignore:
            return Button::Ignore;
        case QMessageBox::Yes:
            return Button::Yes;
        case QMessageBox::No:
            return Button::No;
        default:
            return Button::Cancel;  // closing the box is Cancel
    }
}

}  // namespace

void QtMessages::SetStatusBar(QStatusBar* bar, QLabel* progressPane)
{
    m_statusBar = bar;
    m_progressPane = progressPane;
}

Button QtMessages::Box(unsigned style, int number, const std::string& text)
{
    if (m_unattended) {
        std::fprintf(stderr, "%s: %s\n", kCaption, MessageLine(number, text).c_str());
        return DefaultButton(style);
    }
    // The icon comes from the style as ShownStyle gives it for this number and text, while the
    // buttons follow the caller's style unchanged.
    QMessageBox box(IconOf(ShownStyle(style, number, text)), kCaption, QString::fromStdString(text),
                    ButtonsOf(style), QApplication::activeWindow());
    // Kept above other windows and brought forward before exec blocks in the box's own event loop.
    if (style & box::kTopMost) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.raise();
        box.activateWindow();
    }
    return ButtonOf(box.exec());
}

void QtMessages::Fatal(int number, const std::string& text)
{
    // Runs first in both modes, before anything is shown or written.
    if (onFatal)
        onFatal();
    if (m_unattended) {
        std::fprintf(stderr, "%s: %s\n", kCaption, MessageLine(number, text).c_str());
        std::exit(EXIT_FAILURE);
    }
    // Blocks until the box is dismissed; the process ends whatever was pressed.
    QMessageBox::critical(QApplication::activeWindow(), kCaption, QString::fromStdString(text));
    std::exit(EXIT_FAILURE);
}

void QtMessages::Progress(int position, int maximum)
{
    if (!m_progressPane)
        return;
    if (maximum <= 0) {
        m_progressPane->clear();
        return;
    }
    // Widened to 64 bits so that position times 100 cannot overflow int; position 3 of 8 gives 300
    // / 8 = 37, shown as "37%".
    m_progressPane->setText(QString::asprintf("%d%%", int(int64_t(position) * 100 / maximum)));
}

void QtMessages::Prompt(int number)
{
    if (!m_statusBar)
        return;
    // A number without a string shows kMissingString instead.
    const char* text = LoadString(number);
    m_statusBar->showMessage(QString::fromUtf8(text ? text : kMissingString));
}

void QtMessages::WaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace kv
