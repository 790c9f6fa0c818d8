// Data sets over an SQL database (Qt SQL on SQLite): the database of a
// directory, tables with an index order, ranges and master links, and
// queries with parameters.
//
// A directory's database is the one file DatabaseFileName in it, so a
// database keeps the directory ("PATH") that the catalogue names, and "a
// table file exists" means the table exists in that directory's database.
// Table file names map to SQL names through SqlTableName alone.
//
// A table keeps only the row ids of its range, in index order, and reads
// the rows themselves one at a time or in small windows (a detail range of
// narrow rows comes whole with its ids); it reads through the connection's
// SQLite handle with statements kept while it is open. A query reads its
// result through Qt SQL in blocks as the cursor advances.
#pragma once
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "DataSet.h"

class TSqliteStatement;

class TDatabase : public QObject {
    Q_OBJECT
public:
    // The database file that stands for a directory of tables.
    static const QString DatabaseFileName;

    explicit TDatabase(QObject* parent = nullptr);
    ~TDatabase() override;

    // The connection name ("kw_database").
    QString DatabaseName() const { return name_; }
    void SetDatabaseName(const QString& name);

    // Parameters, of which "PATH" (the directory, stored form) counts.
    QString Param(const QString& name) const { return params_.value(name.toUpper()); }
    void SetParam(const QString& name, const QString& value) { params_[name.toUpper()] = value; }
    QString Path() const { return Param(QStringLiteral("PATH")); }
    void SetPath(const QString& dir) { SetParam(QStringLiteral("PATH"), dir); }

    // Connecting opens (and when missing creates) the database of PATH;
    // disconnecting closes every data set on it first.
    bool Open();
    void Close();
    bool Connected() const { return db_.isOpen(); }
    void SetConnected(bool on) { on ? (void)Open() : Close(); }
    QSqlDatabase Connection() const { return db_; }

    // Table names without extension; the engine's own tables left out.
    QStringList TableNames() const;
    bool TableExists(const QString& tableFileName) const;
    // Runs one statement without a result; false with the engine's message.
    bool ExecSQL(const QString& sql, const QVariantList& params = {});
    bool StartTransaction();
    bool Commit();
    bool Rollback();
    bool InTransaction() const { return inTransaction_; }

    QString LastError() const { return lastError_; }
    // Errors are shown through the prompt service unless this is off.
    bool ReportErrors() const { return reportErrors_; }
    void SetReportErrors(bool on) { reportErrors_ = on; }

    // "t03_files.db", "'t03_files.db'" or "E:\tab\t03_files.db" give t03_files.
    static QString SqlTableName(const QString& tableFileName);
    // An identifier in double quotes, inner quotes doubled.
    static QString QuoteName(const QString& name);
    // The native path of a directory's database file (found without regard
    // to case), empty when the directory does not exist.
    static QString DatabaseFileOf(const QString& dir);
    // Whether the database of dir holds the table; a missing database
    // holds none.
    static bool DirectoryHasTable(const QString& dir, const QString& tableFileName);
    // The engine's text of a failed statement.
    static QString ErrorText(const QSqlQuery& query);

    struct ColumnInfo {
        QString name;
        QString type;  // as declared
        int pk = 0;    // position in the primary key, 0 when not in it
    };
    // The columns of a table, empty when there is no such table. Kept until
    // the schema changes.
    QList<ColumnInfo> TableColumns(const QString& sqlName);

signals:
    void connectedChanged(bool connected);

private:
    friend class TSqlTable;
    struct sqlite3* Handle() const;
    QHash<QString, QList<ColumnInfo>> columns_;
    int schemaVersion_ = -1;
    friend class TSqlQuery;
    bool Fail(const QString& message);
    void Register(TDataSet* ds) { if (!dataSets_.contains(ds)) dataSets_.append(ds); }
    void Unregister(TDataSet* ds) { dataSets_.removeAll(ds); }

    QString name_;
    QMap<QString, QString> params_;
    QSqlDatabase db_;
    QList<TDataSet*> dataSets_;
    QString lastError_;
    bool reportErrors_ = true;
    bool inTransaction_ = false;
};

// A table of a database in the order of its index fields.
class TSqlTable : public TDataSet {
    Q_OBJECT
public:
    explicit TSqlTable(QObject* parent = nullptr);
    ~TSqlTable() override;

    TDatabase* Database() const { return database_; }
    void SetDatabase(TDatabase* database);
    // The table's file name ("t03_files.db") or its SQL name.
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& name);
    QString SqlName() const { return TDatabase::SqlTableName(tableName_); }
    // The order and key: "Id_01;Id_02;Id_03". Empty: the table's own order.
    QString IndexFieldNames() const { return indexFields_.join(u';'); }
    void SetIndexFieldNames(const QString& names);
    bool Exists() const;

    // Goes to the record whose first index fields hold the values.
    bool FindKey(const QVariantList& values);
    // Goes to the first record at or after the values in index order (the
    // last record when none follows).
    void FindNearest(const QVariantList& values);
    // Limits the rows to index keys from start to end (first index fields,
    // inclusive); CancelRange lifts it.
    bool SetRange(const QVariantList& start, const QVariantList& end);
    bool CancelRange();

