#pragma once

// The main window: the page list on the left, the page canvas in its frame
// in the middle, the photo list on the right, the main toolbar across the
// top, the canvas toolbar above the canvas, the page and photo buttons above
// the lists, the menu bar and the status bar. It holds the project (not
// owned) and turns menu commands, accelerators, toolbar clicks and button
// clicks into project operations, one method per command; CommandTable()
// lists which id runs which. It is run modally by CMainUIApp.
//
// The code is split by what it serves:
//   CManiDialog.cpp          building, layout, window size, idle work, keys
//   ManiDialogProject.cpp    New, Open (on a worker thread), Save, Exit
//   ManiDialogAlbumFiles.cpp Save As, Close, the Recent menu
//   ManiDialogLists.cpp      photo and page commands, the layout menu
//   ManiDialogCanvas.cpp     canvas toolbar, page-changed, start hint, About
//   ManiDialogSheets.cpp     Properties, Image settings, Publish
//   ManiDialogRecovery.cpp   recovery copies: kept while changes are unsaved,
//                            offered on open; ending on a signal
//
// Opening a project is the only work off the user-interface thread: a
// worker reads the project file while CWaitableDialog polls IWorkStatus;
// everything the worker does to the lists and the canvas is handed to this
// thread as a blocking queued call, so no widget is touched by the worker.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include "ui/main/CProjectLock.h"
#include "ui/main/IWorkStatus.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/splash/CBalloonTip.h"

class CAlbumHistory;
class CContainerPanel;
class CDUIToolbar;
class CImageListBox;
class CImageViewWnd;
class CImageButton;
class CKestrineProject;
class CPageItem;
class CPageListBox;
class CPhotoImporter;
class CPhotoPanel;
class CRecentAlbums;
class CRecoveryKeeper;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;

class CManiDialog : public QDialog, public IWorkStatus {
    Q_OBJECT
public:
    using Handler = void (CManiDialog::*)();
    struct CommandEntry {
        int id;
        Handler handler;
    };
    // Which menu and button ids run which command.
    static const std::vector<CommandEntry> &CommandTable();

    // When a menu item or button is enabled at idle time.
    enum class EnableRule {
        Always,        // File and Help items
        ProjectOpen,   // a project is open
        PageSelected,  // the page list has a selected item
        PagesExist,    // the page list has at least one item
        PhotoSelected, // the photo list has a selected item
        PhotosExist,   // the photo list has at least one item
        CurrentPage,   // there is a current page
    };
    struct EnableEntry {
        int id;
        EnableRule rule;
    };
    static const std::vector<EnableEntry> &EnableTable();

    static inline const QString kTitle = QStringLiteral("Zintu Pagora");
    static constexpr quint32 kCanvasFrameColour = 0xFF7F7F7F;
    static constexpr quint32 kCanvasToolbarColour = 0xFF8A8A8A;
    static constexpr int kBackgroundGrey = 138;
    static constexpr int kMainToolbarHeight = 40;
    static constexpr int kMainToolbarButtonWidth = 90;
    static constexpr int kCanvasToolbarHeight = 32;
    static constexpr int kCanvasToolbarButtonWidth = 25;
    static constexpr int kStatusInfoWidth = 200;
    static constexpr int kSwapHintHoldMs = 3000;
    static constexpr int kSaveCompletePauseMs = 400;
    // How long the note of photos a new layout had no panel for stands.
    static constexpr int kLayoutNoteHoldMs = 3000;
    static constexpr int kMaximiseCheckMs = 250;

    // project is not owned; none leaves every project command disabled.
    // commandLine is the program's arguments after its name.
    explicit CManiDialog(CKestrineProject *project, const QStringList &commandLine = {},
                         QWidget *parent = nullptr);
    ~CManiDialog() override;

    // Runs the command of id (menu, accelerator, toolbar or button); false
    // for an id that is not a command of the window.
    bool OnCommand(int id);

    // The commands, one method each.
    void OnFileNew();
    // A new album from a folder of photos: the folder, then the New Project
    // settings; every photo in it is imported (capture-time order, with the
    // importer's progress) and laid out on pages. One undo step.
    void OnNewAlbumFromFolder();
    // Pages laid out for the photos selected in the photo list (or all of
    // them when one or none is selected), after the last page.
    void OnFillPages();
    void OnFileOpen();
    void OnFileSave();
    // The album as it is now into a new folder, where the window goes on
    // (CAlbumSaveAs); the album it came from stays as it was saved.
    void OnFileSaveAs();
    // Saves the open album (as Exit and Open do) and shows no album.
    void OnFileClose();
    // File > Recent: the album of recent command id (kFirstRecentCommand
    // on); one that is gone leaves the list with a message.
    void OnRecentAlbum(int id);
    void OnPublish();
    void OnExit();
    void OnAddPhotos();
    void OnDeletePhoto();
    void OnClearPhotos();
    void OnAddPage();
    void OnAddPageWithLayout();
    void OnLayoutCommand(int id);
    void OnDeletePage();
    void OnClearPages();
    void OnInsertText();
    void OnProperties();
    void OnAbout();
    void OnRotateLeft();
    void OnRotateRight();
    void OnImageSettings();
    void OnUndo();
    void OnRedo();
    // The name of the undo step a command makes; empty for commands that
    // change nothing in the album (files, help, undo itself).
    static QString StepNameOf(int id);

