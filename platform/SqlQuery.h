// The result of a statement on a directory's database, read through Qt SQL
// in blocks as the cursor advances.
#pragma once
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <memory>

#include "SqlDataSetBase.h"

// The result of a statement, read-only, with positional or named parameters.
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

    QStringList sql_;
    QMap<QString, QVariant> params_;  // by position, key = index
    QMap<QString, QVariant> named_;
    std::unique_ptr<QSqlQuery> query_;
    QVector<QVector<QVariant>> rows_;
    bool done_ = true;
    mutable int count_ = -1;
    int rowsAffected_ = 0;
};
