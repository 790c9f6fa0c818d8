// The drive map: its file, the recorded drives of the catalogue, and the
// window that edits it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "FDiskMapping.h"
#include "LangVer.h"
#include "ScriptedPrompts.h"
#include "StringGrid.h"
#include "TestSupport.h"

namespace {

// Pending events first (an editor's queued commit), then the deferred deletes.
void freeDeferred() {
    // Processing events first lets a queued editor commit reach the grid before objects marked for
    // deletion are destroyed.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The catalogue's recorded drives, as its layer would read them.
class RecordedDrives {
public:
    // Installs a reader that always succeeds with the given drives. The destructor removes it, so
    // later code sees no reader again.
    explicit RecordedDrives(const QStringList& drives) {
        SetRecordedDrivesReader([drives](QStringList* out, QString*) {
            *out = drives;
            return true;
        });
    }
    ~RecordedDrives() { SetRecordedDrivesReader(nullptr); }
};

// Joins the two columns of every grid row with ';', skipping header row 0.
QStringList gridRows(const TStringGrid& g) {
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r) out << g.Cells(0, r) + ';' + g.Cells(1, r);
    return out;
}

}  // namespace

// Rows are saved as "original;mapped" with CRLF, empty rows included. After loading, the original
// letter matches in either case. An original with an empty mapping and an unknown letter both map
// to '?'. Unmapping an unknown letter returns the path unchanged.
TEST(DriveMap, MapFileRoundTrip) {
    TestDir dir;
    TDriveMap map;
    map.Rows = {{"E", "G"}, {"F", ""}, {"", ""}};
    ASSERT_TRUE(map.SaveMapFile(dir.winFile("Lumivardex.map")));
    EXPECT_EQ(dir.read("Lumivardex.map"), QByteArray("E;G\r\nF;\r\n;\r\n"));

    TDriveMap loaded;
    loaded.LoadMapFile(dir.winFile("Lumivardex.map"));
    EXPECT_EQ(loaded.MapFileLines(), map.MapFileLines());
    EXPECT_EQ(loaded.MapDrive("e:\\a"), "G:\\a");
    EXPECT_EQ(loaded.MapDrive("F:\\a"), "?:\\a");  // a recorded drive without a current one
    EXPECT_EQ(loaded.MapDrive("H:\\a"), "?:\\a");
    EXPECT_EQ(loaded.UnmapDrive("G:\\a"), "E:\\a");
    EXPECT_EQ(loaded.UnmapDrive("H:\\a"), "H:\\a");
}

// Each line splits at its first semicolon only, and a bare LF also ends a line. A line without a
// semicolon becomes an empty pair. In the mapped field "G;H" only G is used. Loading a missing
// file empties the rows.
TEST(DriveMap, LoadSplitsAtTheFirstSemicolon) {
    TestDir dir;
    dir.write("m.map", "E;G;H\r\nno pair here\nF;K");
    TDriveMap map;
    map.LoadMapFile(dir.winFile("m.map"));
    EXPECT_EQ(map.MapFileLines(), QStringList({"E;G;H", ";", "F;K"}));
    EXPECT_EQ(map.MapDrive("E:\\x"), "G:\\x");  // only the first character counts
    EXPECT_EQ(map.MapDrive("F:\\x"), "K:\\x");

    map.LoadMapFile(dir.winFile("missing.map"));
    EXPECT_TRUE(map.Rows.isEmpty());
}

// The drives come through the catalogue's reader; without one, or when it
// fails, the map stays as it was and the window shows the reason.
TEST(DriveMap, FillOriginalDrivesTakesTheRecordedLetters) {
    // Without a reader the call fails with "The database is not open." and keeps the rows. With a
    // reader, each recorded drive's first letter becomes a row with an empty mapping, replacing
    // the old rows.
    TDriveMap map;
    map.Rows = {{"Z", "Y"}};
    QString error;
    EXPECT_FALSE(map.FillOriginalDrives(&error));
    EXPECT_EQ(error, "The database is not open.");
    EXPECT_EQ(map.MapFileLines(), QStringList({"Z;Y"}));
    {
        const RecordedDrives drives({"D:", "E:", "F:\\x"});
        ASSERT_TRUE(map.FillOriginalDrives());
        EXPECT_EQ(map.MapFileLines(), QStringList({"D;", "E;", "F;"}));
    }
    // A failing reader passes out its reason. The window shows it in one message box and leaves
    // the global DriveMap unchanged.
    SetRecordedDrivesReader([](QStringList*, QString* why) {
        *why = "no such table: t02_disk";
        return false;
    });
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    TFormDiskMapping form;
    DriveMap.Rows = {{"Z", "Y"}};
    form.FillOriginalDrives();
    SetRecordedDrivesReader(nullptr);
    ASSERT_EQ(sp.Records().size(), 1);
    EXPECT_TRUE(sp.Records()[0].text.contains("t02_disk")) << sp.Records()[0].text.toStdString();
    EXPECT_EQ(DriveMap.MapFileLines(), QStringList({"Z;Y"}));
}

