#include "FTableEd.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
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

void TFormTableEdit::BtnNewClick() {
    if (!TableRef || !TableRef->Append()) return;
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
// duplicate is named and dropped; the other rows are kept either way.
void TFormTableEdit::SettleEditedRow() {
    if (!TableRef) return;
    // What is typed in an open cell counts as typed; an empty cell writes
    // nothing. The engine's words for a refused row are replaced below.
    {
        TDataSet::QuietErrors quiet(TableRef);
        QAbstractItemDelegate* delegate = DBGrid->itemDelegate();
        for (QWidget* editor : DBGrid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!editor->isVisible()) continue;
            const auto* line = qobject_cast<QLineEdit*>(editor);
            if (!line || !line->text().trimmed().isEmpty()) emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    if (!TableRef->IsEditing()) return;
    const QString key = TableRef->IndexFieldNames().section(u';', 0, 0);
    const TField* f = key.isEmpty() ? nullptr : TableRef->FindField(key);
    const QString value = f ? f->AsString().trimmed() : QString();
    if (f && value.isEmpty()) {
        TableRef->Cancel();
        return;
    }
    bool posted = false;
    {
        TDataSet::QuietErrors quiet(TableRef);
        posted = TableRef->Post();
    }
    if (posted) return;
    const QString error = TableRef->LastError();
    TableRef->Cancel();
    Prompt::MessageBox(error.contains(QLatin1String("UNIQUE constraint failed"))
                           ? QStringLiteral("\"%1\" is already in the list; it was not added again.").arg(value)
                           : error,
                       Prompt::DlgType::Error);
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
    DataSource->SetDataSet(nullptr);
    if (TableRef) {
        TableRef->SetKeepPlaces(false);
        if (TableRef->Active() && !TableRef->IsEditing()) TableRef->Refresh();
    }
    TableRef = nullptr;
    QDialog::done(result);
}
