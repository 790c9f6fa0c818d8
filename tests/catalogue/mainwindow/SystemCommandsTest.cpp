// The System menu's Parameters, Disk mapping and About commands and the
// Exit command, on a main window whose start-up has completed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

#include "FDiskMapping.h"
#include "FParam.h"
#include "SqlDataSet.h"
#include "StartupFixture.h"
#include "StringGrid.h"
#include "TextFile.h"
#include "UAddress.h"

namespace {

// Started builds a main window whose start-up has finished: Prepared() readies the machine and
// returns the tables directory, later compared with the Tables entry and with TablesDir, and the
// OK click answers the dialog shown during StartUp.
struct Started {
    StartupMachine m;
    QString tables;
    std::unique_ptr<TFormMain> form;
    Started() {
        tables = m.Prepared();
        // The script must be queued before StartUp runs, and sp goes out of scope when the
        // constructor returns, so each test queues its own answers afterwards.
        ScriptedPrompts sp;
        sp.ModalClick(QStringLiteral("BtnOK"));
        form = m.NewWindow();
        EXPECT_TRUE(form->StartUp());
    }
    // Each of the seven tables that is active adds its objectName; tests expect a count of 7 and
    // print the names when one is missing.
    QStringList OpenTables() const {
        QStringList names;
        for (TSqlTable* t : {form->TableSet, form->TableFile, form->TableDisk, form->TableKeywords,
                             form->TablePhrases, form->TableAuthors, form->TableWords})
            if (t->Active()) names << t->objectName();
        return names;
    }
};

// A catalogue in dir holding one set of that name.
void CatalogueWithSet(const StartupMachine& m, const QString& dir, const QString& set) {
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("other"));
    db.SetPath(dir);
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed open skips the schema
    // and the insert but the calling test goes on.
    ASSERT_TRUE(db.Open());
    // CreateMissing builds the program's schema from tables.sql in dir, so that t01_set exists
    // before the insert.
    TCreateTables ct(&db, m.program.winPath() + QStringLiteral("tables.sql"), nullptr);
    ct.CreateMissing(dir);
    db.ExecSQL(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES (?)"), {set});
    db.Close();
}

// Opens the catalogue in dir on its own connection named "probe" and returns every set name joined
// with commas; with no rows group_concat yields NULL, which becomes an empty string.
QString SetNames(const QString& dir) {
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("probe"));
    db.SetPath(dir);
    EXPECT_TRUE(db.Open());
    const QVariant v = Scalar(db, QStringLiteral("SELECT group_concat(SetName_01, ',') FROM t01_set"));
    db.Close();
    return v.toString();
}

// The Parameters dialog with edits typed in; closed with its close box.
ScriptedPrompts::ModalScript TypeParameters(const QString& temp, const QString& tables, QStringList* shown) {
    // The edit texts are recorded in the order data path, temp dir, new CD path, tables, before
    // any change. A null temp or tables leaves that edit as it was. reject() closes the dialog as
    // the close box would, so the result is Rejected.
    return [=](QDialog* d) {
        for (const char* name : {"EditDataPath", "EditTempDir", "EditNewCDPath", "EditTables"})
            *shown << d->findChild<QLineEdit*>(QLatin1String(name))->text();
        if (!temp.isNull()) d->findChild<QLineEdit*>(QStringLiteral("EditTempDir"))->setText(temp);
        if (!tables.isNull()) d->findChild<QLineEdit*>(QStringLiteral("EditTables"))->setText(tables);
        d->reject();
        return d->result();
    };
}

}  // namespace

