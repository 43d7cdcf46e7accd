/*
 * Builds the main window's controls inside a grey client widget, sends menu, toolbar, button and
 * key commands through one dispatcher, and keeps positions, enabled states and status text
 * current. The constructor creates the controls, then records their distances to the client edges
 * at the template size; later layouts work from those distances. User actions reach OnCommand as
 * integer ids; it opens a history step for ids that have a step name and calls the handler.
 * Commands and most events end in RequestIdle, which folds a burst into one OnIdle. Opening a
 * project from the command line, the start hint and size corrections wait in timers until the
 * window is shown.
 */
#include "ui/main/CManiDialog.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/CKestrineProject.h"
#include "app/CProjectFileReader.h"
#include "app/CRecentAlbums.h"
#include "app/base/IUserPrompt.h"
#include "page/CAlbumHistory.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/canvas/CNoteEditor.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/controls/CContainerPanel.h"
#include "ui/controls/CDUIToolbar.h"
#include "ui/controls/CHorizontalBarUI.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/DialogUnits.h"
#include "ui/main/MainCommandIds.h"
#include "ui/main/CRecoveryKeeper.h"
#include "app/base/ThreadHandOff.h"

using namespace mainwin;

namespace {

// The private messages as Qt event types (their numbers kept above).
QEvent::Type StartHintEventType()
{
    // The number is only a hint: Qt hands out another free type when it is taken. Whoever posts or
    // compares this event must therefore ask this function; the static keeps the one registered
    // value.
    static const auto type = QEvent::Type(QEvent::registerEventType(QEvent::User + kShowStartHintMessage - 0x8000));
    return type;
}

// addItems tests the id before it touches the text, so {0, nullptr} is a valid entry.
struct MenuItem {
    int id;           // 0: a separator
    const char *text;
};

struct ImageButtonEntry {
    int id;
    // "page_del" makes CreateButtons ask for page_del_normal.png, page_del_hover.png,
    // page_del_pushed.png and page_del_disabled.png.
    const char *stem;  // "<stem>_normal.png" and so on
    const char *toolTip;
};

// An id added here also needs an entry in CommandTable, or its click does nothing, and a placement
// in MainWindowControls, or LayoutControls never gives the button a position.
const ImageButtonEntry kImageButtons[] = {
    {IDC_ADD_PAGE, "vl", "Add page with last specify layout"},
    {IDC_ADD_PAGE_LAYOUT, "vr", "Add page with specify layout"},
    {IDC_DELETE_PAGE, "page_del", "Delete selected page"},
    {IDC_CLEAR_PAGES, "page_clear", "Delete all page"},
    {IDC_ADD_IMAGE, "image_add", "Add photos"},
    {IDC_DELETE_IMAGE, "image_del", "Delete selected photo"},
    {IDC_CLEAR_IMAGES, "image_clear", "Delete all photos"},
};

} // namespace

// OnCommand searches this table from the top and takes the first match. Several ids may share a
// handler, as ID_FILE_NEW and ID_TB_NEW do. The layout and recent-album ranges are not listed:
// OnCommand handles them before it looks here.
const std::vector<CManiDialog::CommandEntry> &CManiDialog::CommandTable()
{
    static const std::vector<CommandEntry> table = {
        {ID_FILE_NEW, &CManiDialog::OnFileNew},
        {ID_FILE_NEW_FROM_FOLDER, &CManiDialog::OnNewAlbumFromFolder},
        {ID_TB_NEW, &CManiDialog::OnFileNew},
        {ID_FILE_OPEN, &CManiDialog::OnFileOpen},
        {ID_TB_OPEN, &CManiDialog::OnFileOpen},
        {ID_FILE_SAVE, &CManiDialog::OnFileSave},
        {ID_TB_SAVE, &CManiDialog::OnFileSave},
        {ID_FILE_SAVE_AS, &CManiDialog::OnFileSaveAs},
        {ID_FILE_CLOSE, &CManiDialog::OnFileClose},
        {ID_FILE_PUBLISH, &CManiDialog::OnPublish},
        {ID_TB_PUBLISH, &CManiDialog::OnPublish},
        {ID_APP_EXIT, &CManiDialog::OnExit},
        {ID_ADD_PHOTO, &CManiDialog::OnAddPhotos},
        {IDC_ADD_IMAGE, &CManiDialog::OnAddPhotos},
        {ID_DELETE_PHOTO, &CManiDialog::OnDeletePhoto},
        {IDC_DELETE_IMAGE, &CManiDialog::OnDeletePhoto},
        {ID_CLEAR_PHOTOS, &CManiDialog::OnClearPhotos},
        {IDC_CLEAR_IMAGES, &CManiDialog::OnClearPhotos},
        {ID_ADD_PAGE, &CManiDialog::OnAddPage},
        {IDC_ADD_PAGE, &CManiDialog::OnAddPage},
        {IDC_ADD_PAGE_LAYOUT, &CManiDialog::OnAddPageWithLayout},
        {ID_DELETE_PAGE, &CManiDialog::OnDeletePage},
        {IDC_DELETE_PAGE, &CManiDialog::OnDeletePage},
        {ID_CLEAR_PAGES, &CManiDialog::OnClearPages},
        {ID_FILL_PAGES, &CManiDialog::OnFillPages},
        {IDC_CLEAR_PAGES, &CManiDialog::OnClearPages},
        {ID_INSERT_TEXT, &CManiDialog::OnInsertText},
        {ID_TB_TEXT, &CManiDialog::OnInsertText},
        {ID_PROPERTIES, &CManiDialog::OnProperties},
        {ID_ABOUT, &CManiDialog::OnAbout},
        {ID_TB_ROTATE_LEFT, &CManiDialog::OnRotateLeft},
        {ID_TB_ROTATE_RIGHT, &CManiDialog::OnRotateRight},
        {ID_TB_BRIGHTNESS, &CManiDialog::OnImageSettings},
        {ID_EDIT_UNDO, &CManiDialog::OnUndo},
        {ID_EDIT_REDO, &CManiDialog::OnRedo},
    };
    return table;
}