protected:
    bool InternalOpen(QList<TFieldDef>& defs) override;
    void InternalClose() override;
    bool InternalRequery() override;
    int InternalRecordCount() const override { return static_cast<int>(keys_.size()); }
    FetchResult InternalFetch(int row, QVector<QVariant>& values, int ahead) override;
    void InternalForget(int row) override { cache_.remove(keys_.value(row, -1)); }
    const QVector<QVariant>* InternalCachedRow(int row) const override {
        auto it = cache_.constFind(keys_.value(row, -1));
        return it == cache_.constEnd() ? nullptr : &*it;
    }
    bool InternalInsert(QVector<QVariant>& values, int& row) override;
    bool InternalUpdate(int& row, QVector<QVariant>& values, const QVector<bool>& changed) override;
    bool InternalDelete(int row) override;
    int InternalLocate(const QVector<int>& fields, const QVariantList& values, int options) override;
    QStringList LinkFields() const override;
    void InternalSetLinkRange(const QStringList& fields, const QVariantList& values, bool noRows) override;
    QVariant InternalBookmark(int row) const override { return keys_.value(row, -1); }
    int InternalBookmarkRow(const QVariant& bookmark) override { return RowOfKey(bookmark.toLongLong()); }

private:
    bool Check(TSqliteStatement& q, bool ok);
    // A prepared statement of this table, kept while the table is open.
    TSqliteStatement* Statement(const QString& sql);
    bool Run(const QString& sql, const QVariantList& binds, int* affected = nullptr);
    qint64 FirstKey(const QString& where, const QVariantList& binds);
    QString WhereClause(QVariantList& binds) const;
    QString OrderClause() const;
    int RowOfKey(qint64 key);
    // Whether row a comes before row b in the table's order: 1 yes, 0 no,
    // -1 when one of them is gone.
    int Precedes(qint64 a, qint64 b);
    // Where a row stands, or would stand, among the rows held (found by
    // halving them); -1 when a row compared is gone.
    int PositionOf(qint64 key);
    // Whether a row falls in the rows' range: 1 yes, 0 no, -1 on an error.
    int InRange(qint64 key);
    bool FetchKeys(const QVector<qint64>& keys);
    bool ReadRow(qint64 key, QVector<QVariant>& values);
    void DropStatements();

    QPointer<TDatabase> database_;
    QString tableName_;
    QStringList indexFields_;
    QStringList columns_;  // quoted, in field order
    QVector<qint64> keys_;
    QHash<qint64, int> rowOfKey_;  // built on demand for long key lists
    QHash<qint64, QVector<QVariant>> cache_;
    // Link range (master-detail) and key range.
    QStringList linkFields_;
    QVariantList linkValues_;
    bool linkNoRows_ = false;
    QVariantList rangeStart_, rangeEnd_;
    bool hasRange_ = false;
    QString selectRows_;  // SELECT rowid, <every column> FROM <table>
    QString orderTest_;   // compares two rows in the table's order
    QHash<QString, std::shared_ptr<TSqliteStatement>> statements_;
    qint64 lastInsert_ = -1;
};

// The result of a statement, read-only, with positional or named parameters.
class TSqlQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TSqlQuery(QObject* parent = nullptr);
    ~TSqlQuery() override;

    TDatabase* Database() const { return database_; }
    void SetDatabase(TDatabase* database);
    // The statement's lines.
    QStringList& SQL() { return sql_; }
    const QStringList& SQL() const { return sql_; }
    void SetSQL(const QString& text) { sql_ = text.split(u'\n'); }
    // Parameters: by position (from 0) or by name (":name" in the text).
    void SetParam(int index, const QVariant& value) { params_[QString::number(index)] = value; }
    void SetParamByName(const QString& name, const QVariant& value) { named_[name] = value; }
    void ClearParams() { params_.clear(); named_.clear(); }
    // Runs a statement without a result set.
    bool ExecSQL();
    int RowsAffected() const { return rowsAffected_; }
    bool CanModify() const override { return false; }
    // Reads the rest of the result now.
    bool FetchAll();

protected:
    bool InternalOpen(QList<TFieldDef>& defs) override;
    void InternalClose() override;
    bool InternalRequery() override;
    int InternalRecordCount() const override;
    FetchResult InternalFetch(int row, QVector<QVariant>& values, int ahead) override;

private:
    bool Prepare(QSqlQuery& q);
    void BindParams(QSqlQuery& q) const;
    bool FetchUpTo(int row);

    QPointer<TDatabase> database_;
    QStringList sql_;
    QMap<QString, QVariant> params_;  // by position, key = index
    QMap<QString, QVariant> named_;
    std::unique_ptr<QSqlQuery> query_;
    QVector<QVector<QVariant>> rows_;
    bool done_ = true;
    mutable int count_ = -1;
    int rowsAffected_ = 0;
};
