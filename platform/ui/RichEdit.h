// The rich edit control: a QTextEdit that reads and writes RTF, counts
// positions as Windows' rich edit does (a paragraph end is one position),
// and guards protected text. Every path that would change protected text
// (keys, cut, paste, drag and drop, input methods, the context menu, undo
// and redo, and the program's own calls below) first asks the protection
// change handler, once; without its consent nothing changes.
#pragma once
#include <QStringList>
#include <QTextEdit>
#include <functional>

class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);

    // Asked before protected text between start and end changes (start ==
    // end: an insertion inside a protected run); true lets the change go.
    // Without a handler protected text never changes.
    std::function<bool(int start, int end)> OnProtectChange;

    // Paragraphs as lines.
    QStringList Lines() const;
    int LineCount() const;
    // Replaces the whole text by plain lines (guarded).
    bool SetLines(const QStringList& lines);
    bool ClearLines();

    int TextLength() const;  // positions in the text, paragraph ends included
    int SelStart() const;
    int SelLength() const;
    void SetSel(int start, int length);  // clamped to the text
    void SelectAll();
    QString SelText() const;  // paragraph ends as "\n"
    // Replaces the selection (guarded); the caret ends after the text.
    bool SetSelText(const QString& text);
    // Inserts text with a format at the caret or over the selection (guarded).
    bool InsertFormatted(const QString& text, const QTextCharFormat& format);
    // Inserts runs of text, each with its format, as one change.
    bool InsertRuns(const QList<QPair<QString, QTextCharFormat>>& runs);
    // Merges a character format into the selection (guarded).
    bool MergeSelFormat(const QTextCharFormat& format);
    // Switches protection of the selection on or off (guarded when any of
    // it is protected now).
    bool SetSelProtected(bool on);

    bool Modified() const;
    void SetModified(bool modified);

    // Loads a file as the control reads it: "{\rtf" through the RTF reader,
    // anything else as plain text, its encoding found as TextFile::decode
    // finds it. The text is replaced without asking; the
    // modified flag is cleared. False with the reason when it cannot be read;
    // warnings of a damaged RTF file are in LastWarnings.
    bool LoadFromFile(const QString& path, QString* error = nullptr);
    // Saves as RTF through the atomic writer.
    bool SaveToFile(const QString& path, QString* error = nullptr) const;
    QStringList LastWarnings;

    // Protection of the text: any protected character in [start, end);
    // for start == end, whether the position lies inside a protected run.
    bool IsProtected(int start, int end) const;

    // The edit commands, guarded as the keys are.
    void Cut();
    void Paste();
    void DeleteSelection();
    void Undo();
    void Redo();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    // Asks the handler when [start, end) touches protected text.
    bool MayChange(int start, int end);
    bool MaySelectionChange();
    // Typed or pasted text beside a statement must not become part of it.
    void UnprotectTyping();
    bool CharProtected(int pos) const;
    QString ProtectedFingerprint() const;
    bool guarded_ = false;  // a change already allowed is under way
};
