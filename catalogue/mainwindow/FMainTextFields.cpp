// The text-field commands of the main window: the Edit context menu of the
// bibliographic fields (explore a citation, full periodical name, author
// names, simplify, capitals, blanks, brackets, find), the DOI's menu, the
// keys that the fields and lists share, the double clicks of the name, year
// and DOI fields, and the standard file name of the current document.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>

#include "CatalogueFields.h"
#include "DBControls.h"
#include "DBdelimEdit.h"
#include "FAuthorMod.h"
#include "FCharMap.h"
#include "FirstUse.h"
#include "FMain.h"
#include "FNameEdit.h"
#include "FPerExplore.h"
#include "FindDlg.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "Prompt.h"
#include "Shell.h"
#include "SqlDataSet.h"
#include "TextFieldOps.h"

namespace {

// The control's own class, not a descendant: the authors field is neither
// an edit nor a memo in the commands' sense.
bool IsEdit(const QObject* w) { return w && w->metaObject() == &TDBEdit::staticMetaObject; }
// Like IsEdit, this checks the exact class, so classes derived from TDBMemo do not count as memos.
bool IsMemo(const QObject* w) { return w && w->metaObject() == &TDBMemo::staticMetaObject; }

// Returns the data field behind an edit or memo, or null for every other control, including the
// authors field.
TField* FieldOf(QWidget* w) {
    if (IsEdit(w)) return static_cast<TDBEdit*>(w)->Field();
    if (IsMemo(w)) return static_cast<TDBMemo*>(w)->Field();
    return nullptr;
}

// Reads the visible text of any line edit or plain text edit, whether or not it is data-aware;
// other controls give an empty string.
QString TextOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    return QString();
}

// The selection of an edit or memo as start and end; the whole text when
// nothing is selected.
std::pair<int, int> SelectionOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->hasSelectedText()) return {e->selectionStart(), e->selectionEnd()};
        return {0, static_cast<int>(e->text().size())};
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        const QTextCursor c = m->textCursor();
        if (c.hasSelection()) return {c.selectionStart(), c.selectionEnd()};
        return {0, static_cast<int>(m->toPlainText().size())};
    }
    return {0, 0};
}

// The one event filter of the fields and lists: keys, focus and double
// clicks, handed to the main window with the control they came to.
class TFieldKeys : public QObject {
public:
    // The filter is owned by the form, so it lives exactly as long as the window it reports to.
    explicit TFieldKeys(TFormMain* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            int key = ke->key();
            form_->FormKeyDown(w, key, ke->modifiers());
            // FormKeyDown sets the key to 0 when it has handled it. Returning true then swallows
            // the key press, so the control never sees it. Any other key goes on to the control.
            return key == 0;
        }
        case QEvent::FocusIn:
            form_->FieldEnter(w);
            break;
        case QEvent::FocusOut: {
            // Leaving for another window or a menu is no exit from the field.
            const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) form_->FieldExit(w);
            break;
        }
        case QEvent::MouseButtonDblClick:
            form_->FieldDblClick(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    TFormMain* form_;
};

}  // namespace

void TFormMain::InstallTextFieldCommands() {
    auto* keys = new TFieldKeys(this);
    keys->setObjectName(QStringLiteral("FieldKeys"));
    for (QWidget* w : KeyControls()) w->installEventFilter(keys);
    for (QWidget* w : {static_cast<QWidget*>(DBEditFileName), static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(DBEdit8)})
        w->installEventFilter(keys);
    // The Edit menu enables its items just before it is shown, by the kind of control in
    // PopupField.
    connect(Popup_Edit, &QMenu::aboutToShow, this, &TFormMain::Popup_EditPopup);

    // The hooks hold a QPointer, so after the window is gone they do nothing, or return an empty
    // file name.
    QPointer<TFormMain> me(this);
    MainHooks::StandardizeName = [me] {
        if (me) me->Standardizename1Click();
    };
    MainHooks::ExplorePeriodical = [me] {
        if (me) me->Exploreperiodical1Click();
    };
    MainHooks::ActivatePeriodicals = [me] {
        if (me) me->ActivatePeriodicals();
    };
    MainHooks::FreePeriodicals = [me] {
        if (me) me->FreePeriodicalsTable();
    };
    NameEditHooks::BuildStandardFileName = [me](int volumeDigits, int pageDigits) {
        return me ? me->BuildStandardFileName(volumeDigits, pageDigits) : QString();
    };
}

