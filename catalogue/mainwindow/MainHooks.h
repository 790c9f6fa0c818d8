// Doors from the main window to windows that are built elsewhere: the
// image window, the keyword-search window, the file search with its result
// list and the document search dialog. Each is set by the unit that brings
// that window (or by the program's start-up); while one is empty the
// command that needs it tells the user that the window is not present.
#pragma once
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "FileSearch.h"

class QWidget;
struct TItemList;

// True while a keyword-search window exists; the keyword-search window
// sets and clears it.
extern bool KWSearchActive;

namespace MainHooks {

// The image window's entry point TFormImages::ShowPages(directory, raster
// type, caller): shows the page files of that type in the directory. Set by
// the start-up once it has created the image window.
extern std::function<void(const QString& dir, const QString& rasterType, QWidget* caller)> ShowPages;

// Where the keyword-search window goes when it opens; a value stays as
// the window's design when it is empty.
struct WindowPlace {
    std::optional<int> top, left, height, width;
};
// Opens a text file in the keyword-search window as an editor: the window
// gets the main window's settings list, the place, the folder that "#"
// addresses start from and the file, and is shown without waiting. Set by
// the keyword-search window's unit.
extern std::function<void(const QString& file, const QString& baseDir, const WindowPlace& place,
                          const QStringList& settings)>
    EditTextFile;

// The file search: every directory of a tree (the root first), and the
// files matching a mask in a list of directories, of any attribute, each
// with its time, size and attributes; keepGoing is asked between
// directories and stops the search (an empty result) when it says no;
// *leftOut counts the directories and files left out because a path cannot
// carry their names. The file-search unit's own routines unless a test
// puts others in place.
extern std::function<QStringList(const QString& root, const TKeepGoing& keepGoing, int* leftOut)> GetDirectoryTree;
extern std::function<TFileList(const QString& mask, const QStringList& dirs, const TKeepGoing& keepGoing,
                               int* leftOut)>
    FindFilesInDirs;
// The result list window (caption, with or without its file commands),
// shown modally.
extern std::function<void(const TFileList& files, const QString& caption, bool fileCommands)> ShowResultList;

// The document search dialog ("Find file system"): shown modally, it
// gives the document keys it found (empty when cancelled or none). Set by
// the unit of the search dialog.
extern std::function<QStringList(QWidget* owner)> FindFileSystems;

// Refreshes the reference window when it is open. Set by the reference
// window's unit.
extern std::function<void()> RefreshReference;

// The commands of the two panel buttons on the document page, on the
// field that PopupField names: Standardize name (the authors field) and
// Explore periodical (the periodical field). Set by the units of the text
// commands and of the periodical explorer.
extern std::function<void()> StandardizeName;
extern std::function<void()> ExplorePeriodical;

// The RIS tag window: created on first use and shown without waiting. Set
// by the unit of the RIS import.
extern std::function<void()> ShowRISTags;

// --- The browse window (TFormBrowse) and the item list (TFormItemList).
// ShowBrowse(show): creates the browse window when missing, and shows it
// when show is true. BrowseCount: its number of document rows.
extern std::function<void(bool show)> ShowBrowse;
extern std::function<int()> BrowseCount;
// TFormBrowse.AddRow; a value of -9999.0 means none.
extern std::function<void(int id01, int id02, double value, const QString& periodical, const QString& title,
                          const QString& name, int year, int id03)>
    BrowseAddRow;
extern std::function<void()> BrowseClearAll;
// Around many BrowseAddRow calls: the grid is sized once for them.
extern std::function<void()> BrowseBeginBatch;
extern std::function<void()> BrowseEndBatch;
// Browse, Add actual FS: the main window's current document as a row.
extern std::function<void()> BrowseAddActualFS;
// The item list: the texts with their documents' sets (taken over by the
// window), with or without its check-files button.
extern std::function<void(const QString& caption, const TItemList& items, bool showCheck)> ShowItemList;

// --- In place of the file-name dialog (TFileNameEdit) of the file
// commands: true on OK with name replaced by the entered one. Empty: the
// dialog itself, with its directory button, placed at the given point.
extern std::function<bool(QWidget* owner, const QPoint& place, QString& name)> EditFileName;

// Tells the user that the window or command behind an empty hook is not
// present in this build.
void NotPresent(const QString& what);

// --- Start-up and exit of the main window.
// The periodicals table: opens it (TFormMain.ActivatePeriodicals); and, at
// close, closes it when open and frees it (nothing when there is none).
// Set by the periodicals unit.
extern std::function<void()> ActivatePeriodicals;
extern std::function<void()> FreePeriodicals;
// The View reference command (I_RefViewClick): creates the reference window
// when missing, fills it from the current document and shows it. Set by the
// reference window's unit.
extern std::function<void()> ShowReference;
// Frees the reference window when it exists; 1 when it was visible, 0 when
// hidden, -1 when there was none. Set by the reference window's unit.
extern std::function<int()> FreeReference;
// Brings the open keyword-search window forward and closes it through its
// own exit command. Set by the keyword-search window's unit.
extern std::function<void()> CloseKWSearch;

}  // namespace MainHooks
