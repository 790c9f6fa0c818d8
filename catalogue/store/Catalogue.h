// The catalogue as data: the database "kw_database" of the tables directory
// with its tables in their index orders and the data sources over them (the
// set table the master of the document table, the document table the master
// of the keyword, phrase, author and word tables), and the store work that
// reads or writes them whole: the periodicals table and the file lists.
// The main window owns one and keeps its own names for its parts
// (DatabaseWords, TableFile, ...); commands, tests and benchmarks that need
// only the data take this object. No widget is involved.
#pragma once
#include <QObject>
#include <QString>

#include "FileSetList.h"

class TDatabase;
class TDataSource;
class TSqlQuery;
class TSqlTable;
class TTransaction;
struct TExportHooks;
struct TExportRequest;
struct TRISImportHooks;

class TCatalogue : public QObject {
public:
    // The parts are made with the names the main window has always given
    // them, so that they are found by name from the window too.
    explicit TCatalogue(QObject* parent = nullptr);
    // Closes what is still open.
    ~TCatalogue() override;
    TCatalogue(const TCatalogue&) = delete;
    TCatalogue& operator=(const TCatalogue&) = delete;

    TDatabase* Database = nullptr;
    TSqlTable* TableSet = nullptr;
    TSqlTable* TableFile = nullptr;
    TSqlTable* TableDisk = nullptr;
    TSqlTable* TableKeywords = nullptr;
    TSqlTable* TablePhrases = nullptr;
    TSqlTable* TableAuthors = nullptr;
    TSqlTable* TableWords = nullptr;
    TSqlTable* TableSel = nullptr;
    TSqlTable* TableWrdList = nullptr;
    TSqlQuery* Query1 = nullptr;
    TDataSource* DS_Set = nullptr;
    TDataSource* DS_File = nullptr;
    TDataSource* DS_Disk = nullptr;
    TDataSource* DSkw = nullptr;
    TDataSource* DSph = nullptr;
    TDataSource* DSauthors = nullptr;

    // Opens the tables of the open database that the main window shows
    // (the set, document, disk and detail tables); false when one failed.
    bool OpenTables();
    // Frees the periodicals table, closes the tables and the query, then
    // the database they read.
    void Close();

    // --- Sets: a new set of this year, current; a catalogue without sets
    // gets one. False when the set table is closed or no set could be made
    // (a set being edited is stored first: false when that fails).
    void NewSet();
    bool EnsureSet();
    // A set typed but not yet stored is the current set the user sees:
    // commands that work on the current set store it first. False when it
    // could not be stored (the engine has said why).
    bool PostPendingSet();
    // The set that an import's new documents go into: the document and the
    // set being edited are stored first, and a catalogue without sets gets
    // one. 0 when they could not be stored or there is no set (the user is
    // told).
    int ImportSet();
    // Ends the transaction of an import of new documents: committed when
    // nothing failed and it was not cancelled, else rolled back (a failed
    // commit puts the engine's message in failure). The document and disk
    // tables read the catalogue again. True when committed.
    bool EndImport(TTransaction& tr, bool cancelled, QString& failure);

    // --- The periodicals table (CataloguePeriodicals.cpp): null until first
    // opened, then open or closed until it is freed.
    TSqlTable* PeriodicalsTable = nullptr;
    bool CreatePeriodicalsTable();
    // Creates the table when the database lacks it, makes the table object
    // when there is none and opens it; false (reported) when it failed.
    bool OpenPeriodicals();
    void ClosePeriodicals();
    // Closes and frees the table object (nothing when there is none).
    void FreePeriodicalsTable();
    // Adds every periodical name of the documents that the table lacks, in
    // one transaction, after telling how many there are, and opens the
    // table; the number of rows added, -1 when it failed (reported).
    int ActualizePeriodicals();
    // The first periodical whose abbreviation is abbrev exactly; "" when
    // none (or, with a warning, when the table was never opened).
    QString PeriodicalFullName(const QString& abbrev);
    // The file-name stem of a periodical, its name found without regard to
    // case; the periodical itself when it has none.
    QString PeriodicalFileName(const QString& periodical);

    // --- File lists (CatalogueFileList.cpp): the distinct lines of a memo
    // field of the documents (the documents matching where, SQL, when
    // given), lowered in ASCII and sorted without regard to case; only those
    // whose extension occurs in extensions when it is not empty; with sets,
    // each with the documents that list it. *ok tells whether it was read
    // whole (a failure is reported).
    TItemList FileList(const QString& fieldName, const QString& where, const QString& extensions, bool withSets,
                       bool* ok = nullptr);

    // --- Import and export (exchange/RISImport.cpp, exchange/DocumentExport.cpp).
    // Imports the references of a RIS file as new documents of the current
    // set, all of them in one transaction or none; the number imported (0
    // for a file with no RIS record), -1 when the import failed or was
    // cancelled. Every outcome is told through the prompts.
    int ImportRIS(const QString& fileName, const TRISImportHooks& hooks);
    // Exports the documents of the request as RIS records (a file named
    // *.ris) or as citations, each file written whole at the end; the
    // number of documents written, -1 when the export stopped before it
    // wrote (cancelled, no file, a file refused or a failed read).
    int ExportDocuments(const TExportRequest& request, const TExportHooks& hooks);
};