// UpdateEnabling looks up each id among both the image buttons and the menu actions, and passes
// over a lookup that finds nothing. Undo and Redo are not listed because their texts change along
// with their state.
const std::vector<CManiDialog::EnableEntry> &CManiDialog::EnableTable()
{
    static const std::vector<EnableEntry> table = {
        {IDC_ADD_PAGE, EnableRule::ProjectOpen},
        {IDC_ADD_IMAGE, EnableRule::ProjectOpen},
        {IDC_ADD_PAGE_LAYOUT, EnableRule::ProjectOpen},
        {ID_ADD_PHOTO, EnableRule::ProjectOpen},
        {ID_ADD_PAGE, EnableRule::ProjectOpen},
        {ID_PROPERTIES, EnableRule::ProjectOpen},
        {ID_FILE_SAVE_AS, EnableRule::ProjectOpen},
        {ID_FILE_CLOSE, EnableRule::ProjectOpen},
        {IDC_DELETE_PAGE, EnableRule::PageSelected},
        {ID_DELETE_PAGE, EnableRule::PageSelected},
        {IDC_CLEAR_PAGES, EnableRule::PagesExist},
        {ID_CLEAR_PAGES, EnableRule::PagesExist},
        {ID_FILL_PAGES, EnableRule::PhotosExist},
        {IDC_DELETE_IMAGE, EnableRule::PhotoSelected},
        {ID_DELETE_PHOTO, EnableRule::PhotoSelected},
        {IDC_CLEAR_IMAGES, EnableRule::PhotosExist},
        {ID_CLEAR_PHOTOS, EnableRule::PhotosExist},
        {ID_INSERT_TEXT, EnableRule::CurrentPage},
        {ID_FILE_NEW, EnableRule::Always},
        {ID_FILE_NEW_FROM_FOLDER, EnableRule::Always},
        {ID_FILE_OPEN, EnableRule::Always},
        {ID_FILE_SAVE, EnableRule::Always},
        {ID_FILE_PUBLISH, EnableRule::Always},
        {ID_APP_EXIT, EnableRule::Always},
        {ID_ABOUT, EnableRule::Always},
    };
    return table;
}

