// The main window's way into the table browser: a catalogue table shown by
// its file name, and the Edit database tables commands of the System menu.
#include <QFileInfo>
#include <QPointer>

#include "CatalogueDB.h"
#include "FMain.h"
#include "FSQLcommand.h"
#include "FTable.h"
#include "LangVer.h"
#include "PathUnit.h"
#include "SqlDataSet.h"
#include "UCommon.h"

// Returns the folder of DatabaseWords's path passed through AddBackslash. It returns an empty
// string when there is no DatabaseWords or its path is empty. In that case the menu commands below
// get the bare table file name.
QString TFormMain::DatabasePath() const {
    const QString path = DatabaseWords ? DatabaseWords->Path() : QString();
    return path.isEmpty() ? path : AddBackslash(path);
}

// Registers the RowsDeleted hook through a QPointer, so once the form is destroyed the hook does
// nothing instead of touching freed tables.
void TFormMain::InstallTableDoors() {
    QPointer<TFormMain> me(this);
    TableHooks::RowsDeleted = [me](TDatabase* db, const QString& sqlTableName) {
        if (!me || !db || !me->DatabaseWords) return;
        // Two databases count as the same when their native paths resolve to the same canonical
        // file, even if they are separate TDatabase objects.
        auto dirOf = [](TDatabase* d) { return QFileInfo(PathUnit::toNative(d->Path())).canonicalFilePath(); };
        if (db != me->DatabaseWords && dirOf(db) != dirOf(me->DatabaseWords)) return;
        for (TSqlTable* t : {me->TableSet, me->TableDisk, me->TableFile, me->TableKeywords, me->TablePhrases,
                             me->TableAuthors, me->TableWords, me->TableSel, me->TableWrdList, me->PeriodicalsTable}) {
            // Only open tables whose SQL name matches are touched, and the match ignores case, so
            // "Files" and "FILES" are the same table.
            if (!t || !t->Active() || t->SqlName().compare(sqlTableName, Qt::CaseInsensitive) != 0) continue;
            // The row being edited is gone with the others.
            if (t->IsEditing()) t->Cancel();
            // Refresh reloads the rows, so the deleted rows leave the grids and fields bound to
            // this table.
            t->Refresh();
        }
    };
}

// Each call opens a new table form in the window's language on the catalogue database and shows
// the table named by its file name.
void TFormMain::ShowTableFile(const QString& tableName) {
    auto* form = new TFormTable;
    form->SetLanguage(LanguageCode);
    form->DatabaseName = CatalogueDB::DatabaseName;
    form->ShowTable(tableName);
}

// Each menu command joins the database folder with the table's own file name and hands the result
// to ShowTableFile.
void TFormMain::I_TBSetClick() { ShowTableFile(DatabasePath() + TableSet->TableName()); }
void TFormMain::I_TBDiskClick() { ShowTableFile(DatabasePath() + TableDisk->TableName()); }
void TFormMain::I_TBFilesystemClick() { ShowTableFile(DatabasePath() + TableFile->TableName()); }
void TFormMain::I_TBKeywordsClick() { ShowTableFile(DatabasePath() + TableKeywords->TableName()); }
void TFormMain::I_TBPhrasesClick() { ShowTableFile(DatabasePath() + TablePhrases->TableName()); }
void TFormMain::I_SQLcommandClick() { ShowSQLCommand(DatabaseWords); }
