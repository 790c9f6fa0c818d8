/*
 * A QTextEdit that counts positions as a flat text with one position per paragraph end, reads and
 * writes RTF, and keeps protected text from changing without the protection change handler's
 * consent. Each editing path (keys, input methods, drops, the context menu, the edit commands and
 * the program's own calls) works out the range it would touch and passes it to MayChange, which
 * asks the handler only when IsProtected finds protected text there. While an allowed change runs,
 * guarded_ is set, so checks reached inside the base class, such as insertFromMimeData during a
 * paste or drop, pass without asking again. Undo and redo cannot know their range in advance, so
 * they compare ProtectedFingerprint before and after the step.
 */
#include "RichEdit.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include "PathUnit.h"
#include "Rtf.h"
#include "TextFile.h"

// Rich clipboard and drop content is refused here, so only plain text enters through the mime
// hooks.
TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
}

// Each text block is one paragraph. The document always holds at least one block, so an empty
// control first yields a single empty line.
QStringList TRichEdit::Lines() const {
    QStringList lines;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) lines.append(b.text());
    // An empty control has no lines, as the platform's does.
    if (lines.size() == 1 && lines.first().isEmpty()) lines.clear();
    return lines;
}

int TRichEdit::LineCount() const { return static_cast<int>(Lines().size()); }

// characterCount includes the final paragraph separator, which is not a position. For example,
// "ab" and "cd" as two paragraphs give 2+1+2+1 = 6, so the length is 5, with the paragraph end
// between them counted once.
int TRichEdit::TextLength() const { return document()->characterCount() - 1; }

// The whole text is asked for once. Any protection goes with it: the old formats are reset, and
// the new text is inserted with an empty format. An empty list leaves an empty document.
bool TRichEdit::SetLines(const QStringList& lines) {
    if (!MayChange(0, TextLength())) return false;
    guarded_ = true;
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    c.setCharFormat(QTextCharFormat());
    c.insertText(lines.join(u'\n'), QTextCharFormat());
    guarded_ = false;
    return true;
}

bool TRichEdit::ClearLines() { return SetLines({}); }

int TRichEdit::SelStart() const { return textCursor().selectionStart(); }

int TRichEdit::SelLength() const {
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

// A negative length counts as 0, and both ends are clamped to the text. With a length of 5,
// SetSel(3, 10) selects 3..5. The anchor is set at start, so the caret ends at the far end.
void TRichEdit::SetSel(int start, int length) {
    const int n = TextLength();
    start = std::clamp(start, 0, n);
    const int end = std::clamp(start + std::max(0, length), 0, n);
    QTextCursor c = textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TRichEdit::SelectAll() { SetSel(0, TextLength()); }

// QTextCursor reports paragraph breaks inside a selection as U+2029. These are turned back into
// "\n".
QString TRichEdit::SelText() const {
    QString s = textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, u'\n');
    return s;
}

bool TRichEdit::SetSelText(const QString& text) { return InsertFormatted(text, QTextCharFormat()); }

bool TRichEdit::InsertFormatted(const QString& text, const QTextCharFormat& format) {
    return InsertRuns({{text, format}});
}

// The selection is asked for once for all runs, and the runs share one edit block, so a single
// undo removes them all. With no selection the range is the caret, which counts only when it lies
// inside a protected run.
bool TRichEdit::InsertRuns(const QList<QPair<QString, QTextCharFormat>>& runs) {
    if (!MaySelectionChange()) return false;
    QTextCursor c = textCursor();
    c.beginEditBlock();
    for (const auto& run : runs) c.insertText(run.first, run.second);
    c.endEditBlock();
    setTextCursor(c);
    return true;
}

// The format is also merged into the caret's current format, so text typed next carries it even
// when nothing is selected.
bool TRichEdit::MergeSelFormat(const QTextCharFormat& format) {
    if (!MaySelectionChange()) return false;
    QTextCursor c = textCursor();
    if (c.hasSelection()) c.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
    return true;
}

// The handler is asked whenever the selection holds protected text, whether protection is being
// switched on or off. An empty selection changes nothing and reports success.
bool TRichEdit::SetSelProtected(bool on) {
    QTextCursor c = textCursor();
    if (!c.hasSelection()) return true;
    if (!MayChange(c.selectionStart(), c.selectionEnd())) return false;
    if (on) {
        QTextCharFormat f;
        f.setProperty(Rtf::ProtectedProperty, true);
        c.mergeCharFormat(f);
        return true;
    }
    // Clearing a property needs each run's own format; the runs are found
    // first, since changing formats merges and splits them.
    const int start = c.selectionStart(), end = c.selectionEnd();
    struct Run {
        int from, to;
        QTextCharFormat format;
    };
    QList<Run> runs;
    // Each protected fragment is clipped to the selection. With selection 3..10 and a protected
    // fragment at 0..5, only 3..5 is recorded, with that fragment's own format minus the property.
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = std::max(start, frag.position());
            const int fe = std::min(end, frag.position() + frag.length());
            if (fs >= fe || !frag.charFormat().hasProperty(Rtf::ProtectedProperty)) continue;
            QTextCharFormat f = frag.charFormat();
            f.clearProperty(Rtf::ProtectedProperty);
            runs.append({fs, fe, f});
        }
    }
    // setCharFormat replaces the format rather than merging it, so clearing the property keeps
    // every other attribute of the run. All parts form one undo step.
    c.beginEditBlock();
    for (const Run& r : runs) {
        QTextCursor part(document());
        part.setPosition(r.from);
        part.setPosition(r.to, QTextCursor::KeepAnchor);
        part.setCharFormat(r.format);
    }
    c.endEditBlock();
    return true;
}