TEST(Parameters, ChangedDirectoriesApplyEvenWhenTheDialogIsClosedWithoutOK) {
    Started s;
    TestDir other, temp;
    CatalogueWithSet(s.m, other.winPath(), QStringLiteral("other set"));
    // A set being edited when the catalogue changes.
    ASSERT_TRUE(s.form->TableSet->Append());
    s.form->TableSet->FieldByName(QStringLiteral("SetName_01"))->SetAsString(QStringLiteral("typed"));
    const QString newCD = NewCDPath;

    QStringList shown;
    ScriptedPrompts sp;
    // chopped(1) drops the trailing separator, so the edits get bare directories and the window
    // must add the separator back itself.
    sp.Modal(TypeParameters(temp.winPath().chopped(1), other.winPath().chopped(1), &shown));
    s.form->I_ParamClick();

    // The dialog shows the values that were in force before it opened.
    EXPECT_EQ(shown, QStringList({BaseDir, WorkDir, newCD, s.tables}));
    EXPECT_EQ(TempDir, temp.winPath());
    EXPECT_EQ(s.form->IniValue(QStringLiteral("TempDir")), temp.winPath());
    EXPECT_EQ(NewCDPath, newCD);
    // The CD path was not typed, so it stays as it was and gets no ini entry.
    EXPECT_TRUE(s.form->IniValue(QStringLiteral("NewCDPath")).isEmpty());
    // The ini keeps Tables exactly as typed, without the separator, while TablesDir gets it.
    EXPECT_EQ(s.form->IniValue(QStringLiteral("Tables")), other.winPath().chopped(1));
    EXPECT_EQ(TablesDir, other.winPath());
    EXPECT_EQ(s.form->DatabaseWords->Path(), other.winPath());
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("Lumivardex [") + other.winPath() + u']');
    EXPECT_EQ(s.OpenTables().size(), 7) << s.OpenTables().join(u' ').toStdString();
    // The current set is now the other catalogue's only row.
    EXPECT_EQ(s.form->TableSet->FieldByName(QStringLiteral("SetName_01"))->AsString(), QStringLiteral("other set"));
    // The edited set went into the catalogue it was typed in.
    s.form->DatabaseWords->Close();
    // The old catalogue holds the typed set and nothing else.
    EXPECT_EQ(SetNames(s.tables), QStringLiteral("typed"));
}

// Directories typed the Linux way are kept as their addresses: files are
// then made in them, not in names ending in "\\".
TEST(Parameters, LinuxPathsTypedAreKeptAsAddresses) {
    Started s;
    TestDir other, temp;
    CatalogueWithSet(s.m, other.winPath(), QStringLiteral("other set"));
    QStringList shown;
    ScriptedPrompts sp;
    // Both directories are given with forward slashes, the tables one with a trailing '/'; each
    // must be stored in its winPath form.
    sp.Modal(TypeParameters(temp.path(), other.path() + u'/', &shown));
    s.form->I_ParamClick();
    EXPECT_EQ(TempDir, temp.winPath());
    EXPECT_EQ(s.form->IniValue(QStringLiteral("TempDir")), temp.winPath());
    EXPECT_EQ(s.form->IniValue(QStringLiteral("Tables")), other.winPath());
    EXPECT_EQ(TablesDir, other.winPath());
    EXPECT_EQ(s.form->TableSet->FieldByName(QStringLiteral("SetName_01"))->AsString(), QStringLiteral("other set"));
    // The only queued script, the dialog, was used up.
    EXPECT_EQ(sp.Pending(), 0);
}

TEST(Parameters, UnchangedOrUnusableEntriesLeaveTheCatalogueInUse) {
    Started s;
    const QStringList settings = s.form->IniList;
    const QString temp = TempDir;
    QStringList shown;
    {
        ScriptedPrompts sp;
        sp.ModalClick(QStringLiteral("BtnOK"));
        s.form->I_ParamClick();
    }
    EXPECT_EQ(s.form->IniList, settings);
    EXPECT_EQ(TempDir, temp);

    // A directory that does not exist, and one that holds no catalogue.
    TestDir gone, empty;
    // Each case pairs a tables directory that cannot be used with a text its error message must
    // contain.
    const struct {
        QString dir;
        QString error;
    } cases[] = {
        {gone.winPath() + QStringLiteral("none"), QStringLiteral("does not exist")},
        {empty.winPath(), QStringLiteral("no such table")},
    };
    for (const auto& k : cases) {
        ScriptedPrompts sp;
        // The dialog and then one error message, answered with OK.
        sp.Modal(TypeParameters(QString(), k.dir, &shown)).Message(Prompt::IdOK);
        s.form->I_ParamClick();
        // Two records: the dialog and that error message.
        ASSERT_EQ(sp.Records().size(), 2) << k.dir.toStdString();
        EXPECT_TRUE(sp.Records()[1].text.contains(k.error)) << sp.Records()[1].text.toStdString();
        // After the failure the ini entry, TablesDir and the database path all still point at the
        // start-up catalogue, and all seven tables stay open.
        EXPECT_EQ(s.form->IniValue(QStringLiteral("Tables")), s.tables);
        EXPECT_EQ(TablesDir, s.tables);
        EXPECT_EQ(s.form->DatabaseWords->Path(), s.tables);
        EXPECT_EQ(s.OpenTables().size(), 7) << k.dir.toStdString();
    }
    // No empty catalogue was left behind in the directory tried.
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
}

