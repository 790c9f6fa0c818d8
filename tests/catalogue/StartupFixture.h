// A machine for the main program's start-up: a program folder with the
// shipped table script and a file of named statements, a data directory, the
// application data directory and the settings store of this test process,
// and main windows created as the program block creates them.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "AppDirs.h"
#include "CatalogueFixture.h"
#include "CreateTab.h"
#include "DriveMapping.h"
#include "FInfo.h"
#include "FMain.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "MainSettings.h"
#include "ProcessState.h"
#include "Registry.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "VersionInfo.h"
#include "XMLParams.h"

inline QString AppDataDir() { return GetShellFolderPath(CSIDL_LOCAL_APPDATA) + QStringLiteral("Lumivardex\\"); }

inline QByteArray ShippedFile(const char* name) {
    QFile f(QStringLiteral(LV_DATA_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The values that live as long as the program's process, as a new run
// finds them.
inline void NewProcess() { ProcessState::ResetAll(); }

// The program's settings key, as the information window opens it.
inline std::unique_ptr<TSettingsStore> ProgramSettings() {
    auto store = std::make_unique<TSettingsStore>();
    EXPECT_TRUE(store->OpenKey(QStringLiteral("Lumivardex"), ShortVersionOf(VersionInfo::Value(QStringLiteral("FileVersion")))));
    return store;
}

struct StartupMachine {
    TestDir program, data;

    StartupMachine() {
        program.write(QStringLiteral("tables.sql"), ShippedFile("tables.sql"));
        program.write(QStringLiteral("selects.sql"), "[selFileSystems]\r\nSELECT Id_01, Id_02, Id_03 FROM sel\r\n");
    }
    ~StartupMachine() { NewProcess(); }

    // The maker's key knows the common-files directory, and the start-up
    // notice closes itself.
    void KnownMaker() const {
        RegistryKey key;
        ASSERT_TRUE(key.Open(RegistryKey::LocalMachine, QStringLiteral("\\Software\\QRX"), true));
        key.WriteString(QStringLiteral("CommonPath"), program.winPath());
        key.WriteInteger(QStringLiteral("AutoCloseInfoForm"), 10);
    }
    // The application data directory lists the data directory.
    void KnownDataDirectory() const {
        QDir().mkpath(PathUnit::toNative(AppDataDir()));
        QFile f(PathUnit::toNative(AppDataDir() + QStringLiteral("workdirs.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data.winPath().toUtf8() + ";test\r\n");
    }
    // A catalogue with every table of the script in the data directory's
    // "Tables\".
    QString WithCatalogue() const {
        data.mkdir(QStringLiteral("Tables"));
        const QString dir = data.winPath() + QStringLiteral("Tables\\");
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("prepare"));
        db.SetPath(dir);
        EXPECT_TRUE(db.Open());
        TCreateTables ct(&db, program.winPath() + QStringLiteral("tables.sql"), nullptr);
        EXPECT_EQ(ct.CreateAll(dir), 14);
        db.Close();
        return dir;
    }
    // Runs statements on the catalogue that Prepared made, as an earlier
    // run would have left it.
    void OnCatalogue(const QStringList& statements) const {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("earlier run"));
        db.SetPath(data.winPath() + QStringLiteral("Tables\\"));
        ASSERT_TRUE(db.Open());
        for (const QString& sql : statements) EXPECT_TRUE(db.ExecSQL(sql)) << sql.toStdString();
        db.Close();
    }
    // A machine that has run the program before.
    QString Prepared() const {
        KnownMaker();
        KnownDataDirectory();
        return WithCatalogue();
    }
    void WriteSettings(const QByteArray& text) const { data.write(QStringLiteral("Lumivardex.ini"), text); }
    QByteArray Settings() const { return data.read(QStringLiteral("Lumivardex.ini")); }

    // A new run of the program: its main window as the program block
    // creates it.
    std::unique_ptr<TFormMain> NewWindow() const {
        NewProcess();
        auto form = std::make_unique<TFormMain>();
        form->ProgramFolder = program.winPath();
        form->FormCreate();
        return form;
    }
    // The end of a run: the window closes with its close box and goes.
    static void CloseBox(std::unique_ptr<TFormMain>& form) {
        form->close();
        form->FormDestroy();
        form.reset();
    }
};