// Creating the window switches mapping off and registers the window as FormDiskMapping. In the
// modal run a typed "g" is stored as "G" and Add appends an empty row. Checking Use and then OK
// switches mapping on.
TEST(DiskMappingWindow, EditsTheMapAndSwitchesIt) {
    TestDir dir;
    const RecordedDrives drives({"E:", "F:"});
    DiskMappingUsed = true;
    auto* form = new TFormDiskMapping;
    EXPECT_FALSE(DiskMappingUsed);  // creating the window switches mapping off
    EXPECT_EQ(FormDiskMapping, form);
    auto* grid = form->findChild<TStringGrid*>("GridDisks");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->Cells(0, 0), "Original");
    EXPECT_EQ(grid->Cells(1, 0), "Mapped as");
    form->FillOriginalDrives();
    EXPECT_EQ(gridRows(*grid), QStringList({"E;", "F;"}));

    QPointer<TFormDiskMapping> alive(form);
    ScriptedPrompts sp;
    sp.Modal([](QDialog* d) {
        auto* g = d->findChild<TStringGrid*>("GridDisks");
        auto* use = d->findChild<QCheckBox*>("CB_Use");
        EXPECT_FALSE(use->isChecked());
        // A typed letter is upper-cased before it reaches the cell.
        const QModelIndex cell = g->model()->index(1, 1);
        g->setCurrentIndex(cell);
        // The editor is opened only if none is already open at the cell.
        if (!g->indexWidget(cell)) g->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(cell));
        EXPECT_TRUE(editor);
        if (editor) {
            QTest::keyClicks(editor, "g");
            QTest::keyClick(editor, Qt::Key_Return);
        }
        d->findChild<QPushButton*>("BtnAdd")->click();
        use->click();
        d->findChild<QPushButton*>("BtnOK")->click();
        return d->result();
    });
    EXPECT_EQ(Prompt::RunModal(form), QDialog::Accepted);
    EXPECT_TRUE(DiskMappingUsed);
    EXPECT_EQ(gridRows(*grid), QStringList({"E;G", "F;", ";"}));
    EXPECT_EQ(form->MapDrive("e:\\a"), "G:\\a");

    // With mapping on the closed window is kept for the lookups.
    freeDeferred();
    ASSERT_TRUE(alive);
    ASSERT_TRUE(form->SaveMapFile(dir.winFile("Lumivardex.map")));
    EXPECT_EQ(dir.read("Lumivardex.map"), QByteArray("E;G\r\nF;\r\n;\r\n"));

    // Switched off, closing frees it.
    sp.Modal([](QDialog* d) {
        d->findChild<QCheckBox*>("CB_Use")->click();
        d->findChild<QPushButton*>("BtnOK")->click();
        return d->result();
    });
    Prompt::RunModal(form);
    EXPECT_FALSE(DiskMappingUsed);
    freeDeferred();
    EXPECT_FALSE(alive);
    EXPECT_EQ(FormDiskMapping, nullptr);
}

// Each show sets the Use box from DiskMappingUsed and translates the texts for the current
// LanguageCode, which is stored in CaptionLanguage. Showing it again under 409 gives the English
// texts.
TEST(DiskMappingWindow, LoadedMapAndLanguage) {
    TestDir dir;
    dir.write("Lumivardex.map", "E;G\r\n");
    TFormDiskMapping form;
    form.LoadMapFile(dir.winFile("Lumivardex.map"));
    DiskMappingUsed = true;  // as the start-up does after loading
    EXPECT_EQ(form.MapDrive("E:\\a"), "G:\\a");

    auto* use = form.findChild<QCheckBox*>("CB_Use");
    auto* add = form.findChild<QPushButton*>("BtnAdd");
    LanguageCode = 405;
    form.show();
    EXPECT_TRUE(use->isChecked());
    EXPECT_EQ(use->text(), LangMessage(1770, lfUpperFirst));
    EXPECT_EQ(add->toolTip(), LangMessage(75, lfUpperFirst));
    EXPECT_EQ(form.CaptionLanguage, 405);
    form.hide();
    LanguageCode = 409;
    form.show();
    EXPECT_EQ(use->text(), "Use disk mapping");
    EXPECT_EQ(add->toolTip(), "Add line for a drive");
    form.hide();
    // Clears the global flag so that later tests start with mapping off.
    DiskMappingUsed = false;
}
