/*
 * Puts a Qt dialog over a Librarian and adapts the librarian's timer interface to two QTimers. The
 * buttons call the librarian's Receive, Send, Filter, Copy, Paste, Load and Save, and each timer
 * firing reaches OnTimer. After every action or tick, Refresh redraws from the librarian's state
 * and status. While receiving or sending, only the matching button stays enabled and reads Stop;
 * everything else is disabled. Every way of closing passes through done, which waits for CanClose,
 * and the clipboard and file dialogs are handled here, so the librarian sees only text and paths.
 */
#include "sysex/ui/sysexlibrariandialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QString FileFilter(const std::string& extension)
{
    const QString ext = QString::fromStdString(extension);
    // Lists both cases of the extension, so "SYX" shows *.syx and *.SYX files.
    return QStringLiteral("System Exclusive (*.%1 *.%2)").arg(ext.toLower(), ext.toUpper());
}

}  // namespace

QtLibrarianTimer::QtLibrarianTimer(QObject* parent) : QObject(parent)
{
    // The next-message timer fires once per Start; the progress timer repeats until Kill.
    m_next.setSingleShot(true);
    connect(&m_progress, &QTimer::timeout, this, [this] { emit fired(kProgress); });
    connect(&m_next, &QTimer::timeout, this, [this] { emit fired(kNextMessage); });
}

bool QtLibrarianTimer::Start(Id id, uint32_t ms)
{
    (id == kProgress ? m_progress : m_next).start(int(ms));
    return true;
}

bool QtLibrarianTimer::Kill(Id id)
{
    (id == kProgress ? m_progress : m_next).stop();
    return true;
}

SysExLibrarianDialog::SysExLibrarianDialog(Librarian& librarian, QtLibrarianTimer& timer,
                                           const std::string& extension, QWidget* parent)
    : QDialog(parent), m_librarian(librarian), m_extension(extension)
{
    setWindowTitle(QStringLiteral("MIDI System Exclusive"));
    setModal(true);
    m_request = new QComboBox(this);
    m_request->setObjectName(QStringLiteral("request"));
    // Per the dialog test, the first choice is "<Front Panel>" ahead of the stored requests, so
    // the index given to Receive counts it.
    for (const std::string& choice : m_librarian.RequestChoices())
        m_request->addItem(QString::fromStdString(choice));
    m_request->setCurrentIndex(0);
    auto* requestLabel = new QLabel(QStringLiteral("&Request:"), this);
    requestLabel->setBuddy(m_request);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);

    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    m_receive = button("&Receive", "receive");
    m_send = button("&Send", "send");
    // Their order fixes the m_others indices used for the grid and the handlers below.
    const char* texts[6][2] = {{"&Filter", "filter"}, {"&Copy", "copy"},   {"&Paste", "paste"},
                               {"Load...", "load"},   {"Save...", "save"}, {"Done", "done"}};
    for (int i = 0; i < 6; ++i)
        m_others[i] = button(texts[i][0], texts[i][1]);

    auto* top = new QHBoxLayout;
    top->addWidget(requestLabel);
    top->addWidget(m_request, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(m_receive, 0, 0);
    buttons->addWidget(m_send, 0, 1);
    buttons->addWidget(m_others[0], 0, 2);
    buttons->addWidget(m_others[1], 1, 0);
    buttons->addWidget(m_others[2], 1, 1);
    buttons->addWidget(m_others[3], 1, 2);
    buttons->addWidget(m_others[4], 2, 0);
    buttons->addWidget(m_others[5], 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    // The dialog keeps to its layout's size, also when button texts change.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_receive, &QPushButton::clicked, this, &SysExLibrarianDialog::Receive);
    connect(m_send, &QPushButton::clicked, this, &SysExLibrarianDialog::Send);
    connect(m_others[0], &QPushButton::clicked, this, [this] {
        m_librarian.Filter();
        Refresh();
    });
    connect(m_others[1], &QPushButton::clicked, this, [this] {
        const std::string text = m_librarian.Copy();
        // An empty copy leaves the clipboard as it was.
        if (!text.empty())
            QApplication::clipboard()->setText(QString::fromStdString(text));
    });
    connect(m_others[2], &QPushButton::clicked, this, [this] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // Paste gets whether the clipboard held text, and that text, or an empty string when it
        // held none.
        const bool hasText = data != nullptr && data->hasText();
        m_librarian.Paste(hasText, hasText ? data->text().toStdString() : std::string());
        Refresh();
    });
    connect(m_others[3], &QPushButton::clicked, this, &SysExLibrarianDialog::Load);
    connect(m_others[4], &QPushButton::clicked, this, &SysExLibrarianDialog::Save);
    connect(m_others[5], &QPushButton::clicked, this, &QDialog::accept);
    // The timer id crosses the signal as int and is cast back for OnTimer.
    connect(&timer, &QtLibrarianTimer::fired, this, [this](int id) {
        m_librarian.OnTimer(LibrarianTimer::Id(id));
        Refresh();
    });
    Refresh();
}

void SysExLibrarianDialog::done(int result)
{
    // Done, Esc and closing the window all end here: refused while busy.
    if (m_librarian.CanClose())
        QDialog::done(result);
}

void SysExLibrarianDialog::Refresh()
{
    const Librarian::State state = m_librarian.GetState();
    const bool idle = state == Librarian::State::Idle;
    m_status->setText(QString::fromStdString(m_librarian.Status()));
    // The button in use reads Stop, so the same button ends the transfer.
    m_receive->setText(state == Librarian::State::Receiving ? QStringLiteral("S&top")
                                                            : QStringLiteral("&Receive"));
    m_send->setText(state == Librarian::State::Sending ? QStringLiteral("S&top") : QStringLiteral("&Send"));
    // Disabling all other controls while busy is what makes done the only close path left, guarded
    // by CanClose.
    m_receive->setEnabled(idle || state == Librarian::State::Receiving);
    m_send->setEnabled(idle || state == Librarian::State::Sending);
    m_request->setEnabled(idle);
    for (QPushButton* b : m_others)
        b->setEnabled(idle);
}

void SysExLibrarianDialog::Receive()
{
    // A click while receiving stops; otherwise a failed start only refreshes. Focus is set after
    // Refresh has disabled the other controls.
    if (m_librarian.GetState() == Librarian::State::Receiving) {
        m_librarian.StopReceive();
    } else if (m_librarian.Receive(m_request->currentIndex())) {
        Refresh();
        m_receive->setFocus();
    }
    Refresh();
}

void SysExLibrarianDialog::Send()
{
    if (m_librarian.GetState() == Librarian::State::Sending) {
        m_librarian.StopSend();
    } else if (m_librarian.Send()) {
        Refresh();
        m_send->setFocus();
    }
    Refresh();
}

void SysExLibrarianDialog::Load()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load System Exclusive"),
                                                      QString(), FileFilter(m_extension));
    // A cancelled file dialog gives an empty path; nothing is loaded but the status is still
    // refreshed.
    if (!path.isEmpty())
        m_librarian.Load(path.toStdString());
    Refresh();
}

void SysExLibrarianDialog::Save()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save System Exclusive"), QString(),
                                                FileFilter(m_extension));
    if (path.isEmpty())
        return;
    // A name without a suffix gets the lower-case extension, e.g. "dump" with "SYX" becomes
    // "dump.syx"; a name that has a suffix is kept.
    if (QFileInfo(path).suffix().isEmpty() && !m_extension.empty())
        path += "." + QString::fromStdString(m_extension).toLower();
    m_librarian.Save(m_files, path.toStdString());
    Refresh();
}

}  // namespace kv