// These are the controls whose keys, focus changes and double clicks pass through the shared
// filter.
QList<QWidget*> TFormMain::KeyControls() const {
    return {DBEditSetName, DBEditYear, DBMemo1,  DBEditDgroup,    DBEditDportion, DBEditFileName, DBEdit1,
            DBEdit2,       DBEdit3,    DBEdit4,  DBEdit5,         DBEdit6,        DBEdit7,        DBEdit8,
            DBEdit9,       DBMemo2,    DBEditDir, DBEditFileName_, DBComment,     ListFiles,      ListKeywords,
            ListPhrases,   CB_RastrType, CB_Selected};
}

// ---------------------------------------------------------------- the Edit context menu

void TFormMain::Popup_EditPopup() {
    // Items are found by object name; a name with no action is skipped silently.
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = findChild<QAction*>(QLatin1String(name))) a->setEnabled(on);
    };
    QWidget* f = PopupField;
    enable("Exploreperiodical1", IsEdit(f));
    // Full periodical name applies only to DBEdit1. Standardize applies to any control, and
    // Simplify and the bracket comment to memos. Capitals apply to edits and memos, while blanks
    // and find stay enabled always.
    enable("Periodicalfullname1", f && f == DBEdit1);
    enable("Standardizename1", f != nullptr);
    enable("Simplify1", IsMemo(f));
    enable("FirstCapital1", IsEdit(f) || IsMemo(f));
    enable("Lowercase1", IsEdit(f) || IsMemo(f));
    enable("DeleteBlanks1", true);
    enable("TextComment1", IsMemo(f));
    enable("Find1", true);
}

// Writes text into a control, returning whether it took it. For an edit or memo, the field's
// dataset is put into edit mode if needed, and nothing is posted, so callers post. The authors
// field is set directly, marked modified and reported through AuthorsEdited. Every other control
// returns false.
bool TFormMain::SetControlText(QWidget* control, const QString& text) {
    if (TField* field = FieldOf(control)) {
        TDataSet* ds = field->DataSet();
        // Fails when the field has no dataset or the dataset cannot enter edit mode.
        if (!ds || (!ds->IsEditing() && !ds->Edit())) return false;
        return ds->FieldByName(field->FieldName())->SetAsString(text);
    }
    if (control == DBEditFileName_ && !DBEditFileName_->isReadOnly()) {
        DBEditFileName_->setText(text);
        DBEditFileName_->SetModifiedState(true);
        AuthorsEdited();
        return true;
    }
    return false;
}

// Clears PopupField, so a later menu command cannot act on a control left over from this one.
void TFormMain::EndPopupCommand() {
    if (MainHooks::RefreshReference) MainHooks::RefreshReference();
    PopupField = nullptr;
}