// The order of the calls matters: the controls need m_client as their parent, and RecordLayout
// reads the canvas toolbar's height, so it comes after CreateToolbars. A null project is accepted;
// the window then has no history.
CManiDialog::CManiDialog(CKestrineProject *project, const QStringList &commandLine,
                         QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_project(project)
{
    handoff::Prepare();
    setObjectName(QStringLiteral("CManiDialog"));
    setWindowTitle(m_title);
    setSizeGripEnabled(false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The controls are children of this widget and not of the dialog, so their coordinates start
    // below the menu bar.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    // The window's own background: solid grey 138.
    m_client->setAutoFillBackground(true);
    QPalette palette = m_client->palette();
    palette.setColor(QPalette::Window, QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    m_client->setPalette(palette);
    outer->addWidget(m_client);

    CreateMenus();
    // The layout keeps the bar's height free above the client. That is why the resize below adds
    // this height to the template's client height.
    outer->setMenuBar(m_menuBar);
    CreateAccelerators();
    CreateToolbars();
    CreateButtons();
    CreateLists();
    CreateStatusBar();
    StartRecovery();

    m_balloon.Create(this);

    // The command line names a project to open once the window is shown;
    // without one the start hint points at the New button then.
    QString line = commandLine.join(QLatin1Char(' '));
    // Joining with spaces puts a path back together that arrived in pieces: the arguments My and
    // Album become "My Album". Quotes around it would be taken as part of the file name.
    line.remove(QLatin1Char('"'));
    if (!line.isEmpty() && CKestrineProject::IsProjectFile(line)) {
        m_commandLineProject = line;
    } else {
        // An empty command line ends here too. showEvent reports a refused path only when this
        // text is not empty, so a plain start shows the hint without an error.
        m_commandLineRefused = line;
        m_startHintWanted = true;
    }

    // Must come before the resize, which reads m_templateClient, and before LayoutControls, which
    // does nothing until the distances are recorded.
    RecordLayout();
    // The window's template size until it is maximised.
    resize(m_templateClient.width(), m_templateClient.height() + m_menuBar->sizeHint().height());
    LayoutControls();
    OnPageChanged();
    setWindowState(Qt::WindowMaximized);

    // Idle work runs once the events of a burst have been handled.
    qApp->installEventFilter(this);
}

CManiDialog::~CManiDialog()
{
    // The filter goes first, so the events raised by the deletes below no longer ask for idle
    // work. qApp is null when the application object is already gone.
    if (qApp)
        qApp->removeEventFilter(this);
    // It reads the lists: it goes before them.
    delete m_recovery;
    m_recovery = nullptr;
    // So does the history.
    m_history.reset();
    // The page list destroys its pages and tells the canvas first: it goes
    // while the canvas is still there.
    delete m_pageList;
    // Qt takes a deleted child out of its parent's list, so the base class destructor does not
    // delete the page list a second time.
    m_pageList = nullptr;
}

// ---- building ---------------------------------------------------------------

void CManiDialog::CreateMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("314"));
    // Appends the items in the order given and files each action under its id, where
    // UpdateEnabling finds it again. An id used twice would leave only the later action in the
    // map, and the earlier one would no longer be updated.
    const auto addItems = [this](QMenu *menu, std::initializer_list<MenuItem> items) {
        for (const MenuItem &item : items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
            m_menuActions[item.id] = action;
            // The id is captured by value: the item belongs to a temporary list that is gone by
            // the time the action is triggered.
            connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
        }
    };

    QMenu *file = m_menuBar->addMenu(QStringLiteral("File"));
    addItems(file, {{ID_FILE_NEW, "New         &Ctrl+N"},
                    {ID_FILE_NEW_FROM_FOLDER, "New album from folder..."},
                    {ID_FILE_OPEN, "Open        &Ctrl+O"},
                    {ID_FILE_SAVE, "Save        &Ctrl+S"},
                    {ID_FILE_SAVE_AS, "Save As..."},
                    {ID_FILE_CLOSE, "Close"}});
    // Called between the two addItems calls because a menu shows its entries in the order they
    // were added: these go after Close and before the separator above Publish.
    CreateAlbumFileItems(file);
    addItems(file, {{0, nullptr},
                    {ID_FILE_PUBLISH, "Publish     &Ctrl+P"},
                    {0, nullptr},
                    {ID_APP_EXIT, "Exit"}});

    // Undo and Redo name the step they take back or make again; their keys
    // work wherever the focus is in the window.
    QMenu *edit = m_menuBar->addMenu(QStringLiteral("Edit"));
    addItems(edit, {{ID_EDIT_UNDO, "Undo"}, {ID_EDIT_REDO, "Redo"}});
    // operator[] is fine only because addItems has just filled both ids; for an unknown id it
    // would insert a null pointer.
    m_menuActions[ID_EDIT_UNDO]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_menuActions[ID_EDIT_REDO]->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO}) {
        m_menuActions[id]->setShortcutContext(Qt::WindowShortcut);
        // Disabled until an idle pass finds an open project with a step to undo or redo.
        m_menuActions[id]->setEnabled(false);
        // Adding the actions to the window as well ties their keys to the window, not just to the
        // menu.
        addAction(m_menuActions[id]);
    }

    CreateViewMenu();

    QMenu *projectMenu = m_menuBar->addMenu(QStringLiteral("Project"));
    addItems(projectMenu, {{ID_ADD_PHOTO, "Add Photo"},
                           {ID_DELETE_PHOTO, "Delete Photo"},
                           {ID_CLEAR_PHOTOS, "Clear Photos"},
                           {0, nullptr},
                           {ID_ADD_PAGE, "Add Page"},
                           {ID_DELETE_PAGE, "Delete Page"},
                           {ID_CLEAR_PAGES, "Clear Pages"},
                           {ID_FILL_PAGES, "Fill Pages"},
                           {0, nullptr}});
    // The submenu lands between the two separators because its creation stands between the two
    // addItems calls for the Project menu.
    QMenu *insert = projectMenu->addMenu(QStringLiteral("Insert Widget"));
    addItems(insert, {{ID_INSERT_TEXT, "Text"}});
    addItems(projectMenu, {{0, nullptr}, {ID_PROPERTIES, "Properties"}});

    // "Help" sits at the right end of the menu bar.
    auto *helpBar = new QMenuBar(m_menuBar);
    QMenu *help = helpBar->addMenu(QStringLiteral("Help"));
    addItems(help, {{ID_ABOUT, "About"}});
    m_menuBar->setCornerWidget(helpBar, Qt::TopRightCorner);

    // The bar in the toolbars' dark grey, so the window reads as one piece.
    const QString barStyle = QStringLiteral(
        "QMenuBar { background: #4c4c4c; color: #f2f2f2; border: none; }"
        "QMenuBar::item { background: transparent; padding: 4px 10px; }"
        "QMenuBar::item:selected { background: #6e6e6e; }"
        "QMenuBar::item:pressed { background: #2f2f2f; }");
    m_menuBar->setStyleSheet(barStyle);
    helpBar->setStyleSheet(barStyle);
}

// These are actions of their own, so a menu item's enabled state does not affect its key; all four
// commands follow EnableRule::Always anyway. Giving the same key to the menu action too would make
// it ambiguous, and Qt then triggers neither.
void CManiDialog::CreateAccelerators()
{
    // The accelerator table: the menu texts only name the keys.
    const struct {
        int id;
        QKeySequence key;
    } accelerators[] = {
        {ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ID_FILE_PUBLISH, QKeySequence(Qt::CTRL | Qt::Key_P)},
    };
    for (const auto &accelerator : accelerators) {
        auto *action = new QAction(this);
        action->setShortcut(accelerator.key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, id = accelerator.id] { OnCommand(id); });
        addAction(action);
    }
}

