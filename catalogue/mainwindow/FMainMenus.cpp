// The main window's menu tree: the table every menu is built from, the
// routine of items whose command is not in this program, the opening
// handlers of the Edit and System menus, and F1 on a highlighted item.
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <cstring>

#include "DBControls.h"
#include "DBdelimEdit.h"
#include "DriveMapping.h"
#include "FCharMap.h"
#include "FHTMLdownload.h"
#include "FInfo.h"
#include "FMain.h"
#include "HelpSystem.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "MainMenuTree.h"
#include "Named.h"
#include "Shell.h"

namespace {

using R = TMainMenuRow;
// CreateMenus never reads the caption id, but MenuCaptions compares it with this value and skips a
// row that carries it, so such a row keeps the caption it was built with.
constexpr int None = R::NoCaption;
// The state column is a bit set, combined as in Dis | Sep. CreateMenus tests each bit on its own:
// Sep puts a separator in the parent menu just before the item, Chk makes the action checkable,
// and Dis creates it disabled. Dis is only a starting state, because an opening handler such as
// I_EditClick may enable the item again.
constexpr unsigned Dis = R::Disabled, Chk = R::Check, Sep = R::SeparatorBefore;
// Each helper turns a key, with or without a modifier, into the int kept in the shortcut column.
// Key covers plain keys such as F9. A 0 in that column means no shortcut, because CreateMenus sets
// one only when the value is non-zero.
constexpr int Ctrl(Qt::Key k) { return (Qt::CTRL | k).toCombined(); }
constexpr int Alt(Qt::Key k) { return (Qt::ALT | k).toCombined(); }
constexpr int Key(Qt::Key k) { return QKeyCombination(k).toCombined(); }

// The help context of the main window itself: F1 on a context-menu item.
constexpr int MainWindowHelpContext = 30;

// The whole tree. Columns: name, parent, design caption, caption id
// (None: the design caption stays in every language), shortcut, help
// context, state, handler.
//
// On an item with a submenu the handler runs as the submenu opens.
const TMainMenuRow kTree[] = {
    // File
    {"I_File", "MainMenu1", "&File", 310, 0, 41, 0, nullptr},
    {"I_newSet", "I_File", "New &Set", 480, 0, 0, 0, &TFormMain::I_newSetClick},
    {"I_Deleteset", "I_File", "&Delete empty set", 200, 0, 0, 0, &TFormMain::I_DeletesetClick},
    {"I_internal", "I_File", "&New File system", 450, 0, 0, Sep, &TFormMain::I_internalClick},
    {"I_addFile", "I_File", "Add &File", 30, 0, 0, 0, &TFormMain::I_addFileClick},
    {"I_Deletefile", "I_File", "Dele&te file system", 220, 0, 0, 0, &TFormMain::I_DeletefileClick},
    {"I_Changeset", "I_File", "C&hange set", 380, 0, 0, 0, &TFormMain::I_ChangesetClick},
    {"I_Import", "I_File", "&Import", 385, 0, 0, 0, nullptr},
    {"I_FromFileList", "I_Import", "File systems from file &List", 315, 0, 0, 0, &TFormMain::I_FromFileListClick},
    {"I_FromRIS", "I_Import", "File system from &RIS file", None, 0, 0, 0, &TFormMain::I_FromRISClick},
    {"I_Browse", "I_File", "Browse", None, 0, 0, 0, nullptr},
    {"I_BrowseShow", "I_Browse", "Show", 801, 0, 0, 0, &TFormMain::I_BrowseShowClick},
    {"I_BrowseAddActualFS", "I_Browse", "Add actual FS", 34, 0, 0, 0, &TFormMain::I_BrowseAddActualFSClick},
    {"I_BrowseAddSelected", "I_Browse", "Add selected FS", 35, 0, 0, 0, &TFormMain::I_BrowseAddSelectedClick},
    {"I_BrowseSimilarTexts", "I_Browse", "Similar texts", 803, 0, 0, 0, &TFormMain::I_BrowseSimilarTextsClick},
    {"I_FileView", "I_File", "&Edit text file", 260, Ctrl(Qt::Key_E), 0, Sep, &TFormMain::I_FileViewClick},
    {"I_Copymove", "I_File", "&Copy and move", 140, 0, 0, 0, &TFormMain::I_CopymoveClick},
    {"I_exit", "I_File", "E&xit", 280, Alt(Qt::Key_X), 0, Sep, &TFormMain::I_exitClick},

    // Edit
    {"I_Edit", "MainMenu1", "&Edit", 270, 0, 42, 0, &TFormMain::I_EditClick},
    {"I_RISTag", "I_Edit", "&RIS tags", 680, 0, 0, 0, &TFormMain::I_RISTagClick},
    {"I_Export", "I_Edit", "&Export", 300, 0, 0, 0, &TFormMain::I_ExportClick},
    {"I_XML1", "I_Edit", "&XML", None, 0, 0, 0, nullptr},
    {"I_ActualFS_XML", "I_XML1", "Actual &File system", 20, 0, 0, 0, &TFormMain::I_ActualFS_XMLClick},
    {"I_Set_XML", "I_XML1", "Whole &Set", 840, 0, 0, 0, &TFormMain::I_Set_XMLClick},
    {"I_Selected_XML", "I_XML1", "&Selected", 760, 0, 0, 0, &TFormMain::I_Selected_XMLClick},
    {"I_HTMLcontents", "I_Edit", "&HTML contents", 365, 0, 0, 0, nullptr},
    {"I_ActualFS_HTML", "I_HTMLcontents", "Actual &File system", 20, 0, 0, 0, &TFormMain::I_ActualFS_HTMLClick},
    {"I_Selected_HTML", "I_HTMLcontents", "&Selected", 760, 0, 0, 0, &TFormMain::I_Selected_HTMLClick},
    {"I_List", "I_Edit", "&List", 425, 0, 0, 0, nullptr},
    {"I_ListFiles", "I_List", "&Files of all sets", 312, 0, 0, 0, &TFormMain::I_ListFilesClick},
    {"I_ListFilesActualSet", "I_List", "Files of the actual &Set", 313, 0, 0, 0, &TFormMain::I_ListFilesActualSetClick},
    {"I_Runforselected", "I_Edit", "Run for &selected", 701, 0, 0, Dis | Sep, nullptr},
    {"Standardizename2", "I_Runforselected", "Standardize &name", 815, 0, 0, Chk, nullptr},
    {"TitleSimplify2", "I_Runforselected", "Title simplify", None, 0, 0, Chk, nullptr},
    {"Exploreperiodical2", "I_Runforselected", "Explore &periodical", 285, 0, 0, Chk, nullptr},
    {"SearchTextFields2", "I_Runforselected", "Search text fields", 741, 0, 0, Chk, nullptr},
    {"I_Run1", "I_Runforselected", "&Run", 700, 0, 0, Sep, &TFormMain::I_Run1Click},

    // Keywords
    {"I_Keywords", "MainMenu1", "&Keywords", 420, 0, 44, 0, nullptr},
    {"I_kwSearch", "I_Keywords", "&Search", 740, Ctrl(Qt::Key_K), 0, 0, &TFormMain::I_kwSearchClick},
    {"I_kwSearchInternal", "I_Keywords", "Search &Text fields", 741, 0, 0, 0, &TFormMain::I_kwSearchClick},
    {"I_SaveListofWords", "I_Keywords", "Save list of words", 715, 0, 0, Chk, nullptr},
    {"I_OldWordsDelete", "I_Keywords", "Old list of words for FS delete", 515, 0, 0, Chk, nullptr},
    {"I_KWDelete", "I_Keywords", "Delete all &keywords", 180, 0, 0, Sep, &TFormMain::I_KWDeleteClick},
    {"I_PHDelete", "I_Keywords", "Delete all &phrases", 190, 0, 0, 0, &TFormMain::I_PHDeleteClick},

    // Find
    {"I_find", "MainMenu1", "Fi&nd", 330, 0, 46, 0, &TFormMain::I_findClick},
    {"I_findFile", "I_find", "&Find file system", 320, Ctrl(Qt::Key_F), 0, 0, &TFormMain::I_findFileClick},
    {"mFirst1", "I_find", "First", 335, Key(Qt::Key_F9), 0, 0, &TFormMain::mFirst1Click},
    {"mPrior1", "I_find", "Prior", 645, Key(Qt::Key_F10), 0, 0, &TFormMain::mPrior1Click},
    {"mNext1", "I_find", "Next", 501, Key(Qt::Key_F11), 0, 0, &TFormMain::mNext1Click},
    {"mLast1", "I_find", "Last", 422, Key(Qt::Key_F12), 0, 0, &TFormMain::mLast1Click},
    {"mClearselection1", "I_find", "Clear selection", 110, 0, 0, Sep, &TFormMain::mClearselection1Click},
    {"I_Saveselectionas", "I_find", "&Save selection as", 736, 0, 0, 0, &TFormMain::I_SaveselectionasClick},
    {"I_Loadselection", "I_find", "Load selection", 428, 0, 0, 0, &TFormMain::I_LoadselectionClick},
    {"I_StoreSelection", "I_find", "Store selection into table", 817, 0, 0, 0, &TFormMain::I_StoreSelectionClick},
    {"I_SimilarityMatrix", "I_find", "Similarity matrix for selected", None, 0, 0, Sep, &TFormMain::I_SimilarityMatrixClick},
    {"I_findAll", "I_find", "Select all", 755, 0, 0, 0, &TFormMain::I_findAllClick},

    // Bitmaps
    {"I_Bitmaps", "MainMenu1", "&Bitmaps", 90, 0, 47, 0, nullptr},
    {"I_BView", "I_Bitmaps", "Bitmap &View", 80, Ctrl(Qt::Key_B), 0, 0, &TFormMain::I_BViewClick},

    // System
    {"I_Help", "MainMenu1", "&System", 820, 0, 49, 0, &TFormMain::I_HelpClick},
    {"I_RefView", "I_Help", "View &reference", 825, 0, 0, 0, &TFormMain::I_RefViewClick},
    {"I_FilesOfDirectory", "I_Help", "Files of a directory", 316, 0, 0, 0, &TFormMain::I_FilesOfDirectoryClick},
    {"I_HTMLdownload", "I_Help", "HTML download", None, 0, 0, 0, &TFormMain::I_HTMLdownloadClick},
    {"I_CharMap", "I_Help", "Map of characters and symbols", None, 0, 0, 0, &TFormMain::I_CharMapClick},
    {"I_Param", "I_Help", "&Parameters", 600, 0, 12, Sep, &TFormMain::I_ParamClick},
    {"I_Language", "I_Help", "&Language", 0, 0, 17, 0, &TFormMain::I_LanguageClick},
    {"I_Font", "I_Help", "&Font of text fields", 352, 0, 0, 0, &TFormMain::I_FontClick},
    {"I_PExportfile", "I_Help", "&Export file", 290, 0, 0, 0, &TFormMain::I_PExportfileClick},
    {"I_OCR", "I_Help", "&OCR", 510, 0, 0, Chk, &TFormMain::I_OCRClick},
    {"I_Diskmapping", "I_Help", "&Disk mapping", 250, 0, 0, Chk, &TFormMain::I_DiskmappingClick},
    {"I_EditDBtables", "I_Help", "Edit database &tables", 265, 0, 950, 0, nullptr},
    {"I_TBSet", "I_EditDBtables", "&Set", 765, 0, 950, 0, &TFormMain::I_TBSetClick},
    {"I_TBDisk", "I_EditDBtables", "&Disk", 255, 0, 950, 0, &TFormMain::I_TBDiskClick},
    {"I_TBFilesystem", "I_EditDBtables", "&File system", 314, 0, 950, 0, &TFormMain::I_TBFilesystemClick},
    {"I_TBKeywords", "I_EditDBtables", "&Keywords", 420, 0, 950, 0, &TFormMain::I_TBKeywordsClick},
    {"I_TBPhrases", "I_EditDBtables", "&Phrases", 620, 0, 0, 0, &TFormMain::I_TBPhrasesClick},
    {"I_DeleteWords", "I_EditDBtables", "Delete old Words", 225, 0, 0, Sep, &TFormMain::I_DeleteWordsClick},
    {"I_WordListActualize", "I_EditDBtables", "Word list actualize", 850, 0, 0, 0, &TFormMain::I_WordListActualizeClick},
    {"I_TBPeriodicals", "I_EditDBtables", "Periodicals", None, 0, 0, 0, &TFormMain::I_TBPeriodicalsClick},
    {"ITBPeriodicals_Actualize", "I_TBPeriodicals", "Create / Actualize", None, 0, 0, 0, &TFormMain::ITBPeriodicals_ActualizeClick},
    {"ITBPeriodicals_Activate", "I_TBPeriodicals", "Activate", None, 0, 0, 0, &TFormMain::ITBPeriodicals_ActivateClick},
    {"ITBPeriodicals_Edit", "I_TBPeriodicals", "Edit", None, 0, 0, Dis, &TFormMain::ITBPeriodicals_EditClick},
    {"I_AnotherTable", "I_EditDBtables", "&Another table", 62, 0, 0, Sep, &TFormMain::I_AnotherTableClick},
    {"I_SQLcommand", "I_EditDBtables", "SQL command", 812, 0, 0, 0, &TFormMain::I_SQLcommandClick},
    {"I_NewDB", "I_Help", "&New database", 440, 0, 0, 0, &TFormMain::I_NewDBClick},
    {"I_MSSQLserver", "I_Help", "MS SQL server", None, 0, 0, 0, nullptr},
    {"I_MSSQLsetting", "I_MSSQLserver", "Setting", 777, 0, 0, 0, &TFormMain::I_MSSQLsettingClick},
    {"I_MSSQLshowTable", "I_MSSQLserver", "Show / edit table", 795, 0, 0, 0, &TFormMain::I_MSSQLshowTableClick},
    {"I_HelpF1", "I_Help", "&Help", 355, Key(Qt::Key_F1), 0, Sep, &TFormMain::I_HelpF1Click},
    {"I_Helponline", "I_Help", "Help on-line", 356, 0, 0, 0, &TFormMain::I_HelponlineClick},
    {"I_IsOnline", "I_Help", "Prefer on-line help", 625, 0, 0, Chk, &TFormMain::I_IsOnlineClick},
    {"I_Info", "I_Help", "&About Lumivardex", 10, 0, 0, 0, &TFormMain::I_InfoClick},

    // Context menu of the file list
    {"Addfile1", "Popup_Files", "&Add file", 30, 0, 0, 0, &TFormMain::Addfile1Click},
    {"Deletefile1", "Popup_Files", "&Delete file link", 210, 0, 0, 0, &TFormMain::Deletefile1Click},
    {"Renamefile1", "Popup_Files", "&Change file link", 370, 0, 0, 0, &TFormMain::Renamefile1Click},
    {"Movefile1", "Popup_Files", "&Rename/move file", 667, 0, 0, 0, &TFormMain::Movefile1Click},
    {"Edit1", "Popup_Files", "&Edit text", 260, 0, 0, Sep, &TFormMain::I_FileViewClick},
    {"Newtextfile1", "Popup_Files", "&New text file", 490, 0, 0, 0, &TFormMain::Newtextfile1Click},
    {"AssociatedProg1", "Popup_Files", "Associated &program", 65, 0, 0, 0, &TFormMain::AssociatedProg1Click},

    // Context menu of the text fields
    {"Exploreperiodical1", "Popup_Edit", "Explore &Periodical", 285, 0, 0, 0, &TFormMain::Exploreperiodical1Click},
    {"Periodicalfullname1", "Popup_Edit", "Periodical f&ull name", None, 0, 0, 0, &TFormMain::Periodicalfullname1Click},
    {"Standardizename1", "Popup_Edit", "Standardize &Name", 815, 0, 0, 0, &TFormMain::Standardizename1Click},
    {"Simplify1", "Popup_Edit", "&Simplify (Ctrl-S)", 805, 0, 0, Sep, &TFormMain::Simplify1Click},
    {"FirstCapital1", "Popup_Edit", "First &Capital", 336, 0, 0, 0, &TFormMain::FirstCapital1Click},
    {"Lowercase1", "Popup_Edit", "&Lower case", 429, 0, 0, 0, &TFormMain::Lowercase1Click},
    {"DeleteBlanks1", "Popup_Edit", "Delete all &Blanks", None, 0, 0, 0, &TFormMain::DeleteBlanks1Click},
    {"TextComment1", "Popup_Edit", "[***] Co&mment", 1, 0, 0, 0, &TFormMain::TextComment1Click},
    {"Find1", "Popup_Edit", "&Find", 330, Key(Qt::Key_F3), 0, Sep, &TFormMain::Find1Click},

    // Context menu of the DOI field
    {"doiCopy", "Popup_DOI", "Copy", None, 0, 0, 0, &TFormMain::doiCopyClick},
    {"doiCopyasHTML", "Popup_DOI", "Copy as HTML", None, 0, 0, 0, &TFormMain::doiCopyasHTMLClick},
};

// Tells a submenu from a plain item by scanning the whole table for a row that names this one as
// its parent. It is called once for each row, so building the menus costs the square of the table
// size. For example, "I_Import" is named by "I_FromFileList", so it becomes a submenu.
bool HasChildren(const TMainMenuRow& row) {
    for (const TMainMenuRow& r : kTree)
        if (std::strcmp(r.parent, row.name) == 0) return true;
    // No row names this one as its parent. For example, "I_BView" ends here and becomes a plain
    // action.
    return false;
}

}  // namespace

