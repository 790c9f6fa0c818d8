/*
 * Runs the Words dialog and hooks each keyword-search window's review and dictionary commands to a
 * set of dialogs. Every window keeps its own table editor, line editor and Words dialog. They are
 * found among its direct children or made on first use, so later commands reuse them. Each hook
 * stores its inputs on the shared dialogs, runs one modally, then reads back the results. The
 * Words dialog's lists are cleared before each review, and its word list is cleared again after
 * it.
 */
#include "FWords_v2.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "FEdit.h"
#include "FTableEd.h"
#include "LangVer.h"
#include "Named.h"
#include "Prompt.h"
#include "kwsearch_v2.h"

// Accept is tied straight to QDialog::accept, so the words, OmitList and ReplaceList stay as they
// are for the caller to read after the modal run.
TFormWords::TFormWords(TKW_search* search, TFormEdit* edit) : QDialog(search), search_(search), edit_(edit) {
    setObjectName(QStringLiteral("FormWords"));
    setWindowTitle(QStringLiteral("Words"));
    resize(360, 480);
    auto* layout = new QVBoxLayout(this);
    ListWords = Named<QListWidget>("ListWords", this);
    ListWords->setSortingEnabled(true);
    layout->addWidget(ListWords, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* text) {
        auto* b = Named<QPushButton>(name, this);
        b->setText(QString::fromLatin1(text));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BtnDelete = button("BtnDelete", "&Delete");
    BtnDelAll = button("BtnDelAll", "All");
    BtnAccept = button("BtnAccept", "&Accept");
    BtnOmmit = button("BtnOmmit", "&Ommit");
    BtnReplace = button("BtnReplace", "Replace");
    BtnCancel = button("BtnCancel", "&Cancel");
    layout->addLayout(buttons);
    connect(BtnDelete, &QPushButton::clicked, this, &TFormWords::BtnDeleteClick);
    connect(BtnDelAll, &QPushButton::clicked, this, &TFormWords::BtnDelAllClick);
    connect(BtnAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnOmmit, &QPushButton::clicked, this, &TFormWords::BtnOmmitClick);
    connect(BtnReplace, &QPushButton::clicked, this, &TFormWords::BtnReplaceClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFormWords::BtnCancelClick);
    connect(ListWords, &QListWidget::itemDoubleClicked, this, &TFormWords::ListWordsDblClick);
}

// Captions come from LangMessage by message number. The language they were made for is recorded,
// so that FormActivate rebuilds them only after LanguageCode changes.
void TFormWords::SetCaptions() {
    auto up = [](int id) { return LangMessage(id, lfUpperFirst); };
    setWindowTitle(up(1870));
    BtnDelete->setText(up(429));
    BtnOmmit->setText(up(1195));
    BtnDelAll->setText(up(428));
    BtnReplace->setText(up(1385));
    BtnAccept->setText(up(21));
    BtnCancel->setText(up(155));
    captionLanguage_ = LanguageCode;
}

// While LanguageCode still equals the initial captionLanguage_, the literal texts set in the
// constructor stay.
void TFormWords::FormActivate() {
    if (LanguageCode != captionLanguage_) SetCaptions();
}

void TFormWords::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

QStringList TFormWords::Words() const {
    QStringList out;
    for (int i = 0; i < ListWords->count(); ++i) out << ListWords->item(i)->text();
    return out;
}

// The selection stays near the deleted word. With 5 words, deleting row 4 leaves 4, and the
// current row becomes min(4, 3) = 3.
void TFormWords::BtnDeleteClick() {
    const int row = ListWords->currentRow();
    if (row < 0) return;
    delete ListWords->takeItem(row);
    // The same place, or the new last word when the last one went.
    if (ListWords->count() > 0) ListWords->setCurrentRow(std::min(row, ListWords->count() - 1));
}

// The text is saved first because BtnDeleteClick frees the item.
void TFormWords::BtnOmmitClick() {
    QListWidgetItem* item = ListWords->currentItem();
    if (!item) return;
    OmitList << item->text();
    BtnDeleteClick();
}

void TFormWords::BtnDelAllClick() { ListWords->clear(); }

// The shared edit dialog runs with OnList and ListTable null, so it offers no dictionary lookup.
// The reply is lowered. Cancelling or leaving it empty records nothing; otherwise a
// "word;replacement" line is recorded.
void TFormWords::BtnReplaceClick() {
    QListWidgetItem* item = ListWords->currentItem();
    if (!item) return;
    const QString word = item->text();
    edit_->setWindowTitle(QStringLiteral("Replace for ") + word);
    edit_->Edit1->setText(word);
    edit_->OnList = nullptr;
    edit_->ListTable = nullptr;
    if (Prompt::RunModal(edit_) != QDialog::Accepted) return;
    const QString replacement = edit_->Edit1->text().toLower();
    if (replacement.isEmpty()) return;
    ReplaceList << word + u';' + replacement;
    // MatchFixedString compares without case. If the replacement is already listed, the old word
    // is removed instead of creating a duplicate. Otherwise the item is renamed, re-sorted and
    // kept selected.
    if (!ListWords->findItems(replacement, Qt::MatchFixedString).isEmpty()) {
        ListWords->setCurrentItem(item);
        BtnDeleteClick();
    } else {
        item->setText(replacement);
        ListWords->sortItems();
        ListWords->setCurrentItem(item);
    }
}

// Only the omitted words and the list are cleared here; ReplaceList keeps its lines until the next
// review clears it.
void TFormWords::BtnCancelClick() {
    OmitList.clear();
    ListWords->clear();
    reject();
}

// A word becomes a keyword of the search window unless the list already holds it, ignoring case.
// ListsChanged is set in both cases.
void TFormWords::ListWordsDblClick(QListWidgetItem* item) {
    if (!item) return;
    if (search_->ListKeywords->findItems(item->text(), Qt::MatchFixedString).isEmpty())
        search_->ListKeywords->addItem(item->text());
    search_->ListsChanged = true;
}

namespace {

// The dialogs of one keyword-search window, made on first use.
struct TDialogs {
    TFormTableEdit* table;
    TFormEdit* edit;
    TFormWords* words;
};
// The table editor is made first because TFormEdit is built with it. All three dialogs are
// parented to the owner and are freed with it.
TDialogs DialogsOf(TKW_search* owner) {
    auto* table = owner->findChild<TFormTableEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!table) table = new TFormTableEdit(owner);
    auto* edit = owner->findChild<TFormEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!edit) edit = new TFormEdit(table, owner);
    auto* words = owner->findChild<TFormWords*>(QString(), Qt::FindDirectChildrenOnly);
    if (!words) words = new TFormWords(owner, edit);
    return {table, edit, words};
}

}  // namespace