void CManiDialog::CreateToolbars()
{
    m_mainToolbar = new CDUIToolbar(m_client);
    m_mainToolbar->SetControlId(IDC_MAIN_TOOLBAR);
    m_mainToolbar->setObjectName(QString::number(IDC_MAIN_TOOLBAR));
    m_mainToolbar->SetToolbarHeight(kMainToolbarHeight);
    m_mainToolbar->SetDefaultButtonWidth(kMainToolbarButtonWidth);
    m_mainToolbar->AddSeparator();
    // The captions are padded with spaces to the seven characters of "Publish": "New" gets four,
    // "Open" and "Save" three.
    m_mainToolbar->AddButton(ID_TB_NEW, QStringLiteral("New    "),
                             QStringLiteral("dui_button_new_normal.png"),
                             QStringLiteral("Create a new Kestrine project"));
    m_mainToolbar->AddButton(ID_TB_OPEN, QStringLiteral("Open   "),
                             QStringLiteral("dui_button_open_normal.png"), QStringLiteral("Open exist"));
    m_mainToolbar->AddButton(ID_TB_SAVE, QStringLiteral("Save   "),
                             QStringLiteral("dui_button_save_normal.png"), QStringLiteral("Save changes"));
    m_mainToolbar->AddSeparator();
    m_mainToolbar->AddButton(ID_TB_PUBLISH, QStringLiteral("Publish"),
                             QStringLiteral("dui_button_publish_normal.png"), QStringLiteral("Publish"));

    m_canvasToolbar = new CDUIToolbar(m_client);
    m_canvasToolbar->SetControlId(IDC_CANVAS_TOOLBAR);
    m_canvasToolbar->setObjectName(QString::number(IDC_CANVAS_TOOLBAR));
    m_canvasToolbar->SetToolbarHeight(kCanvasToolbarHeight);
    m_canvasToolbar->SetDefaultButtonWidth(kCanvasToolbarButtonWidth);
    m_canvasToolbar->GetRoot()->SetBkColor(kCanvasToolbarColour);
    m_canvasToolbar->GetRoot()->SetBorderColor(0);
    m_canvasToolbar->AddButton(ID_TB_ROTATE_LEFT, QString(), QStringLiteral("turn_left.png"),
                               QStringLiteral("Rotate left"));
    m_canvasToolbar->AddButton(ID_TB_ROTATE_RIGHT, QString(), QStringLiteral("turn_right.png"),
                               QStringLiteral("Rotate right"));
    m_canvasToolbar->AddButton(ID_TB_BRIGHTNESS, QString(), QStringLiteral("brightness.png"),
                               QStringLiteral("Brightness/Contrast"));
    m_canvasToolbar->AddButton(ID_TB_TEXT, QString(), QStringLiteral("text.png"),
                               QStringLiteral("Add text note"));
    // Starts hidden. LayoutControls places it whether it is visible or not, so it is already in
    // position when it is shown.
    m_canvasToolbar->hide();

    for (CDUIToolbar *bar : {m_mainToolbar, m_canvasToolbar}) {
        connect(bar, &CDUIToolbar::buttonClicked, this,
                [this](unsigned id, CWindowLessControl *) { OnCommand(int(id)); });
    }
}

void CManiDialog::CreateButtons()
{
    for (const ImageButtonEntry &entry : kImageButtons) {
        auto *button = new CImageButton(m_client);
        const QString stem = QString::fromLatin1(entry.stem);
        button->SetControlId(entry.id);
        button->setObjectName(QString::number(entry.id));
        button->SetImages(stem + QStringLiteral("_normal.png"), stem + QStringLiteral("_hover.png"),
                          stem + QStringLiteral("_pushed.png"),
                          stem + QStringLiteral("_disabled.png"));
        button->SetToolTip(QString::fromUtf8(entry.toolTip));
        button->SetCaption(QString());
        // The signal carries the button's control id, so one lambda without a captured id serves
        // all the buttons.
        connect(button, &CControl::clicked, this, [this](int id) { OnCommand(id); });
        m_buttons[entry.id] = button;
    }
}

