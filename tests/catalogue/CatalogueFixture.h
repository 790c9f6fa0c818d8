// Helpers of the catalogue tests: the shipped table script, a database in
// a temporary directory, and small SQL probes.
#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "PathUnit.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

inline QByteArray ShippedScript() {
    QFile f(QStringLiteral(LV_DATA_DIR "/tables.sql"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

inline QVariant Scalar(TDatabase& db, const QString& sql) {
    QSqlQuery q(db.Connection());
    q.exec(sql);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

inline void Exec(TDatabase& db, const QString& sql) {
    QSqlQuery q(db.Connection());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    q.finish();
}

// A database named kw_database on a temporary directory.
struct TablesDirDb {
    TablesDirDb() {
        db.SetDatabaseName(QStringLiteral("kw_database"));
        db.SetPath(dir.winPath());
        EXPECT_TRUE(db.Open());
    }
    QString Script(const QByteArray& text) { return PathUnit::fromNative(dir.write(QStringLiteral("script/tables.sql"), text)); }
    TestDir dir;
    TDatabase db;
};
