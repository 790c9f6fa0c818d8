/*
 * Opens and tracks windows over the fields of data sources. A memo viewer is kept per source and
 * field in a static list of pairs that tie source, field name and window, so asking again brings
 * the open window forward. There is also a modal chooser of fields filtered by kind, and a window
 * that shows the Cp1250 byte codes of a text field with a highlight that follows the edit's
 * cursor. A pair and its window unlink each other: the window's destructor removes its pairs with
 * their Window nulled, and a pair's destructor closes its window.
 */
#include "FFieldWindows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "Cp1250.h"
#include "DBControls.h"
#include "FirstUse.h"
#include "Prompt.h"
#include "SettingsStore.h"

// These QPointers become null when their window is destroyed; each one points at the last window
// of its kind that was opened.
QPointer<TFormMemoField> FormMemoField;
QPointer<TFormSelectField> FormSelectField;
QPointer<TFormTextFieldAnalyze> FormTextFieldAnalyze;

namespace {

// The open memo pairs, shared by ShowMemoField, CloseMemoWindows, MemoWindowCount and the memo
// window's destructor; as a function-local static it is built on first use.
QList<TMemoBrowse*>& MemoList() {
    static QList<TMemoBrowse*> list;
    return list;
}

}  // namespace

// ---------------------------------------------------------------- memo viewer

TFormMemoField::TFormMemoField(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormMemoField"));
    // Closing deletes the window, and its destructor then takes its pairs off the list.
    setAttribute(Qt::WA_DeleteOnClose);
    DBMemo = new TDBMemo(this);
    DBMemo->setObjectName(QStringLiteral("DBMemo"));
    DBMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(DBMemo);
    resize(360, 240);
}

TFormMemoField::~TFormMemoField() {
    // The pairs of this window leave the list; the memo lets its field go.
    auto& list = MemoList();
    // The list is walked backwards so that takeAt never shifts an entry not yet visited.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        if (list[i]->Window == this) {
            TMemoBrowse* pair = list.takeAt(i);
            // Window is nulled before delete, so the pair's destructor does not close this window
            // again while it is being destroyed.
            pair->Window = nullptr;
            delete pair;
        }
    }
    DBMemo->SetDataSource(nullptr);
}

TMemoBrowse::TMemoBrowse(TDataSource* source, const QString& fieldName)
    : DataSource(source), FieldName(fieldName.toUpper()) {}

TMemoBrowse::~TMemoBrowse() {
    if (Window) {
        TFormMemoField* w = Window;
        Window = nullptr;
        // The memo lets go of the source before the window closes; because the window deletes
        // itself on close, closing it also disposes of it.
        w->DBMemo->SetDataSource(nullptr);
        w->close();
    }
}

void ShowMemoField(TDataSource* source, TField* field) {
    if (!source || !field) return;
    auto& list = MemoList();
    TMemoBrowse* pair = nullptr;
    // FieldName is stored upper-cased, so it is compared case-insensitively; there is no break, so
    // with several matching pairs the last one is used.
    for (TMemoBrowse* p : list)
        if (p->DataSource == source && p->FieldName.compare(field->FieldName(), Qt::CaseInsensitive) == 0) pair = p;
    if (!pair) {
        pair = new TMemoBrowse(source, field->FieldName());
        // Created with no parent, so it becomes a top-level window that outlives no particular
        // form.
        auto* w = new TFormMemoField;
        w->DBMemo->SetDataSource(source);
        w->DBMemo->SetDataField(field->FieldName());
        w->setWindowTitle(u'[' + field->FieldName() + u']');
        pair->Window = w;
        FormMemoField = w;
        list.append(pair);
    }
    // Both a new window and a found one are raised and kept on screen.
    BringToFront(pair->Window);
    KeepWithinScreen(pair->Window);
}

void CloseMemoWindows(TDataSource* source) {
    auto& list = MemoList();
    // Walked backwards because takeAt removes entries; deleting a pair closes its window. Pairs
    // with a null DataSource are dropped whatever source is given.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        // Skips any index the list no longer has, should earlier deletions have shortened it.
        if (i >= list.size()) continue;
        if (list[i]->DataSource == source || !list[i]->DataSource) delete list.takeAt(i);
    }
}

// Counts pairs; ShowMemoField opens one window per pair.
int MemoWindowCount() { return static_cast<int>(MemoList().size()); }

// ---------------------------------------------------------------- field chooser

bool TFieldKinds::Accepts(const TField* field) const {
    // Unknown among the types accepts every field, auto-increment ones too; otherwise an
    // auto-increment field is decided by autoInc alone, whatever its data type.
    if (types.contains(TFieldType::Unknown)) return true;
    if (field->IsAutoInc()) return autoInc;
    return types.contains(field->DataType());
}