void CManiDialog::CreateLists()
{
    m_canvasFrame = new CContainerPanel(m_client);
    m_canvasFrame->SetControlId(IDC_CANVAS_FRAME);
    m_canvasFrame->setObjectName(QString::number(IDC_CANVAS_FRAME));
    m_canvasFrame->SetBkColor(kCanvasFrameColour);

    m_canvas = new CImageViewWnd(m_canvasFrame);
    m_canvasFrame->SetCanvas(m_canvas);

    m_pageList = new CPageListBox(m_client);
    m_pageList->SetControlId(IDC_PAGE_LIST);
    m_pageList->setObjectName(QString::number(IDC_PAGE_LIST));
    m_photoList = new CImageListBox(m_client);
    m_photoList->SetControlId(IDC_PHOTO_LIST);
    m_photoList->setObjectName(QString::number(IDC_PHOTO_LIST));
    // Without a project the lists get none and m_history stays null. OnCommand then passes a null
    // history to its step, and IsRuleMet answers true for EnableRule::Always only.
    if (m_project) {
        m_canvasFrame->SetProject(m_project);
        m_photoList->SetProject(m_project);
        m_pageList->SetProject(m_project);
    }

    // The page list shows its pages on the canvas and tells the window when
    // its selection or one of its pages changed (the latter already through
    // the event loop, as the pages' notification is posted).
    m_pageList->SetCanvas(m_canvas);
    m_canvas->SetPhotoList(m_photoList);
    if (m_project) {
        // Made only after both lists exist and know their project, since it works on the page
        // list's pages and the photo list. The canvas and both lists then share this one history,
        // so their edits form a single undo order.
        m_history = std::make_unique<CAlbumHistory>(*m_project, m_pageList->Pages(), *m_photoList);
        m_canvas->SetHistory(m_history.get());
        m_photoList->SetHistory(m_history.get());
        m_pageList->SetHistory(m_history.get());
        // The Edit menu and the title follow every step, whoever made it.
        connect(&m_history->Stack(), &QUndoStack::indexChanged, this, [this] { RequestIdle(); });
        // Marking the stack clean does not move its index, so indexChanged alone would miss that
        // change.
        connect(&m_history->Stack(), &QUndoStack::cleanChanged, this, [this] { RequestIdle(); });
        // Every edit and every undo or redo moves the index.
        connect(&m_history->Stack(), &QUndoStack::indexChanged, this, &CManiDialog::UpdatePhotoBadges);
    }
    // pageChanged has two receivers in this function. Qt calls them in the order of connection, so
    // the badges are updated before OnPageChanged runs.
    connect(m_pageList, &CPageListBox::pageChanged, this, &CManiDialog::UpdatePhotoBadges);
    // The Delete key takes the same way as the menu item, so it also becomes a "Delete Photo" step
    // in the history.
    connect(m_photoList, &CImageListBox::deleteKeyPressed, this, [this] { OnCommand(ID_DELETE_PHOTO); });
    connect(m_pageList, &CImageListBox::selChange, this, &CManiDialog::OnPageSelectionChanged);
    connect(m_pageList, &CPageListBox::pageChanged, this, &CManiDialog::OnPageChanged);
    // The note is held for kLayoutNoteHoldMs; without a hold time the next idle pass would replace
    // it with "Ready". A count of 3 reads "3 photos did not fit the new layout".
    connect(m_pageList, &CPageListBox::photosLeftOut, this, [this](int count) {
        SetStatusText(count == 1 ? QStringLiteral("1 photo did not fit the new layout")
                                 : QStringLiteral("%1 photos did not fit the new layout").arg(count),
                      kLayoutNoteHoldMs);
    });
}

void CManiDialog::CreateStatusBar()
{
    // A child of the client widget outside the dialog's layout, so LayoutControls has to place it
    // by hand.
    m_statusBar = new QStatusBar(m_client);
    m_statusBar->setObjectName(QString::number(IDC_STATUS_BAR));
    m_statusBar->setSizeGripEnabled(false);
    m_statusPane0 = new QLabel(QStringLiteral("Ready"), m_statusBar);
    m_statusPane0->setObjectName(QStringLiteral("pane0"));
    m_statusPane1 = new QLabel(m_statusBar);
    m_statusPane1->setObjectName(QString::number(ID_STATUS_PANEL_INFO));
    m_statusPane1->setFixedWidth(kStatusInfoWidth);
    // The stretch of 1 gives the first pane all the width that the fixed second pane leaves over.
    m_statusBar->addWidget(m_statusPane0, 1);
    m_statusBar->addPermanentWidget(m_statusPane1);
    // Pane 1 has no borders; the bar matches the menu bar.
    m_statusBar->setStyleSheet(QStringLiteral(
        "QStatusBar { background: #4c4c4c; color: #f2f2f2; }"
        "QStatusBar::item { border: none; }"
        "QStatusBar QLabel { color: #f2f2f2; padding: 0 4px; }"));
}

// Gives null for an unknown id. It uses find because operator[] would add an empty entry to the
// map. LayoutControls and UpdateEnabling rely on the null to pass over ids that are no image
// button.
CImageButton *CManiDialog::Button(int id) const
{
    const auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second;
}

// Null for an id without a menu item. UpdateEnabling uses the Undo and Redo actions without
// testing for null, which holds because CreateMenus always adds them.
QAction *CManiDialog::MenuAction(int id) const
{
    const auto found = m_menuActions.find(id);
    return found == m_menuActions.end() ? nullptr : found->second;
}

QString CManiDialog::StatusText(int pane) const
{
    if (pane == 0)
        return m_statusPane0->text();
    if (pane == 1)
        return m_statusPane1->text();
    return QString();
}

// Shows a text in the first pane, for at least holdMs milliseconds. With a hold of zero the next
// OnIdle puts "Ready" back. Setting the same text again emits no signal but still replaces the
// hold time.
void CManiDialog::SetStatusText(const QString &text, int holdMs)
{
    if (m_statusPane0->text() != text) {
        m_statusPane0->setText(text);
        emit statusTextChanged(text);
    }
    m_statusHoldMs = holdMs;
    if (holdMs > 0) {
        // OnIdle asks for more than the hold time, so the timer below runs one millisecond longer:
        // a hold of 3000 is over at 3001. A later held text restarts this clock, so the timer of
        // an earlier one cannot end it too soon.
        m_statusSetAt.start();
        // The text gives way at the first idle moment after its hold time.
        // A precise timer: a coarse one may fire early, and the idle moment
        // then finds the hold not over and nothing comes after it.
        QTimer::singleShot(holdMs + 1, Qt::PreciseTimer, this, [this] { RequestIdle(); });
    }
}