void TFormMain::Exploreperiodical1Click() {
    QWidget* source = PopupField;
    // Needs an edit control and an open file table that has a current record or is inserting one.
    if (!IsEdit(source) || !TableFile->Active() || (TableFile->IsEmpty() && !TableFile->IsEditing())) {
        PopupField = nullptr;
        return;
    }
    if (!::ExplorePeriodical(TextOf(source))) {
        PopupField = nullptr;
        return;
    }
    // The dialog's parts are looked up by two-letter code; each code names its target field and
    // whether only its first number is kept.
    const TFormPeriodicalExplore* dlg = FormPeriodicalExplore;
    struct Target {
        const char* code;
        const QString& field;
        bool number;
    };
    const Target targets[] = {{"TI", Fld::Periodical_03, false}, {"YE", Fld::Year_03, true},
                              {"VL", Fld::Volume_03, true},      {"IS", Fld::Issue_03, true},
                              {"SP", Fld::StartPage_03, true},   {"EP", Fld::EndPage_03, true},
                              {"AD", Fld::VlIsPp_03, false}};
    bool any = false;
    for (const Target& t : targets) any = any || !dlg->GetPart(QLatin1String(t.code)).isEmpty();
    // With no part found the citation stays where it is: emptying the field
    // would lose it.
    if (!any) {
        PopupField = nullptr;
        return;
    }
    // EditFile must put the file record into edit mode before any field is written; otherwise
    // nothing changes.
    if (!EditFile()) {
        PopupField = nullptr;
        return;
    }
    bool ok = true;
    // The source is cleared before the parts are written. A part that belongs in the source's own
    // field therefore overwrites the blank. DBEdit1 is never cleared.
    if (source != DBEdit1) ok = SetControlText(source, QString());
    for (const Target& t : targets) {
        const QString value = dlg->GetPart(QLatin1String(t.code));
        if (value.isEmpty()) continue;
        // "AD" reaches a field only when the table has one for it.
        TField* field = TableFile->FindField(t.field);
        if (!field) continue;
        // ok is put last, so every part is still written after an earlier failure. Numeric parts
        // keep only their first number via PerExp::FirstNumber.
        ok = field->SetAsString(t.number ? PerExp::FirstNumber(value) : value) && ok;
    }
    if (MainHooks::RefreshReference) MainHooks::RefreshReference();
    // The record is posted only if every write succeeded; otherwise it stays in edit mode for the
    // user.
    if (ok) TableFile->Post();
    PopupField = nullptr;
}

void TFormMain::Periodicalfullname1Click() {
    QWidget* f = PopupField;
    if (IsEdit(f)) {
        const QString full = PeriodicalFullName(TextOf(f));
        // An empty full name leaves the field alone; otherwise the new text is written and its
        // dataset posted at once.
        if (!full.isEmpty() && SetControlText(f, full)) FieldOf(f)->DataSet()->Post();
    }
    EndPopupCommand();
}

// Also reached through MainHooks::StandardizeName. It works on edits, memos and the authors field;
// any other control just ends the command.
void TFormMain::Standardizename1Click() {
    QWidget* f = PopupField;
    if (!f) return;
    const bool dataAware = IsEdit(f) || IsMemo(f);
    if (!dataAware && f != DBEditFileName_) {
        EndPopupCommand();
        return;
    }
    // Only the authors field passes its item delimiter; data fields pass a null character.
    const QChar delimiter = f == DBEditFileName_ ? DBEditFileName_->ItemDelimiter() : QChar();
    if (ModifyAuthors(TextOf(f), delimiter)) {
        const QString result = FormAuthorModify->GetResult();
        if (SetControlText(f, result)) {
            // The authors field has no dataset to post; its change is reported through
            // AuthorsEdited inside SetControlText.
            if (dataAware) FieldOf(f)->DataSet()->Post();
            f->setFocus(Qt::OtherFocusReason);
        }
    }
    EndPopupCommand();
}

void TFormMain::JoinLines(TDBMemo* memo) {
    if (!memo || !memo->Field()) return;
    // The memo is edited as a user would: it shows its field first.
    memo->ShowPending();
    // Writes the joined text and posts it at once. If the write fails, the record is left
    // untouched.
    if (!SetControlText(memo, JoinLinesText(memo->toPlainText()))) return;
    memo->Field()->DataSet()->Post();
}

void TFormMain::Simplify1Click() {
    if (IsMemo(PopupField)) JoinLines(static_cast<TDBMemo*>(PopupField));
    EndPopupCommand();
}