bool TRichEdit::Modified() const { return document()->isModified(); }

void TRichEdit::SetModified(bool modified) { document()->setModified(modified); }

// The warnings are cleared first, so a failed load leaves none behind. A read error after a
// successful open is reported like a failed open.
bool TRichEdit::LoadFromFile(const QString& path, QString* error) {
    LastWarnings.clear();
    QFile f(PathUnit::toNative(path));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = f.errorString();
        return false;
    }
    if (Rtf::IsRtf(bytes)) {
        LastWarnings = Rtf::Read(bytes, document()).warnings;
    } else {
        // Line ends are normalised to "\n", and one trailing newline is dropped, so "a\r\nb\r\n"
        // becomes the two paragraphs "a" and "b" rather than three.
        QString text = TextFile::decode(bytes);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
        if (text.endsWith(u'\n')) text.chop(1);
        // Undo recording is switched off around the replacement, so the loaded text is not a step
        // that undo can take back.
        document()->setUndoRedoEnabled(false);
        setPlainText(text);
        document()->setUndoRedoEnabled(true);
    }
    // Both branches finish with the caret at the start and the document marked unmodified.
    moveCursor(QTextCursor::Start);
    SetModified(false);
    return true;
}

bool TRichEdit::SaveToFile(const QString& path, QString* error) const {
    return Rtf::WriteFile(path, document(), error);
}

// A paragraph end has no fragment, so it never counts as protected. For a block "abc" at 0 (length
// 4), position 3 is its end and gives false. Positions outside the text also give false.
bool TRichEdit::CharProtected(int pos) const {
    if (pos < 0 || pos >= TextLength()) return false;
    const QTextBlock b = document()->findBlock(pos);
    if (!b.isValid() || pos >= b.position() + b.length() - 1) return false;  // a paragraph end
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (pos < frag.position() + frag.length()) return frag.charFormat().boolProperty(Rtf::ProtectedProperty);
    }
    return false;
}

// An insertion point counts only when the characters on both sides of it are protected. For a
// protected run at 4..7, position 5 is inside, but position 4 is not, because character 3 is
// unprotected. Text can therefore be typed at either edge of a run without asking.
bool TRichEdit::IsProtected(int start, int end) const {
    if (start > end) std::swap(start, end);
    if (start == end) return CharProtected(start - 1) && CharProtected(start);
    // For a range, any protected fragment overlapping [start, end) is enough. Fragments that end
    // at or before start are skipped, and the scan stops at the first fragment beginning at end.
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() >= end) break;
            if (frag.position() + frag.length() <= start) continue;
            if (frag.charFormat().boolProperty(Rtf::ProtectedProperty)) return true;
        }
    }
    return false;
}

// When a change was already allowed, guarded_ makes this pass at once, so one edit asks the
// handler only once. Without a handler, protected text is refused. The handler always gets start
// no greater than end.
bool TRichEdit::MayChange(int start, int end) {
    if (guarded_ || !IsProtected(start, end)) return true;
    return OnProtectChange && OnProtectChange(std::min(start, end), std::max(start, end));
}