// A hook is installed only where none is set yet, so hooks assigned earlier are kept.
void InstallKeywordDialogs() {
    if (!KeywordDoors::Review)
        KeywordDoors::Review = [](TKW_search* owner, const QStringList& words) {
            TFormWords* w = DialogsOf(owner).words;
            w->ListWords->clear();
            w->ListWords->addItems(words);
            w->OmitList.clear();
            w->ReplaceList.clear();
            KeywordDoors::TReview r;
            // The result is filled in even on rejection. After Cancel, the words and omitted words
            // come back empty, but replacements already made are still returned.
            r.accepted = Prompt::RunModal(w) == QDialog::Accepted;
            r.words = w->Words();
            r.omit = w->OmitList;
            r.replace = w->ReplaceList;
            w->ListWords->clear();
            return r;
        };
    if (!KeywordDoors::EditTable)
        KeywordDoors::EditTable = [](TKW_search* owner, TSqlTable* table, const QString& caption) {
            TFormTableEdit* t = DialogsOf(owner).table;
            t->setWindowTitle(caption);
            t->TableRef = table;
            // An empty SelectField puts the table dialog in edit mode.
            t->SelectField.clear();
            t->FormActivate();
            Prompt::RunModal(t);
        };
    if (!KeywordDoors::EditLine)
        KeywordDoors::EditLine = [](TKW_search* owner, const KeywordDoors::TLineRequest& request, QString& text) {
            const TDialogs d = DialogsOf(owner);
            // The table dialog is set to select mode on request.field, so the line editor can pick
            // a value from request.table. The text is changed only if the editor is accepted.
            d.table->setWindowTitle(request.selectCaption);
            d.table->TableRef = request.table;
            d.table->SelectField = request.field;
            d.edit->setWindowTitle(request.caption);
            d.edit->Edit1->setText(text);
            d.edit->OnList = request.locate;
            d.edit->ListTable = request.table;
            d.edit->FormActivate();
            if (Prompt::RunModal(d.edit) != QDialog::Accepted) return false;
            text = d.edit->Edit1->text();
            return true;
        };
}