// Replaces the selection of a field (its whole text when nothing is
// selected) by what change makes of it.
void TFormMain::ChangeFieldSelection(QWidget* f, const std::function<QString(const QString&)>& change, bool wholeEdit) {
    const QString text = TextOf(f);
    auto [start, end] = SelectionOf(f);
    // With wholeEdit a line edit ignores its selection and changes its whole text, while a memo
    // still changes only the selection.
    if (wholeEdit && qobject_cast<QLineEdit*>(f)) {
        start = 0;
        end = static_cast<int>(text.size());
    }
    const QString part = text.mid(start, end - start);
    // A non-empty range that yields no text lies past the end of the text, so there is nothing to
    // change.
    if (part.isEmpty() && end > start) return;
    const QString changed = change(part);
    // An unchanged result writes nothing, so the record is not put into edit mode for no reason.
    if (changed == part) return;
    // The selection is spliced into the full text. For example, "Foo BAR" with 4..7 selected and a
    // lowercasing change becomes "Foo bar".
    if (!SetControlText(f, text.left(start) + changed + text.mid(end))) return;
    // The changed text stays selected.
    if (auto* m = qobject_cast<QPlainTextEdit*>(f)) {
        QTextCursor c = m->textCursor();
        c.setPosition(start);
        c.setPosition(start + static_cast<int>(changed.size()), QTextCursor::KeepAnchor);
        m->setTextCursor(c);
    } else if (auto* e = qobject_cast<QLineEdit*>(f)) {
        e->setSelection(start, static_cast<int>(changed.size()));
    }
}

void TFormMain::FirstCapital1Click() {
    QWidget* f = PopupField;
    if ((IsEdit(f) || IsMemo(f)) && !TextOf(f).isEmpty())
        ChangeFieldSelection(
            f,
            [](const QString& s) {
                // The text is lowercased in the default locale first, so TitleCase starts from an
                // all-lowercase string.
                QString t = QLocale().toLower(s);
                TitleCase(t);
                return t;
            },
            true);
    EndPopupCommand();
}

void TFormMain::DeleteBlanks1Click() {
    QWidget* f = PopupField;
    if (IsEdit(f) || IsMemo(f) || f == DBEditFileName_)
        ChangeFieldSelection(f, [](const QString& s) { return QString(s).remove(u' '); }, false);
    EndPopupCommand();
}

void TFormMain::TextComment1Click() {
    // Wraps the memo's selection in square brackets; with no selection an empty "[]" is inserted
    // at the cursor.
    if (auto* m = IsMemo(PopupField) ? static_cast<TDBMemo*>(PopupField) : nullptr) {
        const QTextCursor c = m->textCursor();
        const QString text = m->toPlainText();
        const int start = c.selectionStart(), end = c.selectionEnd();
        const QString inner = text.mid(start, end - start);
        // The inner text is selected again, one place to the right for the '['. For example, "abc
        // def" with 4..7 selected becomes "abc [def]" with 5..8 selected.
        if (SetControlText(m, text.left(start) + u'[' + inner + u']' + text.mid(end))) {
            QTextCursor d = m->textCursor();
            d.setPosition(start + 1);
            d.setPosition(start + 1 + static_cast<int>(inner.size()), QTextCursor::KeepAnchor);
            m->setTextCursor(d);
        }
    }
    EndPopupCommand();
}

// ---------------------------------------------------------------- find

void TFormMain::Find1Click() {
    if (IsMemo(PopupField)) FindInMemo(static_cast<TDBMemo*>(PopupField));
    EndPopupCommand();
}

void TFormMain::FindInMemo(TDBMemo* memo) {
    FindMemo = memo;
    // The search runs from the cursor to the end of the text as it stands now.
    FindStart = memo->textCursor().position();
    FindEnd = static_cast<int>(memo->toPlainText().size());
    if (!FindDlg) {
        // The dialog is created and connected once, so FindNext is never delivered twice.
        FindDlg = new TFindDialog(this, false);
        connect(FindDlg, &TFindDialog::FindNext, this, &TFormMain::FindDlgFind);
    }
    BringToFront(FindDlg);
}

