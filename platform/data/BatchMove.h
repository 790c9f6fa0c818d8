// Moving the rows of a data set into another store, in the five modes of
// the database engine's batch move: append, update, append and update,
// copy (the destination made anew) and delete.
//
// The destination is any store behind TBatchDestination: a table file kept
// in memory while it is changed and written whole at the end (dBase,
// Paradox, delimited text), a table of an SQL database, or any writable
// data set (an ODBC table) through TDataSetDestination. A move either
// commits as a whole or leaves the destination as it was: file stores
// write a new file and put it in place only when everything was written,
// SQL stores run the whole move in one transaction.
//
// Source fields go to the destination fields a table made for the source
// gives them. In a table that was there, by name and never by position (a
// later source may list its fields in another order, or more or fewer of
// them): the field of the same name (case ignored), else the one field the
// store can have fitted or numbered from that name, when no other source
// field fits it too. The update modes and delete find a destination row by
// the destination's key fields (IndexFieldNames); delete without key fields
// matches on every moved field.
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "DataSet.h"

class TDatabase;

enum class TBatchMode { batAppend, batUpdate, batAppendUpdate, batCopy, batDelete };

// Source fields that an existing table gives no one field.
struct TUnmatchedFields {
    // Source fields whose names several fields of the table can have been
    // made from (cut to the store's length, numbered against a clash), or
    // that share one such field: which field holds which cannot be told.
    // The source fields in their order, the table's fields in its order.
    struct Unclear {
        QStringList fields;
        QStringList candidates;
    };
    QStringList fields;       // every such source field, in the source's order
    QStringList missing;      // those the table has no field for at all
    QList<Unclear> unclear;   // the others, in groups that share fields
};

// A value in the form of a field's type (text, qint64, double, bool, QDate,
// QDateTime); null with the reason in *problem when it does not convert or
// is longer than a sized text field.
QVariant BatchFitValue(const TFieldDef& def, const QVariant& value, QString* problem);

// A store a batch move writes into.
class TBatchDestination {
public:
    virtual ~TBatchDestination();

    // Whether the table is there already.
    virtual bool Exists() = 0;
    // The fields of the existing table (after Begin: of the table written).
    virtual QList<TFieldDef> FieldDefs() = 0;
    // The names the source's fields get when the store makes the table, one
    // per source field in order; empty for a field the store keeps no
    // column for.
    virtual QStringList FieldNamesFor(const QList<TFieldDef>& sourceFields) const;
    // Whether the store can have given a field of this name to a source
    // field of that name (fitted to its length, or numbered against a
    // clash) when it made the table. A store that keeps names as they are
    // never fits one.
    virtual bool FieldFits(const QString& sourceName, const QString& fieldName) const {
        Q_UNUSED(sourceName);
        Q_UNUSED(fieldName);
        return false;
    }

    // The key the update and delete modes match rows on, ";" separated.
    QString IndexFieldNames() const { return indexFields_; }
    void SetIndexFieldNames(const QString& names) { indexFields_ = names; }
    // The index fields the store itself declares (a primary key), empty
    // when it has none; ChooseDestinationIndex offers these first.
    virtual QStringList DeclaredIndexFields() { return {}; }
    // Makes an index on one field (an SQL store creates it; file stores
    // keep no index files and only match on it).
    virtual bool DefineIndex(const QString& field) {
        indexFields_ = field;
        return true;
    }

    // Starts the move. create: the table is made anew with fields for the
    // source's definitions, its old rows go (only when committed).
    virtual bool Begin(bool create, const QList<TFieldDef>& sourceFields) = 0;
    // Makes the first row whose fields (indexes into FieldDefs) hold the
    // values current; false when there is none or on an error (Error()
    // then says why).
    virtual bool Locate(const QVector<int>& fields, const QVariantList& values) = 0;
    // One value per destination field; only fields with given[i] are set,
    // the others stay empty (append) or keep their value (update).
    virtual bool AppendRow(const QVector<QVariant>& values, const QVector<bool>& given) = 0;
    virtual bool UpdateRow(const QVector<QVariant>& values, const QVector<bool>& given) = 0;
    virtual bool DeleteRow() = 0;
    // Puts everything written in place; false (Error() says why) leaves
    // the destination as it was.
    virtual bool Commit() = 0;
    // Drops everything written since Begin.
    virtual void Rollback() = 0;

    QString Error() const { return error_; }

protected:
    bool Fail(const QString& message) {
        error_ = message;
        return false;
    }
    void ClearError() { error_.clear(); }

private:
    QString indexFields_;
    QString error_;
};

// Rows held in memory and written whole when the move commits: the base of
// the table files. A store reads its existing rows (Load) and writes the
// new table (Save); matching on keys uses a hash of the key values.
class TRowsDestination : public TBatchDestination {
public:
    bool Exists() override;
    QList<TFieldDef> FieldDefs() override;
    bool Begin(bool create, const QList<TFieldDef>& sourceFields) override;
    bool Locate(const QVector<int>& fields, const QVariantList& values) override;
    bool AppendRow(const QVector<QVariant>& values, const QVector<bool>& given) override;
    bool UpdateRow(const QVector<QVariant>& values, const QVector<bool>& given) override;
    bool DeleteRow() override;
    bool Commit() override;
    void Rollback() override;

