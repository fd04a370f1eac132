/*
 * Main window of the program: builds menus, four toolbars, status panes and the song-window area
 * once in CreateMainWindow, then keeps them in step with the document through OnUpdate. Commands
 * run through m_router, which starts with the document's handler and this frame, and every
 * command's menu item, toolbar button and key share one QAction from CommandActions. The From, To
 * and Now fields are spin buttons whose text the frame converts to ticks and back on the spin's
 * notify codes, committing values to the document. Widgets written in answer to hints are guarded
 * by m_updatingTracks or by edit focus, so that typing is not overwritten.
 */
#include "app/mainframe.h"
#include "app/mainremote.h"
#include "trackops/songmenucommands.h"
#include "transport/feedbacksounds.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

#include "app/commandactions.h"
#include "app/documentcommands.h"
#include "app/tipdialog.h"
#include "app/ui/helpsystem.h"
#include "controls/spinlogic.h"
#include "controls/ui/kvspinbutton.h"
#include "document/viewtypes.h"
#include "eventdialogs/eventeditor.h"
#include "eventdialogs/ui/eventdialogs.h"
#include "libraries/patchlibrary.h"
#include "platform/qt/qtclipboard.h"
#include "platform/qt/qtmessages.h"
#include "song/timeconvert.h"
#include "song/timetext.h"
#include "transport/programtransport.h"
#include "transport/recordoptions.h"
#include "transport/transportcommands.h"
#include "transport/ui/qtrecordoptionshost.h"
#include "views/soundevent.h"
#include "windows/activewindow.h"
#include "windows/commandtable.h"
#include "windows/helptopics.h"
#include "windows/ui/songwindows.h"
#include "windows/windowcommands.h"

namespace kv {
namespace {

// Widths counted in the interface font's average character width.
int CharWidths(const QWidget* w, double count)
{
    // Rounds to the nearest pixel: an average width of 7 and 10.5 characters gives 74.
    return int(w->fontMetrics().averageCharWidth() * count + 0.5);
}

// The toolbars' commands, in order; 0 is a separator.
constexpr int32_t kMainToolbarFiles[] = {kCmdFileNew, kCmdFileOpen, kCmdFileSave};
constexpr int32_t kMainToolbarEdits[] = {kCmdEditCut, kCmdEditCopy, kCmdEditPaste, kCmdEditUndo};
constexpr int32_t kMainToolbarHelp[] = {kCmdFilePrint, kCmdHelpTopics, kCmdContextHelp};
constexpr int32_t kPlayToolbarTransport[] = {kCmdRecord, kCmdPlay, kCmdStop, kCmdRewind, kCmdFastForward};
constexpr int32_t kPlayToolbarSync[] = {kCmdSyncInternal, kCmdSyncMidi, kCmdSyncSmpte, kCmdSyncSoftware};
constexpr int32_t kWindowsToolbar[] = {kCmdEventList,      kCmdPianoRoll,  kCmdScore,
                                       kCmdControllerView, kCmdDrumView,   kCmdSongView,
                                       kCmdKeyboard,       kCmdStepRecord, kCmdMixer};

}  // namespace

CMainFrame::CMainFrame(Parts parts, QWidget* parent)
    : QMainWindow(parent),
      m_messages(parts.messages),
      m_store(parts.store),
      m_settings(parts.settings),
      m_doc(parts.doc),
      m_programFolder(std::move(parts.programFolder)),
      m_shareFolder(std::move(parts.shareFolder))
{
    setObjectName("CMainFrame");
    setWindowTitle("Kelvane Professional");
    // The document reaches the frame only through these callbacks and AddView; the destructor
    // clears all three.
    m_doc.onAddRecent = [this](const std::string& path) { AddRecent(path); };
    m_doc.onTitleChanged = [this] { RefreshTitle(); };
    // No song window exists yet to come first in the route.
    m_documentCommands = std::make_unique<DocumentCommands>(m_doc);
    m_router.SetDocument(m_documentCommands.get());
    m_router.SetFrame(this);
}

CMainFrame::~CMainFrame()
{
    // The song windows go first, out of the route, while the document and
    // this window are whole.
    m_router.SetActiveWindow(nullptr);
    // Song windows go before RemoveView, while the document still has this frame as a view.
    m_windows.reset();
    m_doc.RemoveView(this);
    m_doc.onAddRecent = nullptr;
    m_doc.onTitleChanged = nullptr;
    m_messages.SetStatusBar(nullptr, nullptr);
}

void CMainFrame::CreateMainWindow()
{
    // Runs once; the refresh methods return early until m_built is set, since they touch widgets
    // made only here.
    if (m_built)
        return;
    m_built = true;
    CreateWindowArea();
    CreateMenus();
    CreateToolbars();
    CreateStatusPanes();
    m_help = new HelpSystem(
        m_shareFolder, [this](const char* name) { return m_commands->Icon(name); }, this);
    m_help->DescribeControls(this, kMainFrameClass, kTopicMainWindow);
    m_messages.SetStatusBar(statusBar(), m_progressPane);
    m_messages.SetPrompt(Messages::kIdlePrompt);
    m_recent.Read(m_store);
    RefreshRecentMenu();
    // Registered as a view last, so any hint arriving afterwards finds every widget OnUpdate
    // touches.
    m_doc.AddView(this);
}

QAction* CMainFrame::ActionNamed(const QString& name) const
{
    return findChild<QAction*>(name);
}

void CMainFrame::CreateMenus()
{
    // Made before the toolbars, which take their buttons from m_commands.
    m_commands = new CommandActions(this, m_router, m_shareFolder);
    // The recent files sit between Print and Exit.
    m_commands->FillMenuBar(menuBar(), [this](QMenu* menu, int32_t id) {
        if (id == kCmdAppExit)
            AddRecentItems(menu);
    });
    AddWindowList();
    RefreshCommands();
}

void CMainFrame::AddRecentItems(QMenu* menu)
{
    m_recentSeparator = menu->addSeparator();
    // A fixed number of hidden slots; each click captures its slot index and checks it against the
    // current list, which may hold fewer files than there are slots.
    for (int i = 0; i < kRecentFiles; ++i) {
        QAction* recent = menu->addAction(QString());
        recent->setObjectName(QString("actionRecent%1").arg(i + 1));
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, [this, i] {
            if (size_t(i) < m_recent.Files().size())
                OpenFile(m_recent.Files()[size_t(i)]);
        });
        m_recentActions.push_back(recent);
    }
}