TFormSelectField::TFormSelectField(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FormSelectField"));
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // OK stays disabled until a field is selected, and ListBoxClick keeps it in step with the
    // selection.
    BtnOK->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnSelAll = new QPushButton(QStringLiteral("Vše Ano"), this);
    BtnSelAll->setObjectName(QStringLiteral("BtnSelAll"));
    // The all and none buttons only make sense with multi-selection, so SelectFields shows them.
    BtnSelAll->hide();
    BtnClear = new QPushButton(QStringLiteral("Vše Ne"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    BtnClear->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnSelAll);
    buttons->addWidget(BtnClear);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(ListBox, 1);
    l->addLayout(buttons);
    connect(ListBox, &QListWidget::itemSelectionChanged, this, &TFormSelectField::ListBoxClick);
    connect(BtnSelAll, &QPushButton::clicked, this, &TFormSelectField::BtnSelAllClick);
    connect(BtnClear, &QPushButton::clicked, this, &TFormSelectField::BtnClearClick);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(280, 360);
}

void TFormSelectField::Setup(const QString& caption, TDataSet* dataSet, const TFieldKinds& kinds) {
    // Setup can run again on the same dialog, so OK and the list are reset; with a null data set
    // the list stays empty and OK can never be enabled.
    BtnOK->setEnabled(false);
    setWindowTitle(caption);
    ListBox->clear();
    if (!dataSet) return;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* f = dataSet->Field(i);
        if (kinds.Accepts(f)) ListBox->addItem(f->FieldName());
    }
}

QStringList TFormSelectField::Selected() const {
    QStringList names;
    for (int i = 0; i < ListBox->count(); ++i)
        if (ListBox->item(i)->isSelected()) names << ListBox->item(i)->text();
    return names;
}

void TFormSelectField::ListBoxClick() { BtnOK->setEnabled(!ListBox->selectedItems().isEmpty()); }

void TFormSelectField::BtnSelAllClick() {
    ListBox->selectAll();
    ListBoxClick();
}

void TFormSelectField::BtnClearClick() {
    ListBox->clearSelection();
    ListBoxClick();
}

std::unique_ptr<QStringList> SelectFields(const QString& caption, TDataSet* dataSet, const TFieldKinds& kinds) {
    auto* dlg = new TFormSelectField(Prompt::ParentWindow());
    FormSelectField = dlg;
    dlg->Setup(caption, dataSet, kinds);
    dlg->ListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    dlg->BtnSelAll->show();
    dlg->BtnClear->show();
    std::unique_ptr<QStringList> result;
    // OK counts only with a field chosen, whoever pressed it.
    if (Prompt::RunModal(dlg) == QDialog::Accepted && !dlg->Selected().isEmpty())
        result = std::make_unique<QStringList>(dlg->Selected());
    // The dialog is deleted here rather than on close, so Selected can still be read after
    // RunModal returns.
    delete dlg;
    FormSelectField = nullptr;
    return result;
}

// ---------------------------------------------------------------- character codes

TFormTextFieldAnalyze::TFormTextFieldAnalyze(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FormTextFieldAnalyze"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Text field analyze"));
    DBEdit = new TDBEdit(this);
    DBEdit->setObjectName(QStringLiteral("DBEdit"));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    Memo->setFont(mono);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(DBEdit);
    l->addWidget(Memo, 1);
    connect(DBEdit, &QLineEdit::textChanged, this, &TFormTextFieldAnalyze::DBEditChange);
    DBEdit->installEventFilter(this);
    resize(420, 160);
}

// Each byte becomes a four-wide decimal column, for example "AB" gives "  65  66". Since no byte
// exceeds 255, every column is exactly four characters, which FollowSelection depends on.
QString TFormTextFieldAnalyze::CodeLine(const QString& text) {
    const QByteArray bytes = Cp1250::encode(text);
    QString line;
    for (char c : bytes) line += QString::number(static_cast<unsigned char>(c)).rightJustified(4, u' ');
    return line;
}

void TFormTextFieldAnalyze::DBEditChange() {
    Memo->clear();
    Memo->setPlainText(CodeLine(DBEdit->text()));
}

void TFormTextFieldAnalyze::FollowSelection() {
    // With no selection, the single character at the cursor is highlighted.
    const int start = DBEdit->hasSelectedText() ? DBEdit->selectionStart() : DBEdit->cursorPosition();
    const int length = DBEdit->hasSelectedText() ? DBEdit->selectionLength() : 1;
    QTextCursor c = Memo->textCursor();
    // characterCount includes the document's closing paragraph separator, so one is subtracted to
    // keep positions valid.
    const int end = Memo->document()->characterCount() - 1;
    // A character at index i has its column at 4*i. For example, a cursor at 2 with no selection
    // selects memo positions 8 to 12, the third byte's column; when the cursor is at the end of
    // the text both positions clamp to end.
    c.setPosition(qMin(4 * start, end));
    c.setPosition(qMin(4 * (start + length), end), QTextCursor::KeepAnchor);
    Memo->setTextCursor(c);
}

bool TFormTextFieldAnalyze::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBEdit && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease))
        FollowSelection();
    // The event is only observed, then passed on, so the edit still handles the key or click.
    return QWidget::eventFilter(watched, event);
}

TFormTextFieldAnalyze* ShowTextFieldAnalyze(TDataSource* source, TField* field, const QPoint& pos) {
    if (!source || !field) return nullptr;
    // Each call opens a new window, and FormTextFieldAnalyze points at the latest one.
    auto* w = new TFormTextFieldAnalyze;
    w->move(pos);
    w->DBEdit->SetDataSource(source);
    w->DBEdit->SetDataField(field->FieldName());
    w->setWindowTitle(QStringLiteral("Text field analyze [") + field->FieldName() + u']');
    // Fills the memo with the codes of the text the edit shows now, so it is not empty until the
    // first change.
    w->DBEditChange();
    w->show();
    FormTextFieldAnalyze = w;
    return w;
}
