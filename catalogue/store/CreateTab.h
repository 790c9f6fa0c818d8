// Creating the tables of the catalogue database from the table script
// ("tables.sql" beside the program): one section per table, headed by the
// table's file name in square brackets, holding one SQL statement.
//
// An object lives for one operation: created, one create call (or a drop
// and one create), freed. Failures are shown through the prompt service
// with the engine's or the file system's own message, and the call that met
// them stops there.
#pragma once
#include <QObject>
#include <QStringList>
#include <QVector>
#include <memory>

class TDatabase;
class TSqlQuery;

class TCreateTables {
public:
    // Reads the script and indexes its sections; connects the database
    // when it is not connected. A script that cannot be read leaves the
    // object without sections: IsLoaded() is false and LoadError() says why.
    TCreateTables(TDatabase* database, const QString& scriptFileName, QObject* owner);
    ~TCreateTables();
    TCreateTables(const TCreateTables&) = delete;
    TCreateTables& operator=(const TCreateTables&) = delete;

    // The constructor for callers that stop on a missing script: shows the
    // file error and gives null.
    static std::unique_ptr<TCreateTables> Create(TDatabase* database, const QString& scriptFileName, QObject* owner);

    bool IsLoaded() const { return loaded_; }
    QString LoadError() const { return loadError_; }

    // Creates, in section order, every table the database lacks. False when
    // a statement failed (the rest is not created).
    bool CreateMissing(const QString& dir);
    // Creates the table of every section in section order; the number of
    // sections, or -1 when a creation failed and the rest was not made.
    int CreateAll(const QString& dir);
    // Creates the table of the section named by the file name part of name.
    bool CreateTable(const QString& dir, const QString& name);
    // Drops the table of that file name.
    bool DropTable(const QString& name);

    // The section whose header names this file (without regard to case),
    // the first when several do; -1 when none.
    int SectionIndex(const QString& name) const;
    // The statement lines of a section.
    QStringList SectionStatement(int index) const;

    QStringList Script;        // every line of the script
    QStringList SectionNames;  // one entry per header, in file order
    QVector<qint32> SectionStarts;  // line number of each header

private:
    bool CreateSection(int index, const QString& dir);
    void IndexSections();
    QStringList UniqueSections() const;

    QObject* owner_;
    // Owned here alone, so that it goes with this object whichever of it
    // and the owner window goes first.
    std::unique_ptr<TSqlQuery> query_;
    TDatabase* database_;
    bool loaded_ = false;
    QString loadError_;
};