    // Opens the project file at path on a worker thread under the wait
    // dialog; false (with nothing changed) when path is not a project file.
    // A file that is read but turns out to be no project is reported by the
    // worker; until a project has been read the open one, both lists and
    // its file stay as they are.
    bool OpenProject(const QString &path);
    // Lists the photos of the open project that are missing (one message)
    // and, while the user chooses "Locate...", looks for them in the folder
    // the user picks and relinks those found (ManiDialogMissingPhotos.cpp).
    // Opening a project calls it with the photos found missing.
    void OfferToLocateMissingPhotos(QStringList missing);
    // Saves the open project; "Save Complete" for a moment when asked to,
    // "Save failed" on failure. True when there was nothing to save. A
    // successful save removes the project's recovery copy.
    bool SaveProject(bool showStatus = true);

    // Ends the window as a normal exit does (the project is saved), once
    // the work under way allows: message boxes and dialogs open over the
    // window are answered with their escape button first. The program's
    // answer to SIGTERM and SIGHUP.
    void EndSession();
    // Keeps the recovery copy of the open project; none without a project.
    CRecoveryKeeper *Recovery() const { return m_recovery; }

    // The page list's selection changed: the canvas shows its current page.
    void OnPageSelectionChanged();
    // Page-changed notification (0x8067): the canvas toolbar follows the
    // current page and its selected panel.
    void OnPageChanged();
    // The start hint (0x8066) below the New button.
    void ShowStartHint();
    // Idle processing: balloon expiry, enabling, the status text.
    void OnIdle();

    // IWorkStatus: the project being opened is done.
    bool IsWorkDone() const override { return !m_busy.load(); }
    bool IsBusy() const { return m_busy.load(); }
    // Photos chosen with "Add photos" are still being copied in.
    bool IsImporting() const { return !m_importer.isNull(); }
    // The window has taken its place on the screen after it was first shown
    // (kMaximiseCheckMs later); the start hint is posted then.
    bool IsPlaced() const { return m_placed; }

    // Where the dialogs of a command come from; tests replace them.
    struct Choosers {
        // The project file to open; empty when cancelled.
        std::function<QString(QWidget *parent)> openProjectFile;
        // The photos to add, in the dialog's order; empty when cancelled.
        std::function<QStringList(QWidget *parent, const QString &startFolder)> photoFiles;
        // Runs the new project dialog on the project; false when cancelled.
        std::function<bool(QWidget *parent, CKestrineProject &project)> newProject;
        // The folder to look for missing photos in; empty when cancelled.
        std::function<QString(QWidget *parent)> locatePhotosFolder;
        // The folder of photos a new album is made from; empty when cancelled.
        std::function<QString(QWidget *parent)> albumPhotosFolder;
        // The project file Save As writes; empty when cancelled.
        std::function<QString(QWidget *parent)> saveAsFile;
    };
    Choosers &FileChoosers() { return m_choosers; }

    // The property sheets and the publish run of the commands that need
    // them (the dialogs of ui/dialogs/ fill these in); a command whose
    // sheet is not there does nothing.
    struct Sheets {
        // The "Project" sheet on the open project; true on OK.
        std::function<bool(QWidget *parent, CKestrineProject &project)> projectProperties;
        // The "Image Setting" sheet on a panel with a photo; true on OK.
        std::function<bool(QWidget *parent, CPageItem &page, CPhotoPanel &panel)> imageSettings;
        // Publishing the open project with its pages in list order.
        std::function<void(QWidget *parent, CKestrineProject &project, CPageListBox &pages)> publish;
    };
    Sheets &PropertySheets() { return m_sheets; }

    // The controls, for the dialogs that hook into the window and for tests.
    CKestrineProject *Project() const { return m_project; }
    // The album's undo history; none without a project.
    CAlbumHistory *History() const { return m_history.get(); }
    CDUIToolbar *MainToolbar() const { return m_mainToolbar; }
    CDUIToolbar *CanvasToolbar() const { return m_canvasToolbar; }
    CContainerPanel *CanvasFrame() const { return m_canvasFrame; }
    CImageViewWnd *Canvas() const { return m_canvas; }
    CImageListBox *PhotoList() const { return m_photoList; }
    CPageListBox *PageList() const { return m_pageList; }
    CImageButton *Button(int id) const;
    QMenuBar *MenuBar() const { return m_menuBar; }
    QAction *MenuAction(int id) const;
    QStatusBar *StatusBar() const { return m_statusBar; }
    QString StatusText(int pane) const;
    CBalloonTip &Balloon() { return m_balloon; }
    // The albums of File > Recent, kept in the user's settings.
    CRecentAlbums &RecentAlbums() { return *m_recent; }
    QMenu *RecentMenu() const { return m_recentMenu; }
    // The client area below the menu bar that the controls are laid out in.
    QWidget *Client() const { return m_client; }
    // The current page of the page list, or none.
    CPageItem *CurrentPage() const;
    // The project file named on the command line, when it is one.
    const QString &CommandLineProject() const { return m_commandLineProject; }