    // The rows as they stand (for tests and stores).
    const QVector<QVector<QVariant>>& Rows() const { return rows_; }

protected:
    explicit TRowsDestination(QString path) : path_(std::move(path)) {}
    QString Path() const { return path_; }
    // Whether the table file is there.
    virtual bool FileExists() const;
    // Reads the existing table: its fields and rows (dropped rows marked).
    virtual bool Load(QList<TFieldDef>& defs, QVector<QVector<QVariant>>& rows, QVector<bool>& dropped) = 0;
    // The fields of a table made for the source's definitions; names
    // through FieldNamesFor.
    virtual QList<TFieldDef> Define(const QList<TFieldDef>& sourceFields);
    // Writes the table whole (rows marked dropped are left out or kept as
    // the store's deleted records) and puts it in place of the old one. The
    // rows are the store's to change on the way: they go afterwards.
    virtual bool Save(const QList<TFieldDef>& defs, QVector<QVector<QVariant>>& rows,
                      const QVector<bool>& dropped, bool created) = 0;
    // Why the store cannot hold a value (already in the field's type);
    // empty when it can.
    virtual QString Check(const TFieldDef& def, const QVariant& value) const;

private:
    QString KeyOf(const QVector<int>& fields, const QVariantList& values) const;
    QString KeyOfRow(const QVector<int>& fields, int row) const;

    QString path_;
    QList<TFieldDef> defs_;
    QVector<QVector<QVariant>> rows_;
    QVector<bool> dropped_;
    bool begun_ = false;
    bool created_ = false;
    int current_ = -1;
    // Key hash: the key fields it was built for and the rows of each key.
    QVector<int> hashFields_;
    QHash<QString, QVector<int>> hash_;
};

// A writable data set as the destination (an ODBC table, a table of a
// directory's database): rows appended, set by field name and posted, found
// with Locate. The whole move runs in one transaction of the database when
// one is given. Copy mode needs CreateTable, which drops and makes the
// table inside that transaction and opens the data set on it.
class TDataSetDestination : public TBatchDestination {
public:
    TDataSetDestination(TDataSet* dataSet, TDatabase* database) : ds_(dataSet), db_(database) {}
    ~TDataSetDestination() override;

    std::function<bool(const QList<TFieldDef>& sourceFields, QString* error)> CreateTable;
    // Whether the table exists (default: the data set is open).
    std::function<bool()> TableExists;

    bool Exists() override;
    QList<TFieldDef> FieldDefs() override;
    bool Begin(bool create, const QList<TFieldDef>& sourceFields) override;
    bool Locate(const QVector<int>& fields, const QVariantList& values) override;
    bool AppendRow(const QVector<QVariant>& values, const QVector<bool>& given) override;
    bool UpdateRow(const QVector<QVariant>& values, const QVector<bool>& given) override;
    bool DeleteRow() override;
    bool Commit() override;
    void Rollback() override;

private:
    bool Write(const QVector<QVariant>& values, const QVector<bool>& given);
    TDataSet* ds_;
    TDatabase* db_;
    bool inTransaction_ = false;
};

class TBatchMove {
public:
    TDataSet* Source = nullptr;
    TBatchDestination* Destination = nullptr;
    TBatchMode Mode = TBatchMode::batAppend;
    // On: the first row the destination refuses ends the move and nothing
    // is written. Off: refused rows are counted and skipped.
    bool AbortOnProblem = true;
    // Called every few rows with the rows done and the rows in all;
    // returning false cancels the move (nothing is written).
    std::function<bool(int done, int total)> OnProgress;
    // Called before anything is written when source fields that the store
    // would keep find no field, or no one field, in an existing destination
    // (append and update modes, and delete that matches on every field);
    // returning false cancels the move. Unset, such fields are left out.
    std::function<bool(const TUnmatchedFields& fields)> OnUnmatchedFields;

    // Runs the move; false with Error() when it failed or was cancelled.
    bool Execute();

    int MovedCount() const { return moved_; }          // rows read from the source
    int ChangedCount() const { return changed_; }      // rows appended, updated or deleted
    int ProblemCount() const { return problems_; }     // rows refused (AbortOnProblem off)
    QString FirstProblem() const { return firstProblem_; }
    bool Cancelled() const { return cancelled_; }
    QString Error() const { return error_; }

    // The moved source fields and their destination fields (after Execute).
    QVector<int> SourceFields() const { return sourceFields_; }
    QVector<int> DestinationFields() const { return destFields_; }

private:
    bool Fail(const QString& message);
    // Maps the fields (created: the destination was just made for the
    // source); gives the source fields the store would keep that found no
    // destination field, or no one field.
    TUnmatchedFields MapFields(const QList<TFieldDef>& source, const QList<TFieldDef>& dest, bool created);

    int moved_ = 0;
    int changed_ = 0;
    int problems_ = 0;
    bool cancelled_ = false;
    QString firstProblem_;
    QString error_;
    QVector<int> sourceFields_;
    QVector<int> destFields_;
};
