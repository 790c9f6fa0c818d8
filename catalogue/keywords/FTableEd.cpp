#include "FTableEd.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "DBControls.h"
#include "LangVer.h"
#include "Named.h"
#include "Prompt.h"
#include "SqlTable.h"
#include "SqlDataSet.h"
#include "Transaction.h"

TFormTableEdit::TFormTableEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormTableEdit"));
    setWindowTitle(QStringLiteral("FormTableEdit"));
    resize(420, 460);
    DataSource = Named<TDataSource>("DataSource", this);
    auto* layout = new QVBoxLayout(this);
    DBGrid = Named<TDBGrid>("DBGrid", this);
    layout->addWidget(DBGrid, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* text) {
        auto* b = Named<QPushButton>(name, this);
        b->setText(QString::fromLatin1(text));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BtnNew = button("BtnNew", "New");
    BtnDel = button("BtnDel", "Delete");
    BtnDelAll = button("BtnDelAll", "Del All");
    BtnSelect = button("BtnSelect", "Select");
    buttons->addStretch(1);
    BtnClose = button("BtnClose", "Close");
    layout->addLayout(buttons);
    connect(BtnNew, &QPushButton::clicked, this, &TFormTableEdit::BtnNewClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFormTableEdit::BtnDelClick);
    connect(BtnDelAll, &QPushButton::clicked, this, &TFormTableEdit::BtnDelAllClick);
    connect(BtnSelect, &QPushButton::clicked, this, &TFormTableEdit::BtnSelectClick);
    connect(BtnClose, &QPushButton::clicked, this, &TFormTableEdit::BtnCloseClick);
}

void TFormTableEdit::SetCaptions() {
    auto up = [](int id) { return LangMessage(id, lfUpperFirst); };
    BtnNew->setText(up(1109));
    BtnDel->setText(up(429));
    BtnDelAll->setText(up(428));
    BtnSelect->setText(up(1549));
    BtnClose->setText(up(230));
    captionLanguage_ = LanguageCode;
}

void TFormTableEdit::FormActivate() {
    if (LanguageCode != captionLanguage_) SetCaptions();
    // A row just typed stays where the user sees it until the editor closes.
    if (TableRef) TableRef->SetKeepPlaces(true);
    disconnect(beforePost_);
    if (TableRef) beforePost_ = connect(TableRef, &TDataSet::beforePost, this, &TFormTableEdit::RefuseDuplicate);
    refused_ = false;
    DataSource->SetDataSet(TableRef);
    DBGrid->SetDataSource(DataSource);
    const bool select = !SelectField.isEmpty();
    BtnDel->setVisible(!select);
    BtnDelAll->setVisible(!select);
    BtnSelect->setVisible(select);
    SelectedValue.clear();
}

void TFormTableEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// However a row is posted (Return in the grid, another row, New, Close), a
// row without its word is dropped as a new row left untouched is, and a key
// the dictionary holds already is named once in plain words and the row is
// dropped, so that the user is never held by the engine's refusal.
void TFormTableEdit::RefuseDuplicate() {
    if (!TableRef || !TableRef->IsEditing()) return;
    TDatabase* db = TableRef->Database();
    const QStringList keys = TableRef->IndexFieldNames().split(u';', Qt::SkipEmptyParts);
    if (!db || keys.isEmpty()) return;
    bool changed = TableRef->GetState() == TDataSet::State::Insert;
    QStringList where;
    QVariantList values;
    QString named;
    for (const QString& key : keys) {
        const TField* f = TableRef->FindField(key);
        if (!f) return;
        if (f->Value() != f->OldValue()) changed = true;
        where << TDatabase::QuoteName(f->FieldName()) + QStringLiteral(" = ?");
        values << f->Value();
        named = f->AsString().trimmed();
    }
    if (!changed) return;
    const QString word = TableRef->FindField(keys.constFirst())->AsString().trimmed();
    if (word.isEmpty()) {
        dropPostedRow(QString());
        return;
    }
    QSqlQuery q(db->Connection());
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                  .arg(TDatabase::QuoteName(TableRef->SqlName()), where.join(QStringLiteral(" AND "))));
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec() || !q.next()) return;
    dropPostedRow(QStringLiteral("\"%1\" is already in the list; it was not added again.")
                      .arg(named.isEmpty() ? word : named));
}

