/*
 * Shows the manual's HTML pages from the help folder in a text browser, beside a tree that holds
 * either the contents or a search's results. Every navigation goes through ShowAddress, whether it
 * comes from a link, the toolbar, the tree or an outside caller. ShowAddress admits only relative
 * page names and reports a missing file inside the browser. The browser's sourceChanged drives
 * PageChanged, which sets the title and keeps the contents tree on the page shown.
 * m_listingResults records which list the tree holds. The pages are read into m_pages on the first
 * search only and reused afterwards.
 */
#include "app/ui/helpwindow.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include "windows/helptopics.h"

namespace kv {
namespace {

// Each tree item keeps its page file name under this role; TopicChosen reads it back.
constexpr int kPageRole = Qt::UserRole;

// An empty page gives the bare title.
QString HelpTitle(const QString& page)
{
    return page.isEmpty() ? QObject::tr("Kelvane Professional Help")
                          : QObject::tr("Kelvane Professional Help - %1").arg(page);
}

}  // namespace

// m_folder is the share folder with "/help" appended, decoded as a local file name.
HelpWindow::HelpWindow(const std::string& shareFolder, const std::function<QIcon(const char*)>& icon,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), m_folder(QFile::decodeName((shareFolder + "/help").c_str()))
{
    setObjectName("HelpWindow");
    setWindowTitle(HelpTitle({}));
    resize(960, 680);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("helpBrowser");
    // Relative sources resolve against the help folder.
    m_browser->setSearchPaths({m_folder});
    // Links are followed here, so that a missing page says so.
    m_browser->setOpenLinks(false);
    // Every clicked link, in-page anchors included, passes the same checks as any other address.
    connect(m_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { ShowAddress(url.toString()); });
    // The browser's source is not yet the new one while it tells of it.
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this](const QUrl& url) { PageChanged(url.path()); });

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Back and Forward start disabled and then follow the browser's history through the two
    // availability signals below.
    QAction* back = bar->addAction(icon("go-previous"), tr("Back"), m_browser, &QTextBrowser::backward);
    back->setObjectName("helpBack");
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    QAction* forward = bar->addAction(icon("go-next"), tr("Forward"), m_browser, &QTextBrowser::forward);
    forward->setObjectName("helpForward");
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    bar->addAction(icon("go-home"), tr("Contents"), this,
                   [this] { ShowAddress(QString::fromStdString(TopicAddress(kTopicContents))); });
    bar->addAction(tr("Index"), this,
                   [this] { ShowAddress(QString::fromStdString(TopicAddress(kTopicIndex))); });
    // Esc closes the window, which matters when it opened modal over a dialog.
    auto* close = new QAction(tr("Close"), this);
    close->setObjectName("helpClose");
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence::Close});
    connect(close, &QAction::triggered, this, &QWidget::close);
    // Added to the window so its shortcuts work wherever the focus is inside it.
    addAction(close);

    m_search = new QLineEdit(this);
    m_search->setObjectName("helpSearch");
    m_search->setPlaceholderText(tr("Find pages with these words"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icon("edit-find"), QLineEdit::LeadingPosition);
    // Each keystroke runs a new search; clearing the words brings the contents back.
    connect(m_search, &QLineEdit::textChanged, this, &HelpWindow::Search);
    m_found = new QLabel(this);
    m_found->setObjectName("helpFound");
    m_topics = new QTreeWidget(this);
    m_topics->setObjectName("helpTopics");
    m_topics->header()->hide();
    m_topics->setRootIsDecorated(true);
    // Both a click and activation open the item's page.
    connect(m_topics, &QTreeWidget::itemClicked, this, &HelpWindow::TopicChosen);
    connect(m_topics, &QTreeWidget::itemActivated, this, &HelpWindow::TopicChosen);
    // Enter in the field opens the best page.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Only a results list qualifies; item 0 is the first index FindHelpPages returned.
        if (m_listingResults && m_topics->topLevelItemCount() > 0)
            TopicChosen(m_topics->topLevelItem(0));
    });

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_search);
    sideLayout->addWidget(m_found);
    sideLayout->addWidget(m_topics, 1);

    auto* split = new QSplitter(this);
    split->addWidget(side);
    split->addWidget(m_browser);
    // The browser takes any extra width on resize; 260 and 700 are only the starting widths.
    split->setStretchFactor(1, 1);
    split->setSizes({260, 700});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    ShowContents();
}