void CMainFrame::CreateToolbars()
{
    CreateMainToolbar();
    CreatePlayToolbar();
    CreateWindowsToolbar();
    CreatePaletteToolbar();
}

void CMainFrame::CreateMainToolbar()
{
    QToolBar* bar = new QToolBar(tr("Main Toolbar"), this);
    bar->setObjectName("MainToolbar");
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    addToolBar(Qt::TopToolBarArea, bar);
    m_commands->FillToolBar(bar, kMainToolbarFiles);
    bar->addSeparator();
    m_selectTrack = new QComboBox(bar);
    m_selectTrack->setObjectName("selectTrack");
    m_selectTrack->setToolTip(tr("Select Track"));
    m_selectTrack->setFixedWidth(CharWidths(m_selectTrack, 16) + 24);
    connect(m_selectTrack, &QComboBox::activated, this, [this](int index) {
        // TrackSelectorToEventList gets the choice first; only when it returns false does the
        // document's current track change.
        if (!m_updatingTracks && !TrackSelectorToEventList(index))
            m_doc.ChooseTrack(index);
    });
    bar->addWidget(m_selectTrack);
    bar->addSeparator();
    m_commands->FillToolBar(bar, kMainToolbarEdits);
    bar->addSeparator();
    bar->addWidget(new QLabel(tr("From:"), bar));
    // The time fields are made after the track selector, whose height they copy.
    m_from = CreateTimeField(bar, "fromField", CMidiDoc::TimeField::From);
    bar->addSeparator();
    bar->addWidget(new QLabel(tr("To:"), bar));
    m_to = CreateTimeField(bar, "toField", CMidiDoc::TimeField::To);
    bar->addSeparator();
    m_commands->FillToolBar(bar, kMainToolbarHelp);
}

