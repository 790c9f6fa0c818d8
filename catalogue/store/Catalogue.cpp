/*
 * Builds the catalogue's data objects and the few set and import steps that act on them. The
 * constructor makes the database, the tables, the data sources and the query on one connection. It
 * links the document table to the set source and the keyword, phrase, author and word tables to
 * the document source by their key fields. Close and OpenTables walk the tables in fixed orders.
 * The set functions append, post and check rows of the set table, and EndImport finishes an
 * import's transaction and refreshes the document and disk tables.
 */
#include "Catalogue.h"

#include <QDate>

#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "Named.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "Transaction.h"

TCatalogue::TCatalogue(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Catalogue"));
    Database = Named<TDatabase>("DatabaseWords", this);
    Database->SetDatabaseName(CatalogueDB::DatabaseName);

    // Every table reads the one database and is ordered by the given index fields. An empty index,
    // as for TableSel, gives no ordering.
    auto table = [this](const char* name, const QString& file, const QString& index) {
        auto* t = Named<TSqlTable>(name, this);
        t->SetDatabase(Database);
        t->SetTableName(file);
        t->SetIndexFieldNames(index);
        return t;
    };
    auto source = [this](const char* name, TSqlTable* t) {
        auto* s = Named<TDataSource>(name, this);
        s->SetDataSet(t);
        return s;
    };
    TableSet = table("TableSet", CatalogueDB::SetTable, Fld::Id_01);
    DS_Set = source("DS_Set", TableSet);
    // Documents are keyed by set, disk and document id and follow the current set through Id_01.
    TableFile = table("TableFile", CatalogueDB::FileTable, Fld::Keys({Fld::Id_01, Fld::Id_02, Fld::Id_03}));
    TableFile->SetMasterSource(DS_Set, Fld::Id_01);
    DS_File = source("DS_File", TableFile);
    TableDisk = table("TableDisk", CatalogueDB::DiskTable, Fld::Id_02);
    DS_Disk = source("DS_Disk", TableDisk);
    // Documents and disks come from the commands that give them their set,
    // date, directory and drive; typing into an empty page makes none.
    DS_File->SetAutoAppend(false);
    DS_Disk->SetAutoAppend(false);
    TableKeywords = table("TableKeywords", CatalogueDB::KeywordTable, Fld::Keys({Fld::Id_03, Fld::Keyword_04}));
    TableKeywords->SetMasterSource(DS_File, Fld::Id_03);
    DSkw = source("DSkw", TableKeywords);
    TablePhrases = table("TablePhrases", CatalogueDB::PhraseTable, Fld::Keys({Fld::Id_03, Fld::Phrase_05}));
    TablePhrases->SetMasterSource(DS_File, Fld::Id_03);
    DSph = source("DSph", TablePhrases);
    TableAuthors = table("TableAuthors", CatalogueDB::AuthorTable, Fld::Keys({Fld::Id_03, Fld::Id_06}));
    TableAuthors->SetMasterSource(DS_File, Fld::Id_03);
    DSauthors = source("DSauthors", TableAuthors);
    TableWords = table("TableWords", CatalogueDB::WordTable, Fld::Keys({Fld::Id_03, Fld::Wrd_07}));
    TableWords->SetMasterSource(DS_File, Fld::Id_03);
    // TableSel and TableWrdList get no data source, and OpenTables does not open them.
    TableSel = table("TableSel", CatalogueDB::SelectionTable, QString());
    TableWrdList = table("TableWrdList", CatalogueDB::WordListTable, Fld::wrd);
    Query1 = Named<TSqlQuery>("Query1", this);
    Query1->SetDatabase(Database);
}

TCatalogue::~TCatalogue() { Close(); }

void TCatalogue::Close() {
    // The periodicals table is freed before the other tables are closed.
    FreePeriodicalsTable();
    // Tables go before the database they read.
    for (TSqlTable* t : {TableKeywords, TablePhrases, TableAuthors, TableWords, TableFile, TableSet, TableDisk,
                         TableSel, TableWrdList})
        t->Close();
    Query1->Close();
    Database->Close();
}

bool TCatalogue::OpenTables() {
    // Details, disks and documents before the sets: the first document is
    // shown once, when the set table opens, and finds them all open.
    for (TSqlTable* t : {TableKeywords, TablePhrases, TableAuthors, TableWords, TableDisk, TableFile, TableSet})
        if (!t->Open()) return false;
    return true;
}

void TCatalogue::NewSet() {
    if (!TableSet->Append()) return;
    TField* year = FindFieldOrCreate(TableSet, Fld::Year_01);
    // The year comes from the system date. If the field cannot be found or created, or setting or
    // posting fails, the new row is cancelled so the table is not left editing.
    if (!year || !year->SetValue(QDate::currentDate().year()) || !TableSet->Post()) TableSet->Cancel();
}

bool TCatalogue::PostPendingSet() { return !TableSet->IsEditing() || TableSet->Post(); }

bool TCatalogue::EnsureSet() {
    // For example, with the set table open and empty, NewSet appends a row. If the post fails,
    // Cancel leaves the table empty and EnsureSet returns false.
    if (!TableSet->Active() || !PostPendingSet()) return false;
    if (TableSet->IsEmpty()) NewSet();
    return !TableSet->IsEmpty() && !TableSet->IsEditing();
}

int TCatalogue::ImportSet() {
    // A document being edited is posted first, and 0 (no set id) is returned when that fails.
    if (!TableFile->Active() || (TableFile->IsEditing() && !TableFile->Post())) return 0;
    // A closed set table passes this check and reaches EnsureSet, which then fails and shows the
    // warning.
    if (TableSet->Active() && !PostPendingSet()) return 0;
    if (!EnsureSet()) {
        Prompt::MessageBox(QStringLiteral("No document was imported: the catalogue has no set."),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return 0;
    }
    // The result is Id_01 of the current set, which EnsureSet has just made sure exists.
    return TableSet->FindField(Fld::Id_01)->AsInteger();
}

bool TCatalogue::EndImport(TTransaction& tr, bool cancelled, QString& failure) {
    bool committed = false;
    // Only an empty failure text with no cancellation commits; anything else rolls back.
    if (failure.isEmpty() && !cancelled) {
        committed = tr.Commit();
        if (!committed) failure = Database->LastError();
    } else {
        tr.Rollback();
    }
    // Both tables are refreshed in either branch, so they show the committed rows or the state
    // after the rollback.
    TableDisk->Refresh();
    TableFile->Refresh();
    return committed;
}
