// A query over a dBase (or, read-only, Paradox) table, as a data set.
//
// The table is read whole into an in-memory SQLite mirror whose table is
// named by the table's path, so that "select * from '<path>'" runs there as
// written (dates as ISO text). Each mirrored row carries its record number
// in a column whose name is too long for a dBase field; a result that holds
// it can be edited, one without it is read-only.
//
// A post, append or delete writes the table file first, under an exclusive
// lock and synced, and only then the mirror: a failed write changes neither
// and says why. The mirror is read again when the file's size, time, count
// or identity changed (checked before each write and on Refresh), so
// several windows and programs can share one table.
#pragma once
#include <QStringList>
#include <memory>

#include "DataSet.h"

struct sqlite3;

class TDbfQuery : public TDataSet {
    Q_OBJECT
public:
    // The column of the mirror that holds a row's record number (from 0).
    static const QString RecordColumn;

    explicit TDbfQuery(QObject* parent = nullptr);
    ~TDbfQuery() override;

    // The statement's lines.
    QStringList& SQL() { return sql_; }
    const QStringList& SQL() const { return sql_; }
    void SetSQL(const QString& text) { sql_ = text.split(u'\n'); }
    // The table the statement reads: the name it uses in "from '...'" and
    // the file (native path) behind it. Set before opening.
    void SetTable(const QString& sqlName, const QString& nativePath);
    QString TableName() const { return sqlName_; }
    QString TableFile() const { return file_; }
    bool IsParadox() const;

    bool CanModify() const override;
    // The field definitions of the table itself (not of the result).
    QStringList TableFieldNames() const;
    // Whether the result of the open statement carries record numbers.
    bool HasRecordNumbers() const { return recCol_ >= 0; }
    // Rereads the mirror now when the file changed; false when it could not.
    bool ReloadIfChanged();
    // The record number of a result row, -1 when unknown.
    int RecordOf(int row) const;

protected:
    bool InternalOpen(QList<TFieldDef>& defs) override;
    void InternalClose() override;
    bool InternalRequery() override;
    int InternalRecordCount() const override;
    FetchResult InternalFetch(int row, QVector<QVariant>& values, int ahead) override;
    const QVector<QVariant>* InternalCachedRow(int row) const override;
    bool InternalInsert(QVector<QVariant>& values, int& row) override;
    bool InternalUpdate(int& row, QVector<QVariant>& values, const QVector<bool>& changed) override;
    bool InternalDelete(int row) override;
    QVariant InternalBookmark(int row) const override;
    int InternalBookmarkRow(const QVariant& bookmark) override;

private:
    struct Private;
    bool LoadMirror();
    bool RunStatement();
    // Writes one record (record -1 appends, deleteIt marks it deleted) and
    // then the mirror; fileValues: one per table field.
    bool WriteFile(int& record, const QVector<QVariant>& resultValues, const QVector<bool>& changed, bool deleteIt,
                   QVector<QVariant>& stored);
    QString Statement() const;

    QStringList sql_;
    QString sqlName_;
    QString file_;
    std::unique_ptr<Private> d_;
    int recCol_ = -1;
};