void CMainFrame::CreatePlayToolbar()
{
    QToolBar* bar = new QToolBar(tr("Play Controls Toolbar"), this);
    bar->setObjectName("PlayControlsToolbar");
    // A second row: the main toolbar's fields and the transport do not fit
    // one row of a 1280-pixel screen.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, bar);
    m_now = CreateTimeField(bar, "nowField", CMidiDoc::TimeField::Now);
    bar->addSeparator();
    m_commands->FillToolBar(bar, kPlayToolbarTransport);
    bar->addSeparator();
    m_commands->FillToolBar(bar, kPlayToolbarSync);
    bar->addSeparator();
    bar->addWidget(new QLabel(tr("Tempo:"), bar));
    m_tempo = new KVSpinButton(spin::kVertical | spin::kHasEdit | spin::kOwnEdit, bar);
    m_tempo->setObjectName("tempoField");
    // Tempo runs from 8 to 350, starting at 120; three characters hold the largest value.
    m_tempo->Setup(8, 350, 120);
    if (m_tempo->Edit()) {
        m_tempo->Edit()->setMaxLength(3);
        m_tempo->Edit()->setText("120");
    }
    m_tempo->setFixedWidth(CharWidths(m_tempo, 5.5) + 18);
    // Same height as the track selector so the toolbar rows line up.
    m_tempo->setFixedHeight(m_selectTrack->sizeHint().height());
    bar->addWidget(m_tempo);
}

void CMainFrame::CreateWindowsToolbar()
{
    QToolBar* bar = new QToolBar(tr("Windows Toolbar"), this);
    bar->setObjectName("WindowsToolbar");
    addToolBar(Qt::TopToolBarArea, bar);
    m_commands->FillToolBar(bar, kWindowsToolbar);
}

void CMainFrame::CreatePaletteToolbar()
{
    QToolBar* bar = new QToolBar(tr("Palette Toolbar"), this);
    bar->setObjectName("PaletteToolbar");
    addToolBar(Qt::RightToolBarArea, bar);
    // The editors' tools and note values: commands of the table, which the
    // active editor takes. The score's own tools have no editor yet and
    // stay greyed.
    struct Item {
        int32_t command;
        const char* text;
        const char* icon;
    };
    // Rows of up to seven items: a positive id takes the table's action, 0 builds a disabled
    // placeholder from the text and icon here, and -1 ends a shorter row. The note row uses the
    // five ids after kCmdNoteWhole.
    const Item groups[][7] = {
        {{kCmdToolSelect, nullptr, nullptr},
         {kCmdToolErase, nullptr, nullptr},
         {kCmdToolDraw, nullptr, nullptr},
         {0, "Straight Line", "kv-tool-line"},
         {0, "Lyrics", "kv-tool-lyric"},
         {0, "Chord", "kv-tool-chord"},
         {-1, nullptr, nullptr}},
        {{kCmdStepRecord, nullptr, nullptr}, {-1, nullptr, nullptr}},
        {{kCmdNoteWhole, nullptr, nullptr},
         {kCmdNoteWhole + 1, nullptr, nullptr},
         {kCmdNoteWhole + 2, nullptr, nullptr},
         {kCmdNoteWhole + 3, nullptr, nullptr},
         {kCmdNoteWhole + 4, nullptr, nullptr},
         {kCmdNoteWhole + 5, nullptr, nullptr},
         {kCmdNoteSixtyFourth, nullptr, nullptr}},
        {{kCmdNoteDotted, nullptr, nullptr}, {kCmdNoteTriplet, nullptr, nullptr}, {-1, nullptr, nullptr}},
        {{kCmdNoteNatural, nullptr, nullptr}, {kCmdNoteAccidental, nullptr, nullptr}, {-1, nullptr, nullptr}},
    };
    bool first = true;
    for (const auto& group : groups) {
        if (!first)
            bar->addSeparator();
        first = false;
        for (const Item& item : group) {
            // A full row of seven needs no -1 marker; the loop ends with the array.
            if (item.command < 0)
                break;
            if (item.command > 0) {
                if (QAction* a = m_commands->Action(item.command))
                    bar->addAction(a);
                continue;
            }
            QAction* a = bar->addAction(m_commands->Icon(item.icon), tr(item.text));
            // Spaces and hyphens are stripped from the text: "Straight Line" becomes
            // "paletteStraightLine".
            a->setObjectName(QString("palette") + QString(item.text).remove(' ').remove('-'));
            a->setEnabled(false);
        }
    }
}

void CMainFrame::CreateStatusPanes()
{
    QStatusBar* bar = statusBar();
    auto pane = [&](const char* name, const QString& sizedFor) {
        QLabel* label = new QLabel(bar);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        // At least as wide as a sample string with padding letters, so the pane does not shrink as
        // its text changes.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(sizedFor));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(label);
        return label;
    };
    m_timePane = pane("timePane", "w00:00:00.00w");
    m_progressPane = pane("progressPane", "www100%www");
    m_timeSigPane = pane("timeSigPane", " 128/128 ");
    QWidget* edge = new QWidget(bar);
    edge->setFixedWidth(1);
    bar->addPermanentWidget(edge);
}