void TFormMain::FindDlgFind() {
    if (!FindMemo || !FindDlg) return;
    const QString what = FindDlg->FindText->text();
    const QString text = FindMemo->toPlainText();
    // A negative result means no match between FindStart and FindEnd; case is matched only when
    // the box is checked.
    const int at = FindInText(text, what, FindStart, FindEnd, FindDlg->MatchCase->isChecked());
    QTextCursor c = FindMemo->textCursor();
    if (at >= 0) {
        c.setPosition(at);
        c.setPosition(at + static_cast<int>(what.size()), QTextCursor::KeepAnchor);
        FindMemo->setTextCursor(c);
        // The next search starts just after this match. For example, "ab" found at 10 makes the
        // next search start at 12.
        FindStart = at + static_cast<int>(what.size());
    } else {
        // On no match the cursor goes back to the start of the memo and a message is shown.
        c.setPosition(0);
        FindMemo->setTextCursor(c);
        Prompt::MessageBox(LangMessage(1695, lfUpperFirst | lfPeriod), Prompt::DlgType::Information);
    }
    FindMemo->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- the DOI

void TFormMain::doiCopyClick() {
    if (TableFile->Active()) QApplication::clipboard()->setText(TableFile->FieldByName(Fld::DOI_03)->AsString());
}

void TFormMain::doiCopyasHTMLClick() {
    if (!TableFile->Active()) return;
    // An empty HTML result leaves the clipboard unchanged.
    const QString html = DoiHtml(TableFile->FieldByName(Fld::DOI_03)->AsString());
    if (!html.isEmpty()) QApplication::clipboard()->setText(html);
}

void TFormMain::FieldDblClick(QWidget* w) {
    // Double clicks act only when the file table is open and has a current record or is inserting
    // one.
    if (!TableFile->Active() || (TableFile->IsEmpty() && !TableFile->IsEditing())) return;
    if (w == DBEditFileName) {
        if (!EditFile()) return;
        // The name field gets the authors field's ItemsText(3, " et al.") and is posted only if it
        // accepted the text.
        if (TableFile->FieldByName(Fld::Name_03)->SetAsString(DBEditFileName_->ItemsText(3, QStringLiteral(" et al."))))
            TableFile->Post();
    } else if (w == DBEdit2) {
        // The current year is written but not posted; leaving DBEdit2 posts it through FieldExit.
        if (EditFile()) TableFile->FieldByName(Fld::Year_03)->SetAsString(QString::number(QDate::currentDate().year()));
    } else if (w == DBEdit8) {
        const QString doi = DBEdit8->text().trimmed();
        // Blank DOIs are ignored; otherwise the DOI's address is opened through the shell.
        if (!doi.isEmpty()) Shell::Open(DoiAddress(doi, false));
    }
}

// ---------------------------------------------------------------- focus

void TFormMain::FieldEnter(QWidget* w) {
    // The character map follows only text controls; lists and combo boxes entering focus leave its
    // target as it was.
    if (FormCharMap && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))) FormCharMap->SetTargetControl(w);
}

void TFormMain::FieldExit(QWidget* w) {
    static const auto documentFields = [](const TFormMain* m) {
        return QList<QWidget*>{m->DBEditFileName, m->DBEdit1, m->DBEdit2, m->DBEdit3, m->DBEdit4,
                               m->DBEdit5,        m->DBEdit6, m->DBMemo2, m->DBEdit7, m->DBEdit8};
    };
    // Leaving a document field posts any pending edit of the file table and refreshes the
    // reference. The other listed fields only detach the character map.
    if (documentFields(this).contains(w)) {
        if (TableFile->IsEditing()) TableFile->Post();
        if (MainHooks::RefreshReference) MainHooks::RefreshReference();
        if (FormCharMap) FormCharMap->SetTargetControl(nullptr);
    } else if (w == DBEditSetName || w == DBEditYear || w == DBMemo1 || w == DBEditDgroup || w == DBEditDportion ||
               w == DBComment || w == DBEdit9) {
        if (FormCharMap) FormCharMap->SetTargetControl(nullptr);
    }
}

// ---------------------------------------------------------------- keys

void TFormMain::CleanClipboardText(bool digitsToo) {
    QClipboard* clip = QApplication::clipboard();
    const QString cleaned = CleanClipboardString(clip->text(), digitsToo);
    if (!cleaned.isEmpty()) clip->setText(cleaned);
}

