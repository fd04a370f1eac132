#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "windows/helpsearch.h"

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

// The manual's window: the pages of the share folder's "help/" in a browser,
// beside the contents and a search field. Typing words lists the pages that
// hold all of them; the page chosen opens at the first of them. The pages
// are read for searching only when the first search runs.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    // icon gives the pictures of the icon table's names.
    HelpWindow(const std::string& shareFolder, const std::function<QIcon(const char*)>& icon,
               QWidget* parent = nullptr);

    // Shows a page of the manual: "filemenu.html" or "filemenu.html#actionNew".
    void ShowAddress(const QString& address);
    // Lists the pages that hold every word of the text (the contents when it
    // has none).
    void Search(const QString& text);

    QTextBrowser* Browser() const { return m_browser; }
    QLineEdit* SearchField() const { return m_search; }
    QTreeWidget* Topics() const { return m_topics; }
    // The page shown, without its anchor.
    QString CurrentPage() const;
    // Whether the pages have been read for searching yet.
    bool PagesRead() const { return m_pagesRead; }

private:
    void ShowContents();
    void ReadPages();
    void TopicChosen(QTreeWidgetItem* item);
    void PageChanged(const QString& page);

    QString m_folder;
    QTextBrowser* m_browser = nullptr;
    QLineEdit* m_search = nullptr;
    QTreeWidget* m_topics = nullptr;
    QLabel* m_found = nullptr;
    std::vector<HelpPageText> m_pages;
    bool m_pagesRead = false;
    bool m_listingResults = false;
};

}  // namespace kv
