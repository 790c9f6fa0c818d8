// The result of a statement on a directory's database, read through Qt SQL
// in blocks as the cursor or a grid asks for them. Only a bounded number of
// blocks is kept: rows read in order come from one cursor; a jump far ahead
// or back reads the block it lands in with LIMIT and OFFSET.
#pragma once
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <memory>

#include "SqlDataSetBase.h"

// The result of a statement, read-only, with positional or named parameters.
// Opening refuses a statement that changes data ("Use Execute for
// statements that change data.") before it runs; ExecSQL runs those.
// The field type of a value of this Qt meta type (Unknown when none fits).
TFieldType FieldTypeOfMeta(int typeId);

class TSqlQuery : public TSqlDataSet {
    Q_OBJECT
public:
    explicit TSqlQuery(QObject* parent = nullptr);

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
    // An editable result, when asked for before opening: every column
    // comes straight from one table and that table's primary key is among
    // them; the rows are then changed and deleted through the key. Any
    // other result stays read-only.
    void SetRequestLive(bool on) { requestLive_ = on; }
    bool RequestLive() const { return requestLive_; }
    bool CanModify() const override { return live_; }
    // The table an editable result writes to, empty when it is read-only.
    QString LiveTable() const { return live_ ? liveTable_ : QString(); }
    // For writers that change many rows of an editable result by key: the
    // table's column that a field writes to (empty for none), the key's
    // fields, and the key of the current record as the table holds it.
    QString LiveColumn(int field) const { return live_ ? liveColumns_.value(field) : QString(); }
    QVector<int> LiveKeyFields() const { return live_ ? keyFields_ : QVector<int>(); }
    QVariantList CurrentKey();
    // Reads to the end of the result now, so that its count is known.
    bool FetchAll();
    // How many rows of the result are held in memory now.
    int RowsHeld() const;

protected:
    bool InternalOpen(QList<TFieldDef>& defs) override;
    void InternalClose() override;
    bool InternalRequery() override;
    int InternalRecordCount() const override;
    FetchResult InternalFetch(int row, QVector<QVariant>& values, int ahead) override;
    const QVector<QVariant>* InternalCachedRow(int row) const override;
    bool InternalUpdate(int& row, QVector<QVariant>& values, const QVector<bool>& changed) override;
    bool InternalDelete(int row) override;

private:
    using Block = QVector<QVector<QVariant>>;
    bool Prepare(QSqlQuery& q, const QString& text);
    void BindParams(QSqlQuery& q) const;
    QString Statement() const;
    // Whether the statement changes data (judged by the engine before it runs).
    bool WritesData();
    void RefreshViews();
    // Reads the columns' origin; sets the key and the editable fields.
    void Describe(QList<TFieldDef>& defs);
    QVector<QVariant>* HeldRow(int row);
    void ForgetRows();
    // Runs the statement from its first row on the cursor.
    bool Restart();
    // Makes the block holding row present; false when the row lies past
    // the end or the read failed (the error is set then).
    bool LoadBlock(int block);
    bool ReadFromCursor(int block);
    bool ReadWithOffset(int block);
    void Keep(int block, Block rows);
    void Touch(int block);

    QStringList sql_;
    QMap<QString, QVariant> params_;  // by position, key = index
    QMap<QString, QVariant> named_;
    std::unique_ptr<QSqlQuery> query_;  // the cursor, rows read in order
    int cursorRow_ = 0;                 // the row the cursor gives next
    bool done_ = true;                  // the cursor has passed the last row
    int columns_ = 0;
    QHash<int, Block> blocks_;
    QList<int> recent_;  // blocks, most recently used last
    mutable int count_ = -1;
    int offsetReads_ = -1;
    bool readFailed_ = false;  // the last block read met an engine error  // whether LIMIT/OFFSET reads work: -1 not tried, 0 no, 1 yes
    int rowsAffected_ = 0;
    bool requestLive_ = false;
    bool live_ = false;
    QString liveTable_;
    QStringList liveColumns_;  // each field's column in the table, empty for none
    QVector<int> keyFields_;   // the fields holding the table's primary key
};
