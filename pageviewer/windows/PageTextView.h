// The page text window as the control panel uses it: the window beside the
// page that shows and edits the page's text file. The page text unit
// registers its maker; the panel creates the window when a page asks for
// its text, and frees it when a page closes it.
#pragma once
#include <QString>
#include <functional>
#include <memory>

class IPageTextView {
public:
    virtual ~IPageTextView() = default;  // closes and frees the window
    // Loads the file when it exists (an empty text otherwise), remembers its
    // name, places the window at (X, Y) on the screen and shows it.
    virtual void ShowPageText(int X, int Y, const QString& FileName) = 0;
    // Saves a changed text (after asking), clears the window and forgets the file.
    virtual void CloseText() = 0;
    // The page was renamed with its text: a window on OldFile (any case)
    // goes on under NewFile, its text and unsaved edits kept, so that a
    // save reaches the page's text where it now is.
    virtual void PageTextRenamed(const QString& /*OldFile*/, const QString& /*NewFile*/) {}
    virtual bool IsVisible() const = 0;
    virtual void TakeFocus() = 0;
    // For printing: whether a page text file is set, and the text shown.
    virtual bool HasPageText() const { return false; }
    virtual QString PageText() const { return {}; }
};

namespace PageTextView {
// Makes the window; set by the page text unit, empty where it is missing.
extern std::function<std::unique_ptr<IPageTextView>()> Create;
}  // namespace PageTextView
