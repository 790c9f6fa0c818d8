// The page text window: shows and edits the text file beside the page on
// display (the page's name with "txt"), with joining of lines, case
// changes, saving or re-reading as UTF-8, and a row of the user's insert
// buttons kept in "MemoPanel.ini" of the application data directory.
//
// A page text keeps the encoding it was read in (code page 1250, UTF-8 with
// or without a byte-order mark) when it is saved; a text that code page
// 1250 cannot hold is saved as UTF-8. Lines end with CR LF.
#pragma once
#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include "PageTextView.h"
#include "TextFile.h"

class QAction;
class QFrame;
class QMenu;
class QPlainTextEdit;

// The window's size as the user last made it, for the rest of the run
// (0 while none); the window itself is freed with the image window.
extern int TextViewWidth;
extern int TextViewHeight;

// The control panel as the page text window sees it: the FTP session that
// mirrors the page directory, and the focus it gets back on Esc.
class ITextViewPanel {
public:
    virtual ~ITextViewPanel() = default;
    virtual void DeleteInSession(const QString& FileName) = 0;
    virtual void UploadToSession(const QString& FileName) = 0;
    virtual bool PanelVisible() const = 0;
    virtual void FocusPanel() = 0;
};

// A button of the user's row: it inserts its text; a right press removes it.
class TInsertButton : public QToolButton {
    Q_OBJECT
public:
    TInsertButton(const QString& insertText, QWidget* parent);
    QString InsertText() const { return insertText_; }

signals:
    void removed(TInsertButton* button);  // off the row, about to go

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString insertText_;
};

class TFormTextView : public QWidget, public IPageTextView {
    Q_OBJECT
public:
    explicit TFormTextView(QWidget* parent = nullptr);  // FormCreate
    ~TFormTextView() override;                          // FormDestroy

    // Components.
    QPlainTextEdit* Memo1;
    QFrame* BtnPanel;
    QToolButton* BtnCut;
    QToolButton* BtnCopy;
    QToolButton* BtnPaste;
    QToolButton* BtnSimplify;
    QToolButton* btnUTF8;
    QToolButton* btnReloadAsUTF8;
    QMenu* PopupMenuText;
    QAction *Simplify1, *Lowercase1, *Uppercase1, *N1, *Showbuttonpanel1, *NewInsetButton1;

    // The panel's view of the window.
    void ShowPageText(int X, int Y, const QString& FileName) override;
    void CloseText() override;
    void PageTextRenamed(const QString& OldFile, const QString& NewFile) override;
    bool IsVisible() const override { return isVisible(); }
    void TakeFocus() override;
    bool HasPageText() const override { return !pageTextFile_.isEmpty(); }
    QString PageText() const override;

    // Asks and stores; false when a write or delete failed, the text then
    // stays modified in the window.
    bool SaveText();
    void SimplifySelection();
    void AddInsertButton(const QString& Text);
    void InsertButtonClick(TInsertButton* Button);

    // Handlers.
    void FormResize();
    void Memo1KeyDown(int Key);
    void BtnCutClick();
    void BtnCopyClick();
    void BtnPasteClick();
    void BtnSimplifyClick() { SimplifySelection(); }
    void btnUTF8Click();
    void btnReloadAsUTF8Click();
    void Simplify1Click() { SimplifySelection(); }
    void Lowercase1Click();
    void Uppercase1Click();
    void Showbuttonpanel1Click();
    void NewInsetButton1Click();

    QString PageTextFile() const { return pageTextFile_; }
    bool Modified() const;
    int FixedButtonCount() const { return fixedButtonCount_; }
    int ControlCount() const;  // the controls on the button row
    QList<TInsertButton*> InsertButtons() const;
    TextFile::Encoding TextEncoding() const { return encoding_; }
    bool TextBom() const { return bom_; }
    // The panel that hears of saves and deletes; the control panel when
    // none is set (not owned).
    void SetPanel(ITextViewPanel* panel) { panel_ = panel; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList memoLines() const;
    void setText(const QString& text);
    void replaceSelection(const QString& text);
    bool writeText(const QStringList& lines, TextFile::Encoding encoding, bool bom);
    ITextViewPanel* panel() const;
    void loadMemoPanel();
    QStringList memoPanelLines() const;
    void saveMemoPanel();

    QString pageTextFile_;
    int fixedButtonCount_ = 0;
    TextFile::Encoding encoding_ = TextFile::Encoding::Cp1250;
    bool bom_ = false;
    ITextViewPanel* panel_ = nullptr;
    // "MemoPanel.ini" as read: a damaged value was replaced by its default,
    // and the row it gave, so that an unchanged row leaves the file alone.
    bool memoPanelDamaged_ = false;
    QStringList memoPanelLoaded_;
    QStringList memoPanelUnshown_;  // insert texts of the file beyond the row's limit
    QList<TInsertButton*> insertButtons_;  // children of the row, in their order
    int fixedRowEnd_ = 0;                  // where the first insert button goes
    int rowEnd_ = 0;                       // where the next button goes on the row
};

// The window while it exists.
extern QPointer<TFormTextView> FormTextView;

namespace TextView {

// Joins the lines of a selection: each line break (CR LF, LF, CR or the
// memo's paragraph separator) goes, or becomes a blank when no blank stands
// beside it; runs of blanks become one.
QString Simplify(const QString& selection);
// An insert text with every "#", decimal code and ";" made the character
// of that code's low 8 bits in code page 1250. False with the
// number-conversion message in *error when a "#" has no number and ";".
bool DecodeInsertText(const QString& text, QString& decoded, QString* error);
// The caption of an insert button: the text itself up to 2 characters,
// else "+" and the row's control count with the new button.
QString InsertCaption(const QString& text, int controlCount);
// Where a window of that size goes when asked for at: at that point, or at
// the edge of the available area on an axis where it would stick out.
QPoint PlaceOnScreen(const QRect& available, const QSize& size, const QPoint& at);
// "MemoPanel.ini" in the application data directory of Lumivardex.
QString MemoPanelFile();
// The most insert buttons a row shows: a thousand buttons are wider than
// any screen.
constexpr int MaxInsertButtons = 1000;

}  // namespace TextView