TEST(DiskMapping, TheCommandSavesTheMapAndTheSwitch) {
    Started s;
    // Drive "E:" gives the mapping grid a row whose column 0, row 1 shows "E"; column 1 of that
    // row is where the mapped drive is typed.
    ASSERT_TRUE(s.form->DatabaseWords->ExecSQL(QStringLiteral("INSERT INTO t02_disk (Driver_02, Label_02) VALUES ('E:', 'SCANS')")));
    const QString mapFile = WorkDir + QStringLiteral("Lumivardex.map");
    ScriptedPrompts sp;
    sp.Modal([](QDialog* d) {
        auto* grid = d->findChild<TStringGrid*>(QStringLiteral("GridDisks"));
        EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("E"));
        grid->SetCells(1, 1, QStringLiteral("G"));
        // CB_Use starts unticked, so this click switches mapping on.
        d->findChild<QCheckBox*>(QStringLiteral("CB_Use"))->click();
        d->findChild<QAbstractButton*>(QStringLiteral("BtnOK"))->click();
        return d->result();
    });
    s.form->I_DiskmappingClick();
    EXPECT_TRUE(DiskMappingUsed);
    // The map file gets one line per drive, as source and target joined by ';'.
    EXPECT_EQ(TextFile::readLines(mapFile), QStringList{QStringLiteral("E;G")});
    EXPECT_EQ(s.form->IniValue(QStringLiteral("DisksMapped")), QStringLiteral("T"));
    // With mapping on, an address on E is expanded onto G.
    EXPECT_EQ(ExpandAddress(QStringLiteral("E:\\doc\\")), QStringLiteral("G:\\doc\\"));

    // Opened again while in use it shows the map it has, and switching
    // off keeps the file.
    sp.Modal([](QDialog* d) {
        EXPECT_EQ(d->findChild<TStringGrid*>(QStringLiteral("GridDisks"))->Cells(1, 1), QStringLiteral("G"));
        // The same click now unticks CB_Use.
        d->findChild<QCheckBox*>(QStringLiteral("CB_Use"))->click();
        d->findChild<QAbstractButton*>(QStringLiteral("BtnOK"))->click();
        return d->result();
    });
    s.form->I_DiskmappingClick();
    EXPECT_FALSE(DiskMappingUsed);
    EXPECT_EQ(s.form->IniValue(QStringLiteral("DisksMapped")), QStringLiteral("F"));
    EXPECT_TRUE(PathUnit::fileExists(mapFile));
    // Runs the deletions queued with deleteLater before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SystemCommands, AboutShowsTheInformationWindowAndExitClosesTheKeywordSearchFirst) {
    Started s;
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    // The About item shows a modal whose text, as recorded, is FormInfo; the queued OK closes it.
    s.form->I_Info->trigger();
    EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("FormInfo")});

    QStringList order;
    // The hooks replace the real keyword-search close and reference release, so exit records their
    // order. The keyword search is marked active so that exit has it to close.
    KWSearchActive = true;
    MainHooks::CloseKWSearch = [&] {
        order << QStringLiteral("keyword search closed");
        KWSearchActive = false;
    };
    MainHooks::FreeReference = [&] {
        order << QStringLiteral("reference");
        return -1;
    };
    s.form->I_exit->trigger();
    EXPECT_EQ(order, QStringList({QStringLiteral("keyword search closed"), QStringLiteral("reference")}));
    // Exit writes the images width to the settings.
    EXPECT_FALSE(s.form->IniValue(QStringLiteral("ImagesWidth")).isEmpty());
}
