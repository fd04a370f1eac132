#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QDialog;
class QWidget;

namespace kv {

class HelpWindow;

// The program's help: the help window, made on first use and opened at a
// topic (windows/helptopics.h); context help ("What's This?") for the
// commands and the controls the topic table describes; and, for every
// dialog the table knows, a Help button, F1 for its topic and Shift+F1 for
// context help, which the main window's keys cannot reach while the dialog
// is modal. One per program, a child of the main window.
class HelpSystem : public QObject {
    Q_OBJECT

public:
    HelpSystem(std::string shareFolder, std::function<QIcon(const char*)> icon, QWidget* mainWindow);
    ~HelpSystem() override;

    // Opens the help window at a topic's page, at the anchor when given; at
    // the contents for an unknown topic.
    void ShowTopic(int32_t topic, std::string_view anchor = {});
    void ShowAddress(const QString& address);
    // The next click on a control shows its context help.
    void EnterWhatsThis();
    // Gives the controls of window that the table describes under scope
    // their context help, and the window the text of its topic for the rest.
    void DescribeControls(QWidget* window, std::string_view scope, int32_t topic);

    // Null until the help window was first opened.
    HelpWindow* Window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DialogShown(QDialog* dialog);
    // The topic of a window other than the main window; kTopicNone for one
    // the table does not know.
    int32_t TopicOfWindow(const QWidget* window) const;

    std::string m_shareFolder;
    std::function<QIcon(const char*)> m_icon;
    QWidget* m_mainWindow;
    QPointer<HelpWindow> m_window;
};

}  // namespace kv