void HelpWindow::ShowAddress(const QString& address)
{
    const QUrl url(address);
    // The manual links only its own pages.
    if (!url.isRelative() || url.path().contains('/'))
        return;
    const QString page = url.path();
    // A bare fragment such as "#tempo" scrolls the page already shown.
    if (page.isEmpty()) {
        m_browser->scrollToAnchor(url.fragment());
        return;
    }
    // The name is escaped in the message, so a name holding markup shows as text.
    if (!QFile::exists(m_folder + "/" + page)) {
        m_browser->setHtml(tr("<h1>Page missing</h1><p>The page %1 of the manual is not in %2. The manual is "
                              "installed with the program; installing it again brings the page back.</p>")
                               .arg(page.toHtmlEscaped(), m_folder.toHtmlEscaped()));
        setWindowTitle(HelpTitle(tr("Page missing")));
        return;
    }
    // The URL keeps its fragment, so "filemenu.html#actionNew" opens at that anchor; title and
    // tree follow through sourceChanged.
    m_browser->setSource(url);
}

QString HelpWindow::CurrentPage() const
{
    // The path alone, so any fragment is dropped.
    return m_browser->source().path();
}

// A level-0 topic starts a chapter; a deeper topic goes under the latest chapter, or at the top
// when none has come yet. For example, levels 0, 1, 1, 0 give two chapters, the first holding two
// items.
void HelpWindow::ShowContents()
{
    m_listingResults = false;
    m_topics->clear();
    m_found->setText(tr("Contents"));
    QTreeWidgetItem* chapter = nullptr;
    for (const HelpTopicInfo& topic : HelpTopics()) {
        QTreeWidgetItem* item =
            topic.level > 0 && chapter ? new QTreeWidgetItem(chapter) : new QTreeWidgetItem(m_topics);
        if (topic.level == 0)
            chapter = item;
        item->setText(0, QString::fromUtf8(topic.title));
        item->setData(0, kPageRole, QString::fromLatin1(topic.page));
    }
    m_topics->expandAll();
    // clear dropped the selection, so the item of the page already shown is selected again.
    PageChanged(CurrentPage());
}

void HelpWindow::ReadPages()
{
    // Runs once. Files that cannot be opened are skipped, so m_pages can be shorter than the topic
    // table and its indexes are not topic indexes.
    if (m_pagesRead)
        return;
    m_pagesRead = true;
    for (const HelpTopicInfo& topic : HelpTopics()) {
        QFile file(m_folder + "/" + topic.page);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray html = file.readAll();
        m_pages.push_back(ReadHelpPage(topic.page, std::string_view(html.constData(), size_t(html.size()))));
    }
}

void HelpWindow::Search(const QString& text)
{
    // A query without words, such as only spaces, restores the contents if results were listed;
    // otherwise the tree is left alone.
    if (QueryWords(text.toStdString()).empty()) {
        if (m_listingResults)
            ShowContents();
        return;
    }
    ReadPages();
    m_listingResults = true;
    m_topics->clear();
    // The results are indexes into m_pages and are listed in the order given.
    const std::vector<size_t> found = FindHelpPages(m_pages, text.toStdString());
    for (const size_t i : found) {
        auto* item = new QTreeWidgetItem(m_topics);
        item->setText(0, QString::fromStdString(m_pages[i].title));
        item->setData(0, kPageRole, QString::fromStdString(m_pages[i].page));
    }
    // 0 found gives the "no page" text, 1 the singular, 3 gives "3 pages found".
    m_found->setText(found.empty()       ? tr("No page holds these words.")
                     : found.size() == 1 ? tr("1 page found")
                                         : tr("%1 pages found").arg(found.size()));
}

void HelpWindow::TopicChosen(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    ShowAddress(item->data(0, kPageRole).toString());
    // A page opened from the contents stays at its top.
    if (!m_listingResults)
        return;
    // Open the page at the first place a word of the search stands.
    const std::vector<std::string> words = QueryWords(m_search->text().toStdString());
    if (!words.empty())
        m_browser->find(QString::fromStdString(words.front()));
}

void HelpWindow::PageChanged(const QString& page)
{
    // The title comes from the topic table when the page is listed there, else from the document's
    // own title.
    const HelpTopicInfo* topic = FindHelpPage(page.toStdString());
    setWindowTitle(HelpTitle(topic ? QString::fromUtf8(topic->title) : m_browser->documentTitle()));
    // While results are listed, the tree stays as the search left it.
    if (m_listingResults)
        return;
    // The contents follow the page shown.
    for (QTreeWidgetItemIterator it(m_topics); *it; ++it) {
        // Compared against the fragment-free path, so an anchored visit still selects its page's
        // item.
        if ((*it)->data(0, kPageRole).toString() == page) {
            m_topics->setCurrentItem(*it);
            break;
        }
    }
}

}  // namespace kv