KVSpinButton* CMainFrame::CreateTimeField(QToolBar* bar, const QString& name, CMidiDoc::TimeField field)
{
    auto* spin =
        new KVSpinButton(spin::kVertical | spin::kHasEdit | spin::kOwnEdit | spin::kParentConverts, bar);
    spin->setObjectName(name);
    // Any tick from 0 up to the largest int32_t.
    spin->Setup(0, 0x7FFFFFFF, 0);
    if (QLineEdit* edit = spin->Edit()) {
        // Eleven characters, the length of the widest time "9999.16:959" used for the width below.
        edit->setMaxLength(11);
        // Enter commits the typed time as leaving the field does.
        connect(edit, &QLineEdit::returnPressed, edit, &QWidget::clearFocus);
    }
    // 10.5 average characters, but never narrower than the widest time, since
    // digits are wider than the average character in most fonts.
    spin->setFixedWidth(
        std::max(CharWidths(spin, 10.5), spin->fontMetrics().horizontalAdvance("9999.16:959")) + 24);
    spin->setFixedHeight(m_selectTrack ? m_selectTrack->sizeHint().height() : 24);
    connect(spin, &KVSpinButton::notify, this,
            [this, spin, field](int code) { TimeFieldNotify(spin, field, code); });
    bar->addWidget(spin);
    return spin;
}

void CMainFrame::TimeFieldNotify(KVSpinButton* spin, CMidiDoc::TimeField field, int code)
{
    QLineEdit* edit = spin->Edit();
    switch (code) {
        case spin::kConvertText: {
            const std::string text = edit ? edit->text().toStdString() : std::string();
            // A pending step from the arrows is applied to the text at the caret, letting the
            // document step the part of the time under it; its caret is kept for kWriteText.
            const int step = spin->PendingStep();
            if (step != 0) {
                const CMidiDoc::FieldStep s =
                    m_doc.StepTimeFieldText(text, edit ? size_t(edit->cursorPosition()) : 0, step);
                // Cleared before either outcome, so one arrow press moves the value at most once.
                spin->SetPendingStep(0);
                if (!s.ok) {
                    // Playing: the field's spin state is reset and nothing moves.
                    spin->SetConverted(true, spin->StoredValue());
                    return;
                }
                m_fieldCaret = s.caret;
                spin->SetConverted(true, s.tick);
                return;
            }
            int32_t tick = 0;
            // Two statements: the order in which arguments are evaluated is
            // unspecified, and tick must be read after the parse.
            const bool ok = m_doc.ParseTimeFieldText(text, tick);
            spin->SetConverted(ok, tick);
            return;
        }
        case spin::kWriteText:
            if (edit) {
                edit->setText(QString::fromStdString(m_doc.FormatTimeField(spin->StoredValue())));
                // After a step the caret returns to where the step left it; otherwise the whole
                // text is selected. npos is restored so the next write selects all again.
                if (m_fieldCaret != std::string::npos)
                    edit->setCursorPosition(int(m_fieldCaret));
                else
                    edit->selectAll();
                m_fieldCaret = std::string::npos;
            }
            return;
        case spin::kValueChanged:
            // Only here does a value reach the document; conversions and text writes change the
            // spin alone.
            m_doc.CommitTimeField(field, spin->StoredValue());
            return;
        case spin::kEditFocused:
            m_doc.SetTimeFieldEditing(true);
            return;
        case spin::kEditUnfocused:
            m_doc.SetTimeFieldEditing(false);
            return;
        default:
            return;
    }
}

void CMainFrame::RefreshTimeFields()
{
    if (!m_built)
        return;
    const Song& song = m_doc.song();
    const struct {
        KVSpinButton* spin;
        int32_t tick;
    } fields[] = {{m_from, song.from}, {m_to, song.to}, {m_now, m_doc.NowTime()}};
    for (const auto& f : fields) {
        f.spin->SetValue(f.tick);
        // A focused field keeps its text, so a time being typed is not overwritten; its stored
        // value still changes.
        if (f.spin->Edit() && !f.spin->Edit()->hasFocus())
            f.spin->Edit()->setText(QString::fromStdString(m_doc.FormatTimeField(f.tick)));
    }
    // The time pane shows the Now position as clock time, converted through the song's tempo map.
    m_timePane->setText(
        QString::fromStdString(FormatClock(TickToMs(song.tempoMap, song.timebase, m_doc.NowTime()))));
}

