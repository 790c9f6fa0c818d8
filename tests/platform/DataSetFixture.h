// A small catalogue-like database in a temporary directory: sets, their
// documents and the documents' keywords, for the data-set tests.
#pragma once
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "SqlDataSet.h"
#include "TestSupport.h"

// Opens a database in its own temporary directory on construction and fills three linked tables,
// giving each test a fresh copy.
class SmallCatalogue {
public:
    SmallCatalogue() {
        db.setObjectName(QStringLiteral("TestDb"));
        db.SetDatabaseName(QStringLiteral("test_db"));
        db.SetPath(dir.winPath());
        db.Open();
        Exec("CREATE TABLE sets (Id_01 INTEGER PRIMARY KEY AUTOINCREMENT, SetName_01 VARCHAR(40) DEFAULT '', "
             "Year_01 INTEGER, Comment_01 TEXT)");
        Exec("CREATE TABLE files (Id_01 INTEGER NOT NULL, Id_03 INTEGER PRIMARY KEY AUTOINCREMENT, "
             "Name_03 VARCHAR(40) DEFAULT '', Title_03 TEXT, IsEditor_03 BOOLEAN, Date_03 DATE, "
             "UNIQUE (Id_01, Id_03), UNIQUE (Name_03, Id_03))");
        Exec("CREATE TABLE kw (Id_03 INTEGER NOT NULL, Keyword_04 VARCHAR(40) NOT NULL, "
             "PRIMARY KEY (Id_03, Keyword_04))");
        // 'Empty' gets Id_01 3 and is given no files.
        Exec("INSERT INTO sets (SetName_01, Year_01) VALUES ('Alpha', 2001), ('Beta', 2002), ('Empty', 2003)");
        // Rows go in out of name order, so a2 gets Id_03 1, a1 gets 2 and b1 gets 3.
        Exec("INSERT INTO files (Id_01, Name_03, Title_03) VALUES (1, 'a2', 'Second'), (1, 'a1', 'First'), "
             "(2, 'b1', 'Other')");
        // Document 1 (a2) has keywords y and x, given in reverse order, document 3 (b1) has z, and
        // a1 has none.
        Exec("INSERT INTO kw VALUES (1, 'y'), (1, 'x'), (3, 'z')");
    }

    void Exec(const char* sql) {
        QSqlQuery q(db.Connection());
        // A failed statement is reported as a non-fatal failure, and the test goes on.
        if (!q.exec(QString::fromUtf8(sql))) ADD_FAILURE() << sql << ": " << q.lastError().text().toStdString();
    }
    QVariant Scalar(const QString& sql) {
        QSqlQuery q(db.Connection());
        q.exec(sql);
        // Gives the first column of the first row, or an invalid QVariant if no row came back.
        const QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    }

    // dir is declared before db, so it is built first and destroyed after the database that lives
    // in it.
    TestDir dir;
    TDatabase db;
};
