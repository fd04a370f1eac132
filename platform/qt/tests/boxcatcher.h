#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <vector>

namespace kv {

// Catches every message box shown while it lives: records its icon and text
// and presses the given button (or closes the box), so that a test never
// waits on a box nobody will answer.
class BoxCatcher : public QObject {
public:
    struct Caught {
        QMessageBox::Icon icon;
        QString text;
    };

    explicit BoxCatcher(QMessageBox::StandardButton answer = QMessageBox::NoButton) : m_answer(answer)
    {
        qApp->installEventFilter(this);
    }
    ~BoxCatcher() override { qApp->removeEventFilter(this); }

    std::vector<Caught> caught;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(object) : nullptr;
        if (box == nullptr)
            return false;
        caught.push_back({box->icon(), box->text()});
        const QMessageBox::StandardButton answer = m_answer;
        // Answered from the box's own event loop, once it runs.
        QTimer::singleShot(0, box, [box, answer] {
            if (QAbstractButton* button = box->button(answer))
                button->click();
            else
                box->reject();
        });
        return false;
    }

private:
    QMessageBox::StandardButton m_answer;
};

}  // namespace kv