bool TRichEdit::MaySelectionChange() {
    const QTextCursor c = textCursor();
    return MayChange(c.selectionStart(), c.selectionEnd());
}

// At the edge of a protected run, the caret takes the run's format. Without clearing it, new text
// would join the run.
void TRichEdit::UnprotectTyping() {
    QTextCharFormat f = currentCharFormat();
    if (!f.hasProperty(Rtf::ProtectedProperty)) return;
    f.clearProperty(Rtf::ProtectedProperty);
    setCurrentCharFormat(f);
}

// The text of each protected fragment is followed by a NUL. A change to any protected text, to any
// run boundary, or to whether a run is protected alters the string.
QString TRichEdit::ProtectedFingerprint() const {
    QString s;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().boolProperty(Rtf::ProtectedProperty)) {
                s += it.fragment().text();
                s += QChar(0);
            }
    return s;
}

// The handler has already been asked for the selection. guarded_ lets any check reached inside the
// base cut pass.
void TRichEdit::Cut() {
    if (isReadOnly() || !textCursor().hasSelection() || !MaySelectionChange()) return;
    guarded_ = true;
    QTextEdit::cut();
    guarded_ = false;
}

// QTextEdit::paste calls insertFromMimeData. That call would ask again without guarded_.
void TRichEdit::Paste() {
    if (isReadOnly() || !MaySelectionChange()) return;
    guarded_ = true;
    UnprotectTyping();
    QTextEdit::paste();
    guarded_ = false;
}

void TRichEdit::DeleteSelection() {
    if (isReadOnly() || !textCursor().hasSelection() || !MaySelectionChange()) return;
    textCursor().removeSelectedText();
}

// What an undo or redo step changes is known only afterwards: the step is
// taken back when it touched protected text, and taken again when the
// handler allows it.
void TRichEdit::Undo() {
    // When the step touched protected text, it is put back first, and then the handler is asked
    // about the whole text, since the changed range is unknown. Without consent, the text stays as
    // it was before the undo.
    if (isReadOnly() || !document()->isUndoAvailable()) return;
    const QString before = ProtectedFingerprint();
    document()->undo();
    if (ProtectedFingerprint() == before) return;
    document()->redo();
    if (OnProtectChange && OnProtectChange(0, TextLength())) document()->undo();
}

void TRichEdit::Redo() {
    if (isReadOnly() || !document()->isRedoAvailable()) return;
    const QString before = ProtectedFingerprint();
    document()->redo();
    if (ProtectedFingerprint() == before) return;
    document()->undo();
    if (OnProtectChange && OnProtectChange(0, TextLength())) document()->redo();
}

void TRichEdit::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(e);
        return;
    }
    // These shortcuts go to the guarded commands instead of the base class's own handling.
    if (e->matches(QKeySequence::Undo)) return Undo();
    if (e->matches(QKeySequence::Redo)) return Redo();
    if (e->matches(QKeySequence::Cut)) return Cut();
    if (e->matches(QKeySequence::Paste)) return Paste();

    QTextCursor c = textCursor();
    int start = c.selectionStart(), end = c.selectionEnd();
    bool edits = false;
    // Without a selection, the range is the one the key would remove. With the caret at 5,
    // Backspace gives 4..5, and the complete-line delete covers from the start to the end of the
    // caret's line.
    if (!c.hasSelection()) {
        QTextCursor r = c;
        auto span = [&](QTextCursor::MoveOperation a, QTextCursor::MoveOperation b) {
            r.movePosition(a);
            r.movePosition(b, QTextCursor::KeepAnchor);
            start = r.selectionStart();
            end = r.selectionEnd();
            edits = true;
        };
        if (e->matches(QKeySequence::DeleteStartOfWord)) span(QTextCursor::NoMove, QTextCursor::PreviousWord);
        else if (e->matches(QKeySequence::DeleteEndOfWord)) span(QTextCursor::NoMove, QTextCursor::NextWord);
        else if (e->matches(QKeySequence::DeleteEndOfLine)) span(QTextCursor::NoMove, QTextCursor::EndOfLine);
        else if (e->matches(QKeySequence::DeleteCompleteLine)) span(QTextCursor::StartOfLine, QTextCursor::EndOfLine);
        else if (e->key() == Qt::Key_Backspace) span(QTextCursor::NoMove, QTextCursor::PreviousCharacter);
        else if (e->key() == Qt::Key_Delete) span(QTextCursor::NoMove, QTextCursor::NextCharacter);
    } else if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete ||
               e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord) ||
               e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine)) {
        edits = true;
    }
    // Return, Enter, Tab and printable text without Ctrl or Meta insert text. Their range is the
    // selection, or the caret as an insertion point.
    const bool typing = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab ||
                        (!e->text().isEmpty() && e->text()[0].isPrint() &&
                         !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)));
    if (typing) edits = true;
    // A refused key is accepted so that the base class never sees it, and the text stays
    // unchanged.
    if (edits && !MayChange(start, end)) {
        e->accept();
        return;
    }
    if (typing) UnprotectTyping();
    // guarded_ stays off for keys that do not edit, such as caret moves.
    guarded_ = edits;
    QTextEdit::keyPressEvent(e);
    guarded_ = false;
}