// ---- commands -----------------------------------------------------------------

QString CManiDialog::StepNameOf(int id)
{
    // Gives the name under which Undo and Redo show a command. An empty name means that OnCommand
    // opens no step for it, as for Save or About.
    if (id >= kFirstLayoutCommand && id <= kLastLayoutCommand)
        return QStringLiteral("Add Page");
    switch (id) {
    case ID_DELETE_PHOTO:
    case IDC_DELETE_IMAGE: return QStringLiteral("Delete Photo");
    case ID_CLEAR_PHOTOS:
    case IDC_CLEAR_IMAGES: return QStringLiteral("Clear Photos");
    case ID_ADD_PAGE:
    case IDC_ADD_PAGE:
    case IDC_ADD_PAGE_LAYOUT: return QStringLiteral("Add Page");
    case ID_DELETE_PAGE:
    case IDC_DELETE_PAGE: return QStringLiteral("Delete Page");
    case ID_CLEAR_PAGES:
    case IDC_CLEAR_PAGES: return QStringLiteral("Clear Pages");
    case ID_PROPERTIES: return QStringLiteral("Project Properties");
    case ID_FILL_PAGES: return QStringLiteral("Fill Pages");
    case ID_TB_ROTATE_LEFT: return QStringLiteral("Turn Left");
    case ID_TB_ROTATE_RIGHT: return QStringLiteral("Turn Right");
    case ID_TB_BRIGHTNESS: return QStringLiteral("Adjust Photo");
    default: return QString();
    }
}

// Single entry point for command ids from menus, toolbars, image buttons and keys. Returns false
// for an id nobody handles, and then asks for no idle work.
bool CManiDialog::OnCommand(int id)
{
    // Each command that edits the album is one step of its history.
    const QString stepName = StepNameOf(id);
    // The step lives until this function returns, so the handler runs entirely within it. A null
    // history stands for a command that has no step name.
    CAlbumHistory::Step step(stepName.isEmpty() ? nullptr : m_history.get(), stepName);
    if (id >= kFirstLayoutCommand && id <= kLastLayoutCommand) {
        OnLayoutCommand(id);
        RequestIdle();
        return true;
    }
    // Like the layout commands, these form a range of ids: the handler gets the id itself to tell
    // which entry was chosen.
    if (id >= kFirstRecentCommand && id <= kLastRecentCommand) {
        OnRecentAlbum(id);
        RequestIdle();
        return true;
    }
    for (const CommandEntry &entry : CommandTable()) {
        if (entry.id == id) {
            (this->*entry.handler)();
            RequestIdle();
            return true;
        }
    }
    return false;
}

// ---- layout -------------------------------------------------------------------

void CManiDialog::RecordLayout()
{
    // The template's positions in dialog units, turned into pixels at the
    // window's font, give every control its distances to the client edges.
    const DialogUnitScale scale = DialogUnitScaleOf(font());
    const QSize client(DialogUnitsToPixelsX(kTemplateSize.width(), scale),
                       DialogUnitsToPixelsY(kTemplateSize.height(), scale));
    // Distances are measured against the template's size and not the window's current one, so the
    // result does not depend on how large the window is at the time.
    m_templateClient = client;
    for (const ControlPlacement &placement : MainWindowControls()) {
        QRect rect = DialogRectToPixels(placement.dialogUnits, scale);
        // The toolbars take their own heights (and the main one the whole
        // width).
        if (placement.id == IDC_MAIN_TOOLBAR)
            rect = QRect(0, 0, client.width(), kMainToolbarHeight);
        else if (placement.id == IDC_CANVAS_TOOLBAR)
            rect.setHeight(m_canvasToolbar->GetToolbarHeight());
        m_distances[placement.id] = RecordDistances(rect, client);
    }
    m_layoutRecorded = true;
}

void CManiDialog::LayoutControls()
{
    // A resize event may arrive before RecordLayout has run; there are no distances to work from
    // then.
    if (!m_layoutRecorded)
        return;
    const QSize client = m_client->size();
    const int statusHeight = m_statusBar->sizeHint().height();
    std::map<int, QRect> placed;
    for (const ControlPlacement &placement : MainWindowControls()) {
        placed[placement.id] =
            AnchoredRect(m_distances[placement.id], placement.anchors, client, statusHeight);
    }
    // The canvas toolbar sits centred between the two lists.
    const QRect pageList = placed[IDC_PAGE_LIST];
    const QRect photoList = placed[IDC_PHOTO_LIST];
    // Done after the loop because it needs both lists' final rectangles. The left edge plus the
    // width is the first pixel beyond the page list: at left 10 and width 100 that is 110, while
    // QRect::right() would give 109.
    placed[IDC_CANVAS_TOOLBAR] = CentredBetween(placed[IDC_CANVAS_TOOLBAR],
                                                pageList.left() + pageList.width(), photoList.left());

    // Ids missing here are looked up among the image buttons; a placement known to neither is
    // passed over.
    const std::map<int, QWidget *> widgets = {
        {IDC_MAIN_TOOLBAR, m_mainToolbar}, {IDC_CANVAS_TOOLBAR, m_canvasToolbar},
        {IDC_PAGE_LIST, m_pageList},       {IDC_PHOTO_LIST, m_photoList},
        {IDC_CANVAS_FRAME, m_canvasFrame},
    };
    for (const auto &[id, rect] : placed) {
        QWidget *widget = nullptr;
        if (const auto found = widgets.find(id); found != widgets.end())
            widget = found->second;
        else
            widget = Button(id);
        if (widget && widget->geometry() != rect)
            widget->setGeometry(rect);
    }
    m_mainToolbar->Relayout();
    m_canvasToolbar->Relayout();
    // Sits on the bottom edge over the full width: a client 700 high with a bar of 22 puts it at y
    // = 678.
    m_statusBar->setGeometry(0, client.height() - statusHeight, client.width(), statusHeight);
    m_client->update();
}

void CManiDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The client widget has its new size once the layout ran.
    if (QLayout *outer = layout())
        outer->activate();
    LayoutControls();
    ApplyWindowSizeRule();
}

// A change of state need not come with a resize, so the size rule is asked for here as well as in
// resizeEvent.
void CManiDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        ApplyWindowSizeRule();
}

// Puts a window that is neither maximised, minimised nor full screen into the rectangle
// RestoredWindowRect gives for its screen. As resizeEvent calls this too, a size dragged by the
// user is replaced as well.
void CManiDialog::ApplyWindowSizeRule()
{
    // One check at a time is enough, because the state and geometry are read when it runs and not
    // when it is requested.
    if (m_sizeRulePending || !isVisible())
        return;
    // Deferred: the window system may still be settling the state change.
    m_sizeRulePending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work: setGeometry below leads back through resizeEvent and must be
        // able to queue another check.
        m_sizeRulePending = false;
        const Qt::WindowStates state = windowState();
        if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
            return;
        // Null when the window's centre lies on no screen, for example half off the desktop; the
        // window's own screen is used then.
        QScreen *nearest = QGuiApplication::screenAt(frameGeometry().center());
        if (!nearest)
            nearest = screen();
        if (!nearest)
            return;
        // The frame goes to the inset work area; the client lies inside it.
        const QRect target = RestoredWindowRect(nearest->availableGeometry());
        // The width of the title bar and borders on each side: a frame starting at x = 100 around
        // a client at x = 104 gives a left margin of 4.
        const QMargins frame(geometry().left() - frameGeometry().left(),
                             geometry().top() - frameGeometry().top(),
                             frameGeometry().right() - geometry().right(),
                             frameGeometry().bottom() - geometry().bottom());
        // setGeometry takes the client without its frame. A target of 1000 by 800 at (10, 10) with
        // margins 4, 30, 4, 4 becomes 992 by 766 at (14, 40).
        const QRect client = target.marginsRemoved(frame);
        // This test ends the round trip: the resize made here queues one more check, which finds
        // the geometry already right and changes nothing.
        if (geometry() != client)
            setGeometry(client);
        LayoutControls();
    });
}

void CManiDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LayoutControls();
    // A spontaneous event comes from the window system, for instance when a minimised window
    // returns. The start-up work below is only for a show made by the program.
    if (event->spontaneous())
        return;
    raise();
    activateWindow();
    // Without a window manager nobody maximises the window: it takes the
    // work area itself (a managed window has it already by then).
    // The start hint follows once the window has its place.
    QTimer::singleShot(kMaximiseCheckMs, this, [this] {
        QScreen *where = screen();
        if (where && (windowState() & Qt::WindowMaximized)
            && frameGeometry() != where->availableGeometry()) {
            setGeometry(where->availableGeometry());
            // Placing a window by hand counts as restoring it; it stays maximised.
            setWindowState(windowState() | Qt::WindowMaximized);
        }
        m_placed = true;
        // Taken back before posting, so that hiding and showing the window again does not bring a
        // second hint.
        if (m_startHintWanted) {
            m_startHintWanted = false;
            // Qt owns a posted event and deletes it after delivery; event() receives it.
            QCoreApplication::postEvent(this, new QEvent(StartHintEventType()));
        }
    });
    if (!m_commandLineRefused.isEmpty()) {
        // Not opened, and not in silence: the same words as File > Open.
        const QString path = m_commandLineRefused;
        // Copied and cleared before the timer runs, so a later show does not report the same path
        // again.
        m_commandLineRefused.clear();
        QTimer::singleShot(0, this, [this, path] {
            m_openError = CProjectFileReader::NotAProjectFile(path);
            ShowOpenFailed(QStringLiteral("Open project failed"));
        });
    }
    // The constructor sets either this path or the refused one, so at most one of the two timers
    // has something to report.
    if (!m_commandLineProject.isEmpty()) {
        const QString path = m_commandLineProject;
        m_commandLineProject.clear();
        // Opened once the window is on the screen.
        QTimer::singleShot(0, this, [this, path] {
            if (!OpenProject(path))
                ShowOpenFailed(QStringLiteral("Open project failed"));
        });
    }
    RequestIdle();
}

// ---- events, keys and idle time ------------------------------------------------------

bool CManiDialog::event(QEvent *event)
{
    // The type is known only at run time, so it cannot be a case label.
    if (event->type() == StartHintEventType()) {
        ShowStartHint();
        return true;
    }
    return QDialog::event(event);
}