// Runs on Ctrl+V before the control pastes, since the key is not swallowed. Any cleaning rewrites
// the clipboard itself, not just this paste.
void TFormMain::PreparePaste(QWidget* sender) {
    QClipboard* clip = QApplication::clipboard();
    if (clip->text().isEmpty()) return;
    if (IsEdit(sender) || sender == DBEditFileName_) {
        // The authors field also cleans digits; plain edits keep them.
        CleanClipboardText(sender == DBEditFileName_);
    } else if (IsMemo(sender)) {
        TDBMemo* memo = static_cast<TDBMemo*>(sender);
        // A memo's pending edit is posted first, so the paste starts from a saved record.
        if (memo->Field() && memo->Field()->DataSet()->GetState() == TDataSet::State::Edit)
            memo->Field()->DataSet()->Post();
        if (CB_AutoSimplify->isChecked()) CleanClipboardText(false);
        if (memo == DBComment) {
            const QString text = clip->text();
            const QString headed = KeywordHeading(text);
            if (headed != text) clip->setText(headed);
        }
    }
    // With a current record, the file record is put into edit mode through DS_File, so the pasted
    // text can be stored.
    if (TableFile->Active() && !(TableFile->IsEmpty() && !TableFile->IsEditing())) DS_File->Edit();
}

// Up and Down step Integer and Date fields only. Pending edits are posted first, and a failed post
// stops the step. A date with no valid value becomes today; otherwise it moves by step days. An
// integer of 1999 stepped up becomes 2000.
void TFormMain::StepFieldValue(TDBEdit* edit, int step) {
    TField* field = edit->Field();
    if (!field || (field->DataType() != TFieldType::Integer && field->DataType() != TFieldType::Date)) return;
    TDataSet* ds = field->DataSet();
    if (ds->IsEditing() && !ds->Post()) return;
    // An empty dataset has no record to step, and a dataset that refuses Edit is left alone.
    if (ds->IsEmpty() || !ds->Edit()) return;
    TField* f = ds->FieldByName(field->FieldName());
    if (f->DataType() == TFieldType::Date)
        f->SetAsDate(f->AsDate().isValid() ? f->AsDate().addDays(step) : QDate::currentDate());
    else
        f->SetAsInteger(f->AsLargeInt() + step);
}

// Setting key to 0 tells the event filter to swallow the key; keys left unchanged still reach the
// control.
void TFormMain::FormKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift) {
    const bool ctrl = shift & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Escape:
        if (auto* list = qobject_cast<QListWidget*>(sender)) {
            list->clearSelection();
            key = 0;
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // Page keys move through the file table, or with Shift through the set table. They are
        // swallowed even when that table is closed.
        TDataSet* ds = (shift & Qt::ShiftModifier) ? static_cast<TDataSet*>(TableSet) : TableFile;
        if (ds->Active()) key == Qt::Key_PageUp ? ds->Prior() : ds->Next();
        key = 0;
        break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down are not swallowed, so the edit still receives the key after the value is
        // stepped.
        if (IsEdit(sender)) StepFieldValue(static_cast<TDBEdit*>(sender), key == Qt::Key_Up ? 1 : -1);
        break;
    case Qt::Key_S:
        if (ctrl && IsMemo(sender)) {
            JoinLines(static_cast<TDBMemo*>(sender));
            key = 0;
        }
        break;
    case Qt::Key_V:
        if (ctrl) PreparePaste(sender);
        break;
    case Qt::Key_F3:
        if (IsMemo(sender)) {
            FindInMemo(static_cast<TDBMemo*>(sender));
            key = 0;
        }
        break;
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F7:
        // F5, F6 and F7 pick pages 0, 1 and 2, which relies on the three key codes being
        // consecutive.
        SystemPageControl->setCurrentIndex(key - Qt::Key_F5);
        key = 0;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- the standard file name

QString TFormMain::BuildStandardFileName(int volumeDigits, int pageDigits) {
    // Returns an empty name when the file table is closed.
    if (!TableFile->Active()) return QString();
    auto text = [this](const QString& name) {
        TField* f = TableFile->FindField(name);
        return f ? f->AsString() : QString();
    };
    // A field the table lacks reads as empty. The periodical goes through PeriodicalFileName
    // before StandardFileName combines it with the volume, start page and VlIsPp parts, padded to
    // the given digit counts.
    return StandardFileName(PeriodicalFileName(text(Fld::Periodical_03)), text(Fld::Volume_03),
                            text(Fld::StartPage_03), text(Fld::VlIsPp_03), volumeDigits, pageDigits);
}
