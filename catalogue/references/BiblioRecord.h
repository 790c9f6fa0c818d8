// The bibliographic record of one document as the references, the
// citations and the RIS export read it: the document's fields, its authors
// in stored order and its keywords and phrases. Filled from the main
// window's data sets (the current document, pending edits included) or
// from the catalogue by the document's key.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TDataSet;
class TDatabase;
class TSqliteStatement;

struct TBiblioRecord {
    int Id01 = 0, Id02 = 0, Id03 = 0;
    QString Name, Year, Title, Periodical, Publisher, Volume, Issue, StartPage, EndPage;
    QString VlIsPp;  // empty also when the table has no such field
    QString DOI, Comment, Directory, RastrType;
    bool IsEditor = false;
    QStringList Authors;  // in stored position order
    QStringList Keywords, Phrases;
};

// The current record of the document table with the rows of its author,
// keyword and phrase details (each may be null: no rows then).
TBiblioRecord RecordOfDataSets(TDataSet* files, TDataSet* authors, TDataSet* keywords, TDataSet* phrases);

// Reads documents by their ids with statements prepared once, for
// commands that walk many documents.
class TBiblioReader {
public:
    explicit TBiblioReader(TDatabase* db);
    ~TBiblioReader();
    // False with the engine's message in Error() when the statements could
    // not be prepared.
    bool Prepare();
    enum class Result { Found, Missing, Failed };
    // Missing when no document has these ids; Failed with the engine's
    // message in Error().
    Result Read(int id01, int id02, int id03, TBiblioRecord& rec);
    QString Error() const { return error_; }

private:
    bool Details(TSqliteStatement& q, int id03, QStringList& out);
    TDatabase* db_;
    std::unique_ptr<TSqliteStatement> doc_, authors_, keywords_, phrases_;
    bool hasVlIsPp_ = false;
    QString error_;
};
