#include "app/ui/helpsystem.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWhatsThis>
#include <QWhatsThisClickedEvent>

#include "app/ui/helpwindow.h"
#include "windows/helptopics.h"
#include "windows/songwindow.h"
#include "windows/ui/songframe.h"

namespace kv {
namespace {

// The names a window is known by in the topic table: its object name, then
// its class name.
std::string ObjectName(const QObject* object)
{
    return object->objectName().toStdString();
}
std::string ClassName(const QObject* object)
{
    return object->metaObject()->className();
}

// The song window a widget is part of, when no widget between them has
// context help of its own; null otherwise.
const CFrame* SongFrameWithoutHelp(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (const auto* frame = qobject_cast<const CFrame*>(w))
            return frame;
        if (!w->whatsThis().isEmpty() || w->isWindow())
            return nullptr;
    }
    return nullptr;
}

}  // namespace

HelpSystem::HelpSystem(std::string shareFolder, std::function<QIcon(const char*)> icon, QWidget* mainWindow)
    : QObject(mainWindow),
      m_shareFolder(std::move(shareFolder)),
      m_icon(std::move(icon)),
      m_mainWindow(mainWindow)
{
    setObjectName("HelpSystem");
    qApp->installEventFilter(this);
}

HelpSystem::~HelpSystem()
{
    qApp->removeEventFilter(this);
    delete m_window;
}

HelpWindow* HelpSystem::Window() const
{
    return m_window;
}

void HelpSystem::ShowTopic(int32_t topic, std::string_view anchor)
{
    std::string address = TopicAddress(topic, anchor);
    if (address.empty())
        address = TopicAddress(kTopicContents);
    ShowAddress(QString::fromStdString(address));
}

void HelpSystem::ShowAddress(const QString& address)
{
    if (!m_window) {
        // A window of its own, not a child of the main window, which it may
        // be read beside; it does not keep the program running.
        m_window = new HelpWindow(m_shareFolder, m_icon);
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        DescribeControls(m_window, "HelpWindow", kTopicUsingHelp);
    }
    // Asked for from a modal dialog, the help window must be modal itself,
    // or the dialog would keep the reader from scrolling it.
    const QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality modality = modal && modal != m_window ? Qt::ApplicationModal : Qt::NonModal;
    if (m_window->windowModality() != modality) {
        m_window->hide();
        m_window->setWindowModality(modality);
    }
    m_window->ShowAddress(address);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void HelpSystem::EnterWhatsThis()
{
    if (!QWhatsThis::inWhatsThisMode())
        QWhatsThis::enterWhatsThisMode();
}

void HelpSystem::DescribeControls(QWidget* window, std::string_view scope, int32_t topic)
{
    if (window->whatsThis().isEmpty() && topic != kTopicNone)
        window->setWhatsThis(QString::fromStdString(DialogWhatsThis(topic)));
    for (QObject* child : window->findChildren<QObject*>()) {
        const std::string name = ObjectName(child);
        const ControlHelpInfo* help = name.empty() ? nullptr : FindControlHelp(scope, name);
        if (help == nullptr)
            continue;
        const QString text = QString::fromStdString(ControlWhatsThis(*help));
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setWhatsThis(text);
        else if (auto* action = qobject_cast<QAction*>(child))
            action->setWhatsThis(text);
    }
}

int32_t HelpSystem::TopicOfWindow(const QWidget* window) const
{
    return DialogTopicOf(ObjectName(window), ClassName(window));
}

void HelpSystem::DialogShown(QDialog* dialog)
{
    const int32_t topic = TopicOfWindow(dialog);
    if (topic == kTopicNone)
        return;
    DescribeControls(dialog, ClassName(dialog), topic);
    DescribeControls(dialog, ObjectName(dialog), topic);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    if (buttons == nullptr || buttons->button(QDialogButtonBox::Help) != nullptr)
        return;
    buttons->addButton(QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this, topic] { ShowTopic(topic); });
}

bool HelpSystem::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                DialogShown(dialog);
            break;
        case QEvent::WhatsThis: {
            // A song window's parts without a text of their own explain
            // the window's kind.
            auto* widget = qobject_cast<QWidget*>(watched);
            const CFrame* frame = widget ? SongFrameWithoutHelp(widget) : nullptr;
            const int32_t topic = frame ? ViewTypeTopic(frame->View().ViewType()) : kTopicNone;
            if (topic == kTopicNone)
                break;
            QWhatsThis::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                                 QString::fromStdString(DialogWhatsThis(topic)), widget);
            return true;
        }
        case QEvent::WhatsThisClicked:
            // Passed on unhandled, so that the text's popup closes.
            ShowAddress(static_cast<QWhatsThisClickedEvent*>(event)->href());
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            if (key->key() != Qt::Key_F1 || widget == nullptr)
                break;
            // The main window's own keys reach its commands.
            QWidget* window = widget->window();
            if (window == m_mainWindow)
                break;
            const int32_t topic = TopicOfWindow(window);
            if (topic == kTopicNone)
                break;
            if (key->modifiers() == Qt::ShiftModifier)
                EnterWhatsThis();
            else if (key->modifiers() == Qt::NoModifier)
                ShowTopic(topic);
            else
                break;
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kv