// Installed on the application, so it sees the events of every object, other windows included. It
// swallows the plain Enter and Escape keys of this window; everything else passes on with false.
bool CManiDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    // Qt asks with ShortcutOverride before it looks for a shortcut. Accepting it keeps the key
    // from being matched as one, and the KeyPress that follows is swallowed here in turn.
    case QEvent::ShortcutOverride: {
        // Enter and Escape (also with Alt) never close the main window,
        // whichever of its controls has the focus.
        auto *key = static_cast<QKeyEvent *>(event);
        // Null when the watched object is no widget. The window() test below leaves the keys of
        // separate dialogs alone, so Enter and Escape still work there.
        auto *widget = qobject_cast<QWidget *>(watched);
        // The canvas's note editor takes them itself: they end its edit.
        const bool ours = widget && widget->window() == this && !qobject_cast<CNoteEditor *>(widget);
        if (ours && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                     || key->key() == Qt::Key_Escape)) {
            // The keypad's Enter carries KeypadModifier, so that is ignored along with Alt.
            // Ctrl+Enter leaves Ctrl over and goes on to its widget.
            const Qt::KeyboardModifiers rest =
                key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier);
            if (rest == Qt::NoModifier) {
                event->accept();
                return true;
            }
        }
        break;
    }
    // The timer behind RequestIdle itself arrives as a Timer or MetaCall event, and OnIdle's
    // setEnabled calls raise EnabledChange. Were they to request idle work, each pass would start
    // the next.
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::EnabledChange:
    case QEvent::ToolTipChange:
        // Not the work of a user; idle work would only chase its own tail.
        return false;
    default:
        break;
    }
    // The filter runs before the event reaches its receiver, but the idle pass comes later through
    // a timer and so sees what the event changed.
    RequestIdle();
    return false;
}

// Folds requests together: twenty mouse moves handled in one go lead to a single OnIdle.
void CManiDialog::RequestIdle()
{
    if (m_idlePending)
        return;
    m_idlePending = true;
    // Runs after the events queued now: the first idle moment.
    QTimer::singleShot(0, this, [this] {
        // Cleared before OnIdle, so a request made during the pass gets a pass of its own.
        m_idlePending = false;
        OnIdle();
    });
}

// The balloon is looked at before the busy test, so it can expire while a project is being opened.
void CManiDialog::OnIdle()
{
    m_balloon.ExpireIfDue();
    // While the worker opens a project the lists are not ours to look at.
    if (m_busy.load())
        return;
    UpdateEnabling();
    UpdateTitle();
    // A held text gives way at the first idle moment after its hold time,
    // this one included.
    if (m_statusHoldMs > 0 && m_statusSetAt.elapsed() > m_statusHoldMs)
        m_statusHoldMs = 0;
    // Also true for a text set without a hold time, which therefore lasts only until this pass.
    // The comparison keeps an idle window from emitting the signal over and over.
    if (m_statusHoldMs <= 0 && m_statusPane0->text() != QLatin1String("Ready")) {
        m_statusPane0->setText(QStringLiteral("Ready"));
        emit statusTextChanged(m_statusPane0->text());
    }
}

// Answers from the current state at each call; nothing is stored. The early returns let rules
// other than Always use m_project without a further test.
bool CManiDialog::IsRuleMet(EnableRule rule) const
{
    if (rule == EnableRule::Always)
        return true;
    if (!m_project)
        return false;
    switch (rule) {
    case EnableRule::Always: return true;
    case EnableRule::ProjectOpen: return m_project->IsOpen();
    // A negative index means that nothing is selected.
    case EnableRule::PageSelected: return m_pageList->GetCurSel() >= 0;
    case EnableRule::PagesExist: return m_pageList->GetCount() > 0;
    case EnableRule::PhotoSelected: return m_photoList->GetCurSel() >= 0;
    case EnableRule::PhotosExist: return m_photoList->GetCount() > 0;
    case EnableRule::CurrentPage: return CurrentPage() != nullptr;
    }
    return false;
}

// Brings menu items and image buttons in line with the album. Texts and states are set only when
// they differ, so a pass that finds nothing new causes no change events or repaints.
void CManiDialog::UpdateEnabling()
{
    const auto showStep = [this](int id, const QString &verb, bool can, const QString &name) {
        QAction *action = MenuAction(id);
        // With the step "Delete Photo" the item reads "Undo Delete Photo"; with nothing to undo,
        // or a step without a name, just "Undo".
        const QString text = can && !name.isEmpty() ? verb + QLatin1Char(' ') + name : verb;
        if (action->text() != text)
            action->setText(text);
        if (action->isEnabled() != can)
            action->setEnabled(can);
    };
    // Undo and Redo stay disabled while an import runs. The flag also covers a null history: the
    // expressions below touch m_history only when it is true.
    const bool open = m_project && m_project->IsOpen() && m_history && !IsImporting();
    showStep(ID_EDIT_UNDO, QStringLiteral("Undo"), open && m_history->CanUndo(),
             open ? m_history->Stack().undoText() : QString());
    showStep(ID_EDIT_REDO, QStringLiteral("Redo"), open && m_history->CanRedo(),
             open ? m_history->Stack().redoText() : QString());

    for (const EnableEntry &entry : EnableTable()) {
        const bool enabled = IsRuleMet(entry.rule);
        // An id may have a button, a menu item or both, so the two lookups are independent.
        if (CImageButton *button = Button(entry.id)) {
            if (button->isEnabled() != enabled)
                button->setEnabled(enabled);
        }
        if (QAction *action = MenuAction(entry.id)) {
            if (action->isEnabled() != enabled)
                action->setEnabled(enabled);
        }
    }
}