    // Sets status pane 0; a hold time keeps the text from idle's "Ready"
    // for that many milliseconds.
    void SetStatusText(const QString &text, int holdMs = 0);

signals:
    // Status pane 0 shows a new text.
    void statusTextChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;

private:
    // Building (CManiDialog.cpp).
    void CreateMenus();
    void CreateAccelerators();
    void CreateToolbars();
    void CreateButtons();
    void CreateLists();
    void CreateStatusBar();
    void RecordLayout();
    void LayoutControls();
    void ApplyWindowSizeRule();
    void RequestIdle();
    void UpdateEnabling();
    bool IsRuleMet(EnableRule rule) const;

    // Project commands (ManiDialogProject.cpp).
    void OpenOnWorker();
    void ClearProjectViews();
    void AfterOpen(bool opened);
    // "message", and on its next line why the last open failed.
    void ShowOpenFailed(const QString &message);
    void ShowProjectTitle();
    // The title follows the project's unsaved changes ("*" after the name).
    void UpdateTitle();
    // After undo or redo: the canvas follows the page size, the toolbar the
    // page.
    void AfterHistoryMove();
    void ShowNoProject();
    void SaveCanvasSnapshot();
    void RunOnUiThread(const std::function<void()> &work);
    bool RunNewProjectDialog();

    // Recovery (ManiDialogRecovery.cpp).
    void StartRecovery();
    // Before path is opened: a newer recovery copy of it is offered (its
    // content is kept for the worker on Yes), a declined, stale or damaged
    // one removed (a damaged one told).
    void OfferRecovery(const QString &path);

    // Lists (ManiDialogLists.cpp).
    void ApplyPageSettingsToPages();
    void ApplyAutoPageSize();
    // Adds pages laid out for photos (album paths, in order) after the last
    // page; the pages made. Inside the caller's undo step.
    int FillPagesWith(const QStringList &photos);
    // Starts the New Project dialog as File > New does; false when no new
    // project came of it.
    bool StartNewProject();
    void ShowPagesGone();
    // The photo list's badges follow the panels of the album's pages.
    void UpdatePhotoBadges();

    // Album files (ManiDialogAlbumFiles.cpp).
    // Save As and Close get their keys; File > Recent is made.
    void CreateAlbumFileItems(QMenu *file);
    void RebuildRecentMenu();
    // An album opened or saved goes to the top of File > Recent.
    void NoteRecentAlbum(const QString &projectFile);

    // Canvas (ManiDialogCanvas.cpp).
    void ShowCanvasToolbar(bool show);
    // View: the canvas zoom (Zoom In, Zoom Out, Fit Page).
    void CreateViewMenu();
    CPhotoPanel *SelectedPanel() const;

    CKestrineProject *m_project = nullptr;  // not owned
    std::unique_ptr<CAlbumHistory> m_history;
    // The lock of the album on show, and of the one being opened.
    std::unique_ptr<CProjectLock> m_projectLock = std::make_unique<CProjectLock>();
    std::unique_ptr<CProjectLock> m_openingLock;
    std::atomic<bool> m_busy{false};
    QPointer<CPhotoImporter> m_importer;
    QString m_openingPath;
    QString m_openError; // why the last open failed
    QStringList m_missingAfterOpen; // found by the open's worker
    QByteArray m_recoveredContent; // the recovery copy to open in place of the file
    QString m_recoveredFrom;       // where that copy is
    CRecoveryKeeper *m_recovery = nullptr;
    QString m_title = kTitle;
    QString m_commandLineProject;
    // A command line that names no project: said once the window is shown.
    QString m_commandLineRefused;
    Choosers m_choosers;
    Sheets m_sheets;
    std::unique_ptr<CRecentAlbums> m_recent;
    QMenu *m_recentMenu = nullptr;
    QStringList m_recentShown; // the albums of the Recent menu, in its order

    QMenuBar *m_menuBar = nullptr;
    std::map<int, QAction *> m_menuActions;
    QWidget *m_client = nullptr;
    CDUIToolbar *m_mainToolbar = nullptr;
    CDUIToolbar *m_canvasToolbar = nullptr;
    CContainerPanel *m_canvasFrame = nullptr;
    CImageViewWnd *m_canvas = nullptr;
    CImageListBox *m_photoList = nullptr;
    CPageListBox *m_pageList = nullptr;
    std::map<int, CImageButton *> m_buttons;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusPane0 = nullptr;
    QLabel *m_statusPane1 = nullptr;
    CBalloonTip m_balloon;

    // The recorded distances of each control to the client edges.
    std::map<int, mainwin::EdgeDistances> m_distances;
    QSize m_templateClient;
    bool m_layoutRecorded = false;
    bool m_sizeRulePending = false;

    int m_statusHoldMs = 0;
    QElapsedTimer m_statusSetAt;
    bool m_idlePending = false;
    bool m_exiting = false;
    bool m_startHintWanted = false;
    bool m_placed = false;
};
