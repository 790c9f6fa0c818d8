// The main window's Select all (documents of a built or loaded statement
// into the selection) and its Browse menu: the browse window shown and
// filled with the current or the selected documents.
#include <QApplication>
#include <QPointer>

#include "CatalogueDB.h"
#include "Catalogue.h"
#include "CatalogueFields.h"
#include "FBrowse.h"
#include "FItemList.h"
#include "FMain.h"
#include "FMainPrivate.h"
#include "FSKey.h"
#include "FSelectFS.h"
#include "MainHooks.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "WordList.h"

namespace {

// The SQL wait cursor for the life of the object.
struct TSqlWaitCursor {
    // Sets the busy cursor on construction and takes it back on destruction, so an early return
    // inside the block never leaves it set. Overrides stack, so each object undoes only its own.
    TSqlWaitCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TSqlWaitCursor() { QApplication::restoreOverrideCursor(); }
    TSqlWaitCursor(const TSqlWaitCursor&) = delete;
    TSqlWaitCursor& operator=(const TSqlWaitCursor&) = delete;
};

// A field of a statement's result by name, whatever its case.
TField* ResultField(TDataSet* ds, const QString& name) {
    // The fields are checked in order, and the first whose name matches regardless of case is
    // returned, so "id_01" finds ID_01. The result is null when none matches.
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Field(i)->FieldName().compare(name, Qt::CaseInsensitive) == 0) return ds->Field(i);
    return nullptr;
}

// The statement is always shown; the reason follows on its own line only when there is one.
void SqlError(const QString& sql, const QString& reason) {
    QString text = QStringLiteral("Error in the SQL processing:\n") + sql;
    if (!reason.isEmpty()) text += u'\n' + reason;
    Prompt::MessageBox(text, Prompt::DlgType::Error, Prompt::Buttons::OK);
}

}  // namespace

void TFormMain::I_findAllClick() {
    // Pending set edits are stored first. The statement comes from the file-system dialog for the
    // current set, 0 when there is none, and a cancelled dialog ends the command here.
    if (!Catalogue->PostPendingSet()) return;
    const int setId = TableSet->Active() && !TableSet->IsEmpty() ? Int(TableSet, Fld::Id_01) : 0;
    QString sql;
    if (!SelectFileSystems(this, setId, sql)) return;
    Query1->Close();
    Query1->SetSQL(sql);
    int rows = 0;
    QString failure;
    bool open;
    {
        // The cursor and the QuietErrors guard last only for this block, so the message below
        // appears with the normal cursor.
        TSqlWaitCursor wait;
        TDataSet::QuietErrors quiet(Query1);
        open = Query1->Open();
        if (open) {
            TField* f1 = ResultField(Query1, QStringLiteral("ID_01"));
            TField* f2 = ResultField(Query1, QStringLiteral("ID_02"));
            TField* f3 = ResultField(Query1, QStringLiteral("ID_03"));
            QStringList missing;
            if (!f1) missing << QStringLiteral("ID_01");
            if (!f2) missing << QStringLiteral("ID_02");
            if (!f3) missing << QStringLiteral("ID_03");
            if (!missing.isEmpty()) {
                // Keys made of absent fields would all be 0-0-0: nothing is added.
                failure = QStringLiteral("Field not found: ") + missing.join(QStringLiteral(", "));
                open = false;
            } else {
                for (Query1->First(); !Query1->Eof(); Query1->Next()) {
                    // Keys already selected are not added again, but rows counts every row read:
                    // three rows, one of them already selected, still report 3.
                    SelectionList.AddIfAbsent(MakeFSKey(f1->AsInteger(), f2->AsInteger(), f3->AsInteger()));
                    ++rows;
                }
                // An error met while stepping through the rows reports the SQL error instead of
                // the count, although the keys added before it stay selected.
                if (!Query1->LastError().isEmpty()) {
                    failure = Query1->LastError();
                    open = false;
                }
            }
        } else {
            failure = Query1->LastError();
        }
    }
    Query1->Close();
    if (!open) {
        SqlError(sql, failure);
        return;
    }
    Prompt::MessageBox(QString::number(rows) + QStringLiteral(" file systems were added"),
                       Prompt::DlgType::Information, Prompt::Buttons::OK);
}