void CMainFrame::RefreshTimeSig()
{
    RefreshTimeSig(m_doc.NowTime());
}

void CMainFrame::RefreshTimeSig(int32_t tick)
{
    if (!m_built)
        return;
    const TimeSigMap& map = m_doc.song().timeSigMap;
    const int32_t at = FindTimeSig(map, tick);
    // No entry for the tick clears the pane. Otherwise the denominator is a power of two:
    // numerator 3 with denomPower 3 shows "3/8".
    if (at < 0 || size_t(at) >= map.entries.size()) {
        m_timeSigPane->clear();
        return;
    }
    const TimeSigEntry& e = map.entries[size_t(at)];
    m_timeSigPane->setText(QString::asprintf("%d/%d", e.numerator, 1 << e.denomPower));
}

void CMainFrame::RebuildTrackList()
{
    // Guarded while the list is rebuilt; index -1 shows no track until a hint sets one.
    m_updatingTracks = true;
    m_selectTrack->clear();
    for (int i = 0; i < m_doc.SelectTrackEntryCount(); ++i)
        m_selectTrack->addItem(QString::fromStdString(m_doc.SelectTrackEntry(i)));
    m_selectTrack->setCurrentIndex(-1);
    m_updatingTracks = false;
}

void CMainFrame::RefreshTrackEntry(int track)
{
    if (track < 0)
        return;
    m_updatingTracks = true;
    // A change to the next track grows the list by the new next track.
    while (m_selectTrack->count() < m_doc.SelectTrackEntryCount())
        m_selectTrack->addItem(QString::fromStdString(m_doc.SelectTrackEntry(m_selectTrack->count())));
    // A track outside the list is left alone.
    if (track < m_selectTrack->count())
        m_selectTrack->setItemText(track, QString::fromStdString(m_doc.SelectTrackEntry(track)));
    m_updatingTracks = false;
}

void CMainFrame::OnUpdate(const CNotify& hint)
{
    if (!m_built)
        return;
    switch (hint.kind) {
        case kNotifySongReplaced:
            RebuildTrackList();
            // The song view's section edits end in this hint; while it is the
            // active view the selector keeps showing its current track.
            if (m_windows && m_windows->ActiveWindow() &&
                m_windows->ActiveWindow()->ViewType() == kSongView) {
                m_updatingTracks = true;
                m_selectTrack->setCurrentIndex(
                    std::min(m_doc.song().currentTrack, m_selectTrack->count() - 1));
                m_updatingTracks = false;
            }
            RefreshTimeFields();
            RefreshTimeSig();
            RefreshTempo();
            break;
        case kNotifyCurrentTrack:
            // The remap that follows the current track follows it now.
            if (m_recordOptions)
                m_recordOptions->ApplyRemap();
            m_updatingTracks = true;
            // A track outside the list shows no track.
            m_selectTrack->setCurrentIndex(hint.track < m_selectTrack->count() ? hint.track : -1);
            m_updatingTracks = false;
            break;
        case kNotifyTrackChanged:
        case kNotifyEventsChanged:
        case kNotifyEventDeleted:
        case kNotifyEventInserted:
            RefreshTrackEntry(hint.track);
            break;
        case kNotifyGoToTime:
        case 10:
            RefreshTimeFields();
            RefreshTimeSig();
            RefreshTempo();
            break;
        case 12:
            RefreshTimeFields();
            break;
        case kNotifyMuteSolo:
            // While playing the tracks fall silent or sound again at once.
            if (m_transport)
                m_transport->MuteSoloChanged();
            break;
        case kNotifyPlayPosition:
            // While playing, the position field and the time-signature pane
            // follow the music; -1 and -2 mark a run starting or ending.
            if (hint.a >= 0) {
                m_now->SetValue(hint.a);
                if (m_now->Edit() && !m_now->Edit()->hasFocus())
                    m_now->Edit()->setText(QString::fromStdString(m_doc.FormatTimeField(hint.a)));
                RefreshTimeSig(hint.a);
            }
            break;
        default:
            break;
    }
    // What the song now holds changes what can be undone; the position moving
    // while playing changes nothing the commands look at.
    if (hint.kind != kNotifyPlayPosition)
        RefreshCommands();
}

}  // namespace kv