void TRichEdit::inputMethodEvent(QInputMethodEvent* e) {
    // Composition text counts as an edit even before it is committed.
    const bool edits = !e->commitString().isEmpty() || !e->preeditString().isEmpty() || e->replacementLength() > 0;
    if (edits && !isReadOnly()) {
        QTextCursor c = textCursor();
        int start = c.selectionStart(), end = c.selectionEnd();
        // The replacement range is relative to the caret. With the caret at 10, a replacement
        // start of -2 and a length of 2 widen the range to 8..10.
        if (e->replacementLength() > 0) {
            start = std::min(start, c.position() + e->replacementStart());
            end = std::max(end, c.position() + e->replacementStart() + e->replacementLength());
        }
        if (!MayChange(start, end)) {
            e->accept();
            return;
        }
        UnprotectTyping();
    }
    guarded_ = edits;
    QTextEdit::inputMethodEvent(e);
    guarded_ = false;
}

void TRichEdit::dropEvent(QDropEvent* e) {
    if (isReadOnly()) {
        QTextEdit::dropEvent(e);
        return;
    }
    // A drop inserts at the point under the mouse, so it counts when that point lies inside a
    // protected run.
    const int at = cursorForPosition(e->position().toPoint()).position();
    bool touches = IsProtected(at, at);
    int start = at, end = at;
    // A move within this control also removes the dragged selection. The handler is therefore
    // asked for the span covering both the source and the target.
    if (e->source() == this && e->dropAction() == Qt::MoveAction) {
        const QTextCursor c = textCursor();
        if (IsProtected(c.selectionStart(), c.selectionEnd())) touches = true;
        start = std::min(at, c.selectionStart());
        end = std::max(at, c.selectionEnd());
    }
    if (touches && !(OnProtectChange && OnProtectChange(start, end))) {
        e->ignore();
        return;
    }
    // The base drop inserts through insertFromMimeData, which passes without asking again while
    // guarded_ is set.
    guarded_ = true;
    QTextEdit::dropEvent(e);
    guarded_ = false;
}

void TRichEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu(e->pos());
    // The standard items change the text directly; ours ask first.
    const QHash<QString, std::function<void()>> guardedItems = {
        {QStringLiteral("edit-undo"), [this] { Undo(); }},
        {QStringLiteral("edit-redo"), [this] { Redo(); }},
        {QStringLiteral("edit-cut"), [this] { Cut(); }},
        {QStringLiteral("edit-paste"), [this] { Paste(); }},
        {QStringLiteral("edit-delete"), [this] { DeleteSelection(); }},
    };
    // The standard actions are recognised by their object names. Their existing connections are
    // removed so that only the guarded command runs.
    for (QAction* a : menu->actions()) {
        auto it = guardedItems.constFind(a->objectName());
        if (it == guardedItems.constEnd()) continue;
        a->disconnect();
        connect(a, &QAction::triggered, this, *it);
    }
    // popup does not block, so the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// Only content that carries text is accepted for paste and drop.
bool TRichEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void TRichEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    if (!MaySelectionChange()) return;
    // Pasted and dropped text arrives plain, in the format at the caret.
    UnprotectTyping();
    // The text is inserted over the selection, as one change.
    QTextCursor c = textCursor();
    c.insertText(source->text(), currentCharFormat());
    setTextCursor(c);
}