// The span covers the whole static array, so it stays valid for the life of the program.
std::span<const TMainMenuRow> MainMenuTree() { return kTree; }

// Linear search that returns the first row whose name matches, or nullptr when no row has that
// name. A parent name such as "MainMenu1" or "Popup_Edit" is not a row name, so it also gives
// nullptr.
const TMainMenuRow* MainMenuRow(const char* name) {
    for (const TMainMenuRow& r : kTree)
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

// Walks from the row up through its parents and returns the first positive help context. For
// example, "I_Set_XML" has 0, so the walk goes to its parent "I_XML1", also 0, and then to
// "I_Edit", which gives 42. For "Addfile1" the walk reaches "Popup_Files", which is not a row, so
// the loop ends and the main window's context is returned. An unknown name ends the loop at once.
int MainMenuHelpContext(const char* name) {
    for (const TMainMenuRow* r = MainMenuRow(name); r; r = MainMenuRow(r->parent))
        if (r->helpContext > 0) return r->helpContext;
    return MainWindowHelpContext;
}

// Builds every menu and action in table order. A child row must come after its parent row: the
// parent's QMenu is looked up in the menus hash when the child is reached, and it is put there
// only when the parent row itself is processed. The three context menus are created first for the
// same reason. MenuItems is filled here, and MenuItem, MenuCaptions and AttachContextMenus rely on
// it.
void TFormMain::CreateMenus() {
    QMenuBar* bar = menuBar();
    // The bar takes the name that top-level rows give as their parent. The test for a top-level
    // row below compares the parent text with this name directly.
    bar->setObjectName(QStringLiteral("MainMenu1"));
    Popup_Files = Named<QMenu>("Popup_Files", this);
    Popup_Edit = Named<QMenu>("Popup_Edit", this);
    Popup_DOI = Named<QMenu>("Popup_DOI", this);

    // Maps a parent name to its QMenu. It starts with the three context menus, and each submenu is
    // added as it is built.
    QHash<QString, QMenu*> menus{{QStringLiteral("Popup_Files"), Popup_Files},
                                {QStringLiteral("Popup_Edit"), Popup_Edit},
                                {QStringLiteral("Popup_DOI"), Popup_DOI}};
    for (const TMainMenuRow& row : kTree) {
        // Row names are plain ASCII and are read as Latin-1, while captions are decoded as UTF-8.
        const QString name = QLatin1String(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        // A top-level row has no QMenu parent: its menu is added to the bar instead. Because of
        // the parent test on the next line, a Sep flag on a top-level row would have no effect.
        const bool top = std::strcmp(row.parent, "MainMenu1") == 0;
        QMenu* parent = top ? nullptr : menus.value(QLatin1String(row.parent));
        // The separator is added before the item, so it appears above it. For example,
        // "I_internal" gets a line between "Delete empty set" and itself.
        if (parent && (row.state & TMainMenuRow::SeparatorBefore)) parent->addSeparator();
        QAction* action = nullptr;
        // A row with children becomes a submenu. The window is installed as event filter on each
        // submenu so it sees the submenu's key events, such as F1 handled in MenuHelpKey. The
        // handler of a submenu row is hooked to aboutToShow, not to a click.
        if (HasChildren(row)) {
            QMenu* sub = top ? bar->addMenu(caption) : parent->addMenu(caption);
            sub->setObjectName(name);
            sub->installEventFilter(this);
            // Inserted before its children are reached, so they find it as their parent.
            menus.insert(name, sub);
            // The submenu's own action gets the name, shortcut and flags below, so submenu rows
            // and leaf rows are treated the same from here on.
            action = sub->menuAction();
            if (row.handler) connect(sub, &QMenu::aboutToShow, this, row.handler);
        } else {
            // A leaf row with a null handler gets no connection. The checkable items under "Run
            // for selected" only toggle their check mark, and other code can read that mark later.
            action = parent->addAction(caption);
            if (row.handler) connect(action, &QAction::triggered, this, row.handler);
        }
        // The object name is the row name. MenuHelpKey turns the highlighted action's name back
        // into a help context, and Item in the periodicals code finds actions by this name.
        action->setObjectName(name);
        if (row.key) action->setShortcut(QKeySequence(row.key));
        if (row.helpContext) action->setProperty("HelpContext", row.helpContext);
        if (row.state & TMainMenuRow::Check) action->setCheckable(true);
        if (row.state & TMainMenuRow::Disabled) action->setEnabled(false);
        MenuItems.insert(name, action);
    }
    // The three context menus are not rows, so the loop never installs the filter on them; it is
    // done here.
    for (QMenu* m : {Popup_Files, Popup_Edit, Popup_DOI}) m->installEventFilter(this);

    // item gives nullptr for a name missing from the table. Every name passed to menu is a row
    // with children, so item(name)->menu() is its submenu and never null.
    auto item = [this](const char* name) { return MenuItems.value(QLatin1String(name)); };
    auto menu = [item](const char* name) { return item(name)->menu(); };
    I_File = item("I_File");
    I_newSet = item("I_newSet");
    I_Deleteset = item("I_Deleteset");
    I_internal = item("I_internal");
    I_addFile = item("I_addFile");
    I_Import = item("I_Import");
    I_FromRIS = item("I_FromRIS");
    I_FileView = item("I_FileView");
    I_exit = item("I_exit");
    I_Edit = item("I_Edit");
    I_RISTag = item("I_RISTag");
    I_Export = item("I_Export");
    I_Runforselected = item("I_Runforselected");
    SearchTextFields2 = item("SearchTextFields2");
    I_Keywords = item("I_Keywords");
    I_kwSearch = item("I_kwSearch");
    I_kwSearchInternal = item("I_kwSearchInternal");
    I_SaveListofWords = item("I_SaveListofWords");
    I_OldWordsDelete = item("I_OldWordsDelete");
    I_KWDelete = item("I_KWDelete");
    I_PHDelete = item("I_PHDelete");
    I_find = item("I_find");
    I_findFile = item("I_findFile");
    mFirst1 = item("mFirst1");
    mPrior1 = item("mPrior1");
    mNext1 = item("mNext1");
    mLast1 = item("mLast1");
    mClearselection1 = item("mClearselection1");
    I_Saveselectionas = item("I_Saveselectionas");
    I_Loadselection = item("I_Loadselection");
    I_StoreSelection = item("I_StoreSelection");
    I_Bitmaps = item("I_Bitmaps");
    I_BView = item("I_BView");
    I_Help = item("I_Help");
    I_RefView = item("I_RefView");
    I_FilesOfDirectory = item("I_FilesOfDirectory");
    I_Param = item("I_Param");
    I_Language = item("I_Language");
    I_PExportfile = item("I_PExportfile");
    I_OCR = item("I_OCR");
    I_Diskmapping = item("I_Diskmapping");
    I_NewDB = item("I_NewDB");
    I_HelpF1 = item("I_HelpF1");
    I_IsOnline = item("I_IsOnline");
    I_Info = item("I_Info");
    Addfile1 = item("Addfile1");
    Newtextfile1 = item("Newtextfile1");
    Lowercase1 = item("Lowercase1");
    Find1 = item("Find1");
    MenuFile = menu("I_File");
    MenuImport = menu("I_Import");
    MenuEdit = menu("I_Edit");
    MenuKeywords = menu("I_Keywords");
    MenuFind = menu("I_find");
    MenuBitmaps = menu("I_Bitmaps");
    MenuSystem = menu("I_Help");
    MenuRunforselected = menu("I_Runforselected");

    // The Find menu shows the state of its items while it is open; the keys
    // work whenever their command can (each command tests its own
    // condition), so the items are usable again once the menu closes.
    connect(MenuFind, &QMenu::aboutToHide, this, [this] {
        // I_findFile and I_Loadselection are not in this list and keep whatever state they have.
        for (QAction* a : {mFirst1, mPrior1, mNext1, mLast1, mClearselection1, I_Saveselectionas, I_StoreSelection})
            a->setEnabled(true);
    });
}

// Gives nullptr for a name that is not a row, as QHash::value does for a missing key.
QAction* TFormMain::MenuItem(const QString& name) const { return MenuItems.value(name); }

// Needs MenuItems filled, so it must run after CreateMenus. Each row with a caption id gets the
// text LangCaption gives for that id, applied to its action through Design.Text. Rows marked None
// are skipped.
void TFormMain::MenuCaptions() {
    for (const TMainMenuRow& row : kTree)
        if (row.captionId != TMainMenuRow::NoCaption)
            Design.Text(MenuItems.value(QLatin1String(row.name)), LangCaption(row.captionId));
}

// Runs each time the Edit menu opens. "Run for selected" is enabled only while the selection list
// has entries, which overrides its disabled starting state.
void TFormMain::I_EditClick() { I_Runforselected->setEnabled(!SelectionList.isEmpty()); }

// Runs each time the System menu opens, so the Disk mapping check mark shows the current
// DiskMappingUsed, even if that value was changed elsewhere.
void TFormMain::I_HelpClick() { I_Diskmapping->setChecked(DiskMappingUsed); }

void TFormMain::I_CharMapClick() { ShowCharMap(); }

// An empty string is passed as the argument.
void TFormMain::I_HTMLdownloadClick() { ShowHtmlDownload(QString()); }

void TFormMain::I_HelponlineClick() {
    Shell::Open(QLatin1String(MakerWebAddress) + QStringLiteral("/software/hlp_lumivardex/lumivardex.htm"));
}

// Returns true only for a plain F1, which it consumes. Accepting the ShortcutOverride tells Qt to
// deliver F1 as a key press rather than fire the F1 shortcut of the Help item. The help page is
// then shown on the KeyPress only, so it opens once. F1 with a modifier, such as Shift+F1, is
// passed on. For example, with "I_TBPhrases" highlighted its context is 0, so its parent
// "I_EditDBtables" gives 950.
bool TFormMain::MenuHelpKey(QMenu* menu, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    // F1 in an open menu asks for help on the highlighted item (or on the
    // menu itself), not for the Help command's general page.
    event->accept();
    if (type == QEvent::KeyPress) {
        const QAction* active = menu->activeAction();
        // When no item is highlighted, the menu's own name is used. For a submenu that is its row
        // name. For a context menu such as "Popup_Edit" it is no row, so the main window's context
        // applies.
        const QString name = active ? active->objectName() : menu->objectName();
        // Row names are ASCII, so the Latin-1 conversion keeps them unchanged for the lookup by
        // name.
        ShowHelpContext(MainMenuHelpContext(name.toLatin1().constData()));
    }
    return true;
}

// The seven fields that share the text-field context menu. Both AttachContextMenus and the F3 test
// in MenuEvent read this one list, so the two stay in step.
QList<QWidget*> TFormMain::PopupEditFields() const {
    return {DBMemo1, DBEditFileName, DBEdit1, DBMemo2, DBEdit7, DBEditFileName_, DBComment};
}

// Needs the context menus and Find1, so it must run after CreateMenus. Each widget opens its menu
// at the click point, mapped to screen coordinates. For a text field it first records that widget
// in PopupField, so the field the menu was opened on is known when a command runs.
void TFormMain::AttachContextMenus() {
    auto attach = [this](QWidget* w, QMenu* menu, bool field) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w, menu, field](const QPoint& p) {
            if (field) PopupField = w;
            menu->popup(w->mapToGlobal(p));
        });
    };
    for (QWidget* w : PopupEditFields()) {
        attach(w, Popup_Edit, true);
        // The context menu is not open when F3 is pressed: the field holds
        // the shortcut while it has the focus.
        w->addAction(Find1);
        w->installEventFilter(this);
    }
    // With a widget context, F3 fires only while a widget that holds Find1 has the focus, so F3
    // does nothing through this action anywhere else.
    Find1->setShortcutContext(Qt::WidgetShortcut);
    // The DOI field gets its own menu and leaves PopupField as it was.
    attach(DBEdit8, Popup_DOI, false);
}

// Events of any QMenu go to MenuHelpKey, and that result decides whether the event is consumed.
// For other watched objects the function always returns false, so the key still goes on to trigger
// the shortcut.
bool TFormMain::MenuEvent(QObject* watched, QEvent* event) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) return MenuHelpKey(menu, event);
    // F3 in a text field: Find works on that field, as from its menu.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        auto* w = qobject_cast<QWidget*>(watched);
        // qobject_cast gives null for a non-widget, and the list check limits the change to the
        // seven text fields.
        if (w && PopupEditFields().contains(w)) PopupField = w;
    }
    return false;
}