// Stops the post under way and drops the row once the post has returned
// (a post from the grid returns to the grid); the reason, when there is
// one, is named. A post of PostOrDrop drops the row itself, and the row
// made next (New) is not dropped in its place.
void TFormTableEdit::dropPostedRow(const QString& reason) {
    TableRef->AbortPost();
    refused_ = true;
    if (!reason.isEmpty()) Prompt::MessageBox(reason, Prompt::DlgType::Error);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (refused_) PostOrDrop();
        },
        Qt::QueuedConnection);
}

// Posts the row being edited; a refused duplicate and a new row left
// untouched are dropped instead.
bool TFormTableEdit::PostOrDrop() {
    if (!TableRef || !TableRef->IsEditing()) {
        refused_ = false;
        return true;
    }
    if (TableRef->GetState() == TDataSet::State::Insert && !TableRef->Modified()) refused_ = true;
    const bool posted = !refused_ && TableRef->Post();
    if (!refused_) return posted;
    refused_ = false;
    TableRef->Cancel();
    return true;
}

void TFormTableEdit::BtnNewClick() {
    if (!TableRef || !PostOrDrop() || !TableRef->Append()) return;
    // Typing goes into the new row at once, into its key column.
    const QString key = TableRef->IndexFieldNames().section(u';', 0, 0);
    TDataSetModel* model = DBGrid->Model();
    int column = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        const TField* f = TableRef->Field(model->FieldIndexOfColumn(c));
        if (f && f->FieldName().compare(key, Qt::CaseInsensitive) == 0) column = c;
    }
    const int row = DBGrid->CurrentRow();
    DBGrid->setFocus();
    DBGrid->EditCell(row >= 0 ? row : model->rowCount() - 1, column);
}

// The row being edited when the editor closes: an empty one is dropped, a
// duplicate is named and dropped, one the engine refuses is reported and
// dropped; the other rows are kept either way.
void TFormTableEdit::SettleEditedRow() {
    if (!TableRef) return;
    // What is typed in the grid's open cell counts as typed; an empty cell
    // writes nothing. Only the grid's own editor is settled: a widget left
    // in the view by an edit that ended is none of its editors.
    if (QWidget* editor = DBGrid->indexWidget(DBGrid->currentIndex())) {
        TDataSet::QuietErrors quiet(TableRef);
        QAbstractItemDelegate* delegate = DBGrid->itemDelegate();
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || !line->text().trimmed().isEmpty()) emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    if (!TableRef->IsEditing()) return;
    const QString key = TableRef->IndexFieldNames().section(u';', 0, 0);
    const TField* f = key.isEmpty() ? nullptr : TableRef->FindField(key);
    if (f && f->AsString().trimmed().isEmpty()) {
        TableRef->Cancel();
        return;
    }
    if (!PostOrDrop()) TableRef->Cancel();
}

void TFormTableEdit::BtnDelClick() {
    if (!TableRef) return;
    if (Prompt::MessageBox(QStringLiteral("Delete selected item?"), Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) != Prompt::IdYes)
        return;
    TableRef->Delete();
}

void TFormTableEdit::BtnDelAllClick() {
    if (!TableRef) return;
    if (Prompt::MessageBox(QStringLiteral("Do you want to delete all records realy?"), Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) == Prompt::IdNo)
        return;
    // One statement: the dictionary is emptied whole or not at all.
    TDatabase* db = TableRef->Database();
    if (TableRef->IsEditing()) TableRef->Cancel();
    if (!db || !db->ExecSQL(QStringLiteral("DELETE FROM %1").arg(TDatabase::QuoteName(TableRef->SqlName())))) return;
    TableRef->Refresh();
}

void TFormTableEdit::BtnSelectClick() {
    if (TableRef && !SelectField.isEmpty()) {
        if (TField* f = TableRef->FindField(SelectField)) SelectedValue = f->AsString();
    }
    BtnCloseClick();
}

void TFormTableEdit::BtnCloseClick() { accept(); }

void TFormTableEdit::done(int result) {
    // However it closes, the grid lets go of the caller's table, sorted
    // again; the row left being edited is settled first.
    SettleEditedRow();
    disconnect(beforePost_);
    refused_ = false;
    DataSource->SetDataSet(nullptr);
    if (TableRef) {
        TableRef->SetKeepPlaces(false);
        if (TableRef->Active() && !TableRef->IsEditing()) TableRef->Refresh();
    }
    TableRef = nullptr;
    QDialog::done(result);
}