void TFormMain::I_BrowseShowClick() {
    if (!MainHooks::ShowBrowse) {
        MainHooks::NotPresent(QStringLiteral("The browse window"));
        return;
    }
    MainHooks::ShowBrowse(true);
}

void TFormMain::I_BrowseAddActualFSClick() {
    if (!MainHooks::ShowBrowse || !MainHooks::BrowseAddRow) {
        MainHooks::NotPresent(QStringLiteral("The browse window"));
        return;
    }
    AddActualToBrowse();
}

void TFormMain::I_BrowseAddSelectedClick() {
    if (!MainHooks::ShowBrowse || !MainHooks::BrowseAddRow) {
        MainHooks::NotPresent(QStringLiteral("The browse window"));
        return;
    }
    // Warns itself when nothing is selected.
    if (!StoreSelection()) return;
    // StoreSelection has already stored the selection; the named statement selFileSystems then
    // runs on the words database. A statement that fails to open ends the command without a
    // message here.
    TSqlQuery query;
    query.SetDatabase(DatabaseWords);
    query.SetSQL(WordList::NamedStatement(NamedSelects, QStringLiteral("selFileSystems")));
    {
        TSqlWaitCursor wait;
        if (!query.Open()) return;
    }
    MainHooks::ShowBrowse(true);
    // The optional batch hooks bracket the rows. Each year text is trimmed, and one that is not a
    // number becomes 0.
    if (MainHooks::BrowseBeginBatch) MainHooks::BrowseBeginBatch();
    for (query.First(); !query.Eof(); query.Next())
        MainHooks::BrowseAddRow(Int(&query, Fld::Id_01), Int(&query, Fld::Id_02), -9999.0, CitationSource(&query),
                                Text(&query, Fld::Title_03), Text(&query, Fld::Name_03),
                                Text(&query, Fld::Year_03).trimmed().toInt(), Int(&query, Fld::Id_03));
    if (MainHooks::BrowseEndBatch) MainHooks::BrowseEndBatch();
    query.Close();
}

void TFormMain::InstallBrowseDoors() {
    // The doors hold a guarded pointer, so once the window is gone GoTo returns false and Select
    // does nothing.
    const QPointer<TFormMain> owner(this);
    BrowseDoors.Owner = this;
    BrowseDoors.GoTo = [owner](int id01, int id02, int id03) {
        return owner && owner->GoToFileSystem(id01, id02, id03);
    };
    BrowseDoors.Select = [owner](int id01, int id02, int id03) {
        if (owner) owner->AddToSelection(id01, id02, id03);
    };
    MainHooks::ShowBrowse = [](bool show) { ShowBrowse(show); };
    MainHooks::BrowseCount = [] { return FormBrowse ? FormBrowse->BrowseCount : 0; };
    MainHooks::BrowseAddRow = [](int id01, int id02, double value, const QString& periodical, const QString& title,
                                 const QString& name, int year, int id03) {
        // Rows and batch starts call ShowBrowse(false) before FormBrowse is used. ClearAll,
        // BrowseCount and EndBatch act only on a window that already exists.
        ShowBrowse(false);
        FormBrowse->AddRow(id01, id02, value, periodical, title, name, year, id03);
    };
    MainHooks::BrowseClearAll = [] {
        if (FormBrowse) FormBrowse->ClearAll();
    };
    MainHooks::BrowseBeginBatch = [] {
        ShowBrowse(false);
        FormBrowse->BeginBatch();
    };
    MainHooks::BrowseEndBatch = [] {
        if (FormBrowse) FormBrowse->EndBatch();
    };
    // Add actual FS goes through ShowBrowse and BrowseAddRow
    // (AddActualToBrowse): BrowseAddActualFS stays free for a window that
    // takes the current document in its own way.
    ItemListOwner = this;
    ItemListSetSelection = [owner](const TKeyList& keys) {
        if (!owner) return;
        // The old selection is cleared through the menu command before the new keys replace it.
        // The index goes back to -1, so no position from the old list carries over.
        owner->mClearselection1Click();
        owner->SelectionList = keys;
        owner->SelectionIndex = -1;
    };
    MainHooks::ShowItemList = [](const QString& caption, const TItemList& items, bool showCheck) {
        ShowItemList(caption, items, showCheck);
    };
}
