// The main window's menus as one table: every item of the main menu and of
// the three context menus, in the order the window shows them. The window
// builds its menus from it, re-captions them from it and finds an item's
// help context in it.
#pragma once
#include <span>

class TFormMain;

struct TMainMenuRow {
    // The state an item starts with.
    enum State : unsigned {
        None = 0,
        Disabled = 1,      // greyed until an opening handler enables it
        Check = 2,         // carries a check mark; a click toggles it
        SeparatorBefore = 4,
    };
    // A click handler; on an item with a submenu, the handler that
    // prepares the submenu as it opens.
    using Handler = void (TFormMain::*)();
    // Caption id of an item that keeps its design caption in every
    // language (0 is a real id).
    static constexpr int NoCaption = -1;

    const char* name;    // objectName of the action (and of its submenu)
    const char* parent;  // "MainMenu1", "Popup_Files", "Popup_Edit", "Popup_DOI", or an item's name
    const char* caption; // design caption, English, with its "&" accelerator
    int captionId;       // LangCaption id, or NoCaption
    int key;             // shortcut as a combined Qt key, 0 for none
    int helpContext;     // 0: the item's menu answers F1
    unsigned state;
    Handler handler;     // nullptr: none (a check item only toggles)
};

// The rows, parents before their children.
std::span<const TMainMenuRow> MainMenuTree();
// The row of an item; nullptr for a name not in the table.
const TMainMenuRow* MainMenuRow(const char* name);
// The help context that F1 opens on an item: its own, else that of the
// nearest menu above it that has one, else the main window's.
int MainMenuHelpContext(const char* name);
