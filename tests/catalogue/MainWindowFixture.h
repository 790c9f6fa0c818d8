// The main window on a catalogue in a temporary data directory: the
// shipped table script creates the tables, the window opens them, and
// small helpers add rows and read them back with SQL.
#pragma once
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "CatalogueDB.h"
#include "CatalogueFixture.h"
#include "CreateTab.h"
#include "DBControls.h"
#include "DBdelimEdit.h"
#include "FMain.h"
#include "MainHooks.h"
#include "PathUnit.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SqlDataSet.h"
#include "UAddress.h"


struct MainCatalogue {
    MainCatalogue() {
        program.write(QStringLiteral("tables.sql"), ShippedScript());
        BaseDir = data.winPath();
        TablesDir = data.winPath() + QStringLiteral("Tables\\");
        data.mkdir(QStringLiteral("Tables"));
        form.ProgramFolder = program.winPath();
        form.DatabaseWords->SetPath(TablesDir);
        EXPECT_TRUE(form.DatabaseWords->Open());
        TCreateTables ct(form.DatabaseWords, form.ProgramFolder + QStringLiteral("tables.sql"), &form);
        EXPECT_TRUE(ct.CreateMissing(TablesDir));
        EXPECT_TRUE(form.OpenCatalogueTables());
        form.DBEditFileName_->SetCanvas(&form);
        // The catalogue is open already: showing the window starts nothing.
        form.Startup = TFormMain::StartupState::Completed;
    }
    ~MainCatalogue() {
        MainHooks::ShowPages = nullptr;
        MainHooks::EditTextFile = nullptr;
        MainHooks::FindFileSystems = nullptr;
        KWSearchActive = false;
        BaseDir.clear();
        TablesDir.clear();
    }

    // Rows written by SQL are shown after the tables are opened again.
    void Reload() {
        EXPECT_TRUE(form.PostAndCloseTables());
        EXPECT_TRUE(form.OpenCatalogueTables());
    }
    int Insert(const QString& sql) {
        QSqlQuery q(form.DatabaseWords->Connection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
        return q.lastInsertId().toInt();
    }
    QVariant Value(const QString& sql) { return Scalar(*form.DatabaseWords, sql); }
    QStringList Column(const QString& sql) {
        QSqlQuery q(form.DatabaseWords->Connection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    QString FileText(const char* field) { return form.TableFile->FieldByName(QLatin1String(field))->AsString(); }
    int FileInt(const char* field) { return form.TableFile->FieldByName(QLatin1String(field))->AsInteger(); }

    // Answers nothing: a prompt that a test did not script fails it
    // instead of waiting for a user.
    ScriptedPrompts guard;
    TestDir data, program;
    TFormMain form;
};
