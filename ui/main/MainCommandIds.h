#pragma once

// The numbers of the main window: its control ids, the menu and accelerator
// command ids, the toolbar button ids and the window's private messages.
// Commands from the menu, the accelerators, the toolbars and the buttons all
// arrive at CManiDialog::OnCommand with one of these ids.

namespace mainwin {

// Controls of the window.
enum ControlId : int {
    IDC_ADD_PAGE = 1001,
    IDC_ADD_PAGE_LAYOUT = 1067,
    IDC_DELETE_PAGE = 1002,
    IDC_CLEAR_PAGES = 1003,
    IDC_ADD_IMAGE = 1004,
    IDC_DELETE_IMAGE = 1005,
    IDC_CLEAR_IMAGES = 1006,
    IDC_PHOTO_LIST = 1008,
    IDC_PAGE_LIST = 1009,
    IDC_CANVAS_FRAME = 1012,
    IDC_CANVAS_TOOLBAR = 1014,
    IDC_MAIN_TOOLBAR = 1015,
    IDC_STATUS_BAR = 0xE801,
    ID_STATUS_PANEL_INFO = 101,
};

// Menu and accelerator commands.
enum MenuCommand : int {
    ID_ABOUT = 32772,
    ID_APP_EXIT = 32777,
    ID_ADD_PHOTO = 32778,
    ID_ADD_PAGE = 32779,
    ID_INSERT_TEXT = 32781,
    ID_DELETE_PHOTO = 32782,
    ID_CLEAR_PHOTOS = 32783,
    ID_DELETE_PAGE = 32784,
    ID_CLEAR_PAGES = 32785,
    ID_PROPERTIES = 32786,
    ID_FILL_PAGES = 32787,
    ID_FILE_NEW = 32802,
    ID_FILE_OPEN = 32803,
    ID_FILE_SAVE = 32804,
    ID_FILE_PUBLISH = 32805,
    ID_FILE_NEW_FROM_FOLDER = 32806,
    ID_FILE_SAVE_AS = 32820,
    ID_FILE_CLOSE = 32821,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
};

// Toolbar buttons.
enum ToolbarCommand : int {
    ID_TB_NEW = 61441,
    ID_TB_SAVE = 61442,
    ID_TB_OPEN = 61443,
    ID_TB_PUBLISH = 61444,
    ID_TB_ROTATE_LEFT = 61445,
    ID_TB_ROTATE_RIGHT = 61446,
    ID_TB_BRIGHTNESS = 61447,
    ID_TB_TEXT = 61448,
};

// Layouts chosen from the layout menu of the "add page with a layout" button.
inline constexpr int kFirstLayoutCommand = 61185;
inline constexpr int kLastLayoutCommand = 61439;

// The albums of File > Recent, newest first (CRecentAlbums::kMaxAlbums).
inline constexpr int kFirstRecentCommand = 32830;
inline constexpr int kLastRecentCommand = 32837;

// The start hint the window posts to itself (WM_APP + 102); the pages'
// page-changed notification (0x8067) is kPageChangedMessage of IPageOwner.h.
inline constexpr int kShowStartHintMessage = 0x8066;

} // namespace mainwin
