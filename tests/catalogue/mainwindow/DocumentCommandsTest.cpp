// Documents as a whole on real files and a real catalogue: copy and move to
// a new disk edition (all boxes, the destination's questions, an existing
// target, a refused record, another file system, Cancel part-way), change
// of set for one or all selected documents, delete, and the import from a
// list of files. A move killed at any point, or failing at any file
// operation, leaves the record and the files agreeing, and the command run
// again finishes it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "CatalogueFields.h"
#include "DocCatalogue.h"
#include "FCopyMove.h"
#include "FileMove.h"
#include "FSKey.h"
#include "FilePoints.h"
#include "MainWindowFixture.h"
#include "StringGrid.h"
#include "Wdir.h"

TEST(CopyMove, AllBoxesMoveToANewDiskEditionAndTheRecordFollows) {
    DocCatalogue c;
    c.CopyMove(QStringLiteral("@NewCDPath"), AllBoxes);
    c.guard.Message(Prompt::IdYes).Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_EQ(c.guard.Texts().mid(1), (QStringList{"Destination directory does not exist - create it?",
                                                   "5 bitmaps were moved", "3 files were moved"}));
    EXPECT_EQ(c.In(QStringLiteral("scan")), QStringList{});
    EXPECT_EQ(c.In(QStringLiteral("cd")), Everything);
    EXPECT_EQ(c.disk.read(QStringLiteral("cd/p3.jpg")), QByteArray(300, 'j'));
    EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\cd\\"));
    // In the order the file list shows them.
    EXPECT_EQ(c.Stored("FullName_03"), QStringLiteral("Q:\\cd\\notes.rtf\r\nQ:\\cd\\doc.pdf"));
    EXPECT_FALSE(c.form.TableFile->IsEditing());
    EXPECT_EQ(c.form.ListFiles->item(0)->text(), QStringLiteral("Q:\\cd\\doc.pdf"));
    EXPECT_EQ(c.guard.Pending(), 0);
}

// A listed page text moves with the page texts, and its entry follows it
// to its new place however it was written (in full, relative to the
// document's directory, in another case): the list names a file that is
// there.
TEST(CopyMove, AListedPageTextFollowsItsMove) {
    for (const char* listed : {"Q:\\scan\\p1.txt", ".\\p1.txt", "q:\\SCAN\\P1.TXT"}) {
        SCOPED_TRACE(listed);
        DocCatalogue c;
        c.Insert(QStringLiteral("UPDATE t03_files SET FullName_03 = '%1' WHERE Id_03 = 1").arg(QLatin1String(listed)));
        c.Reload();
        c.CopyMove(QStringLiteral("@NewCDPath"), AllBoxes);
        c.guard.Message(Prompt::IdYes).Message(Prompt::IdOK).Message(Prompt::IdOK);
        c.Run("I_Copymove");
        EXPECT_EQ(c.Boxes(2), (QStringList{"Information|5 bitmaps were moved", "Information|1 file was moved"}));
        EXPECT_EQ(c.Stored("FullName_03"), QStringLiteral("Q:\\cd\\p1.txt"));
        EXPECT_EQ(c.disk.read(QStringLiteral("cd/p1.txt")), "text");
        EXPECT_FALSE(QFile::exists(c.disk.file(QStringLiteral("scan/p1.txt"))));
        EXPECT_EQ(c.guard.Pending(), 0);
    }
}

// A move reads the directories it works in once, however many pages it
// moves: the look-ups of names not there yet (each target before it is
// made, each original once removed) are answered from that one listing.
// Within one file system, and across two (where /dev/shm is another).
TEST(CopyMove, AMoveReadsEachDirectoryOnce) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/lv-reads-XXXXXX"));
    TestDir links;
    const bool acrossToo = shm.isValid() && OnOtherFileSystems(links.path(), shm.path()) &&
                           QFile::link(shm.path(), links.file(QStringLiteral("shm")));
    for (const bool across : {false, true}) {
        if (across && !acrossToo) continue;
        SCOPED_TRACE(across ? "across file systems" : "within one file system");
        QList<int> reads;
        for (const int pages : {5, 45}) {
            SCOPED_TRACE(pages);
            DocCatalogue c;
            for (int i = 6; i <= pages; ++i) c.disk.write(QStringLiteral("scan/p%1.jpg").arg(i), QByteArray(10 * i, 'j'));
            QString cd = c.disk.mkdir(QStringLiteral("cd"));
            if (across) {
                cd = shm.path() + QStringLiteral("/cd") + QString::number(pages);
                QDir().mkpath(cd);
                PathUnit::setDrive(u'R', links.file(QStringLiteral("shm")));
            }
            const QString scan = c.disk.file(QStringLiteral("scan"));
            const QString through = across ? links.file(QStringLiteral("shm/cd")) + QString::number(pages) : cd;
            const int before = PathUnit::directoryReads(), scanBefore = PathUnit::directoryReads(scan),
                      cdBefore = PathUnit::directoryReads(through);
            c.CopyMove(across ? QStringLiteral("R:\\cd%1\\").arg(pages) : QStringLiteral("@NewCDPath"), AllBoxes);
            c.guard.Message(Prompt::IdOK).Message(Prompt::IdOK);
            c.Run("I_Copymove");
            EXPECT_EQ(c.Boxes(1), (QStringList{QStringLiteral("Information|%1 bitmaps were moved").arg(pages),
                                               "Information|3 files were moved"}));
            EXPECT_EQ(c.In(QStringLiteral("scan")), QStringList{});
            EXPECT_EQ(QDir(cd).entryList(QDir::Files).size(), pages + 4);
            EXPECT_EQ(PathUnit::directoryReads(scan) - scanBefore, 1);
            EXPECT_EQ(PathUnit::directoryReads(through) - cdBefore, 1);
            reads << PathUnit::directoryReads() - before;
            EXPECT_EQ(c.guard.Pending(), 0);
        }
        EXPECT_EQ(reads.first(), reads.last());
    }
}

TEST(CopyMove, CountsAndTheDestinationsQuestions) {
    struct Case {
        const char* name;
        std::function<void(DocCatalogue&)> fixture;
        QString destination;
        std::initializer_list<const char*> boxes;
        QList<int> answers;  // to the message boxes after the dialog
        QStringList texts;
    };
    const Case cases[] = {
        {"five copied", [](DocCatalogue&) {}, "@WorkDir", {"CB_Bitmaps"}, {Prompt::IdYes, Prompt::IdOK},
         {"Destination directory does not exist - create it?", "5 bitmaps were copied"}},
        {"one copied", [](DocCatalogue& c) { for (int i = 2; i <= 5; ++i) QFile::remove(c.disk.file(QStringLiteral("scan/p%1.jpg").arg(i))); },
         "Q:\\work", {"CB_Bitmaps"}, {Prompt::IdYes, Prompt::IdOK},
         {"Destination directory does not exist - create it?", "1 bitmap was copied"}},
        {"a file copied", [](DocCatalogue& c) { QFile::remove(c.disk.file(QStringLiteral("scan/p1.txt"))); QFile::remove(c.disk.file(QStringLiteral("scan/notes.rtf"))); },
         "@WorkDir", {"CB_Text"}, {Prompt::IdYes, Prompt::IdOK},
         {"Destination directory does not exist - create it?", "1 file was copied"}},
        {"no to create", [](DocCatalogue&) {}, "@WorkDir", {"CB_Bitmaps"}, {Prompt::IdNo},
         {"Destination directory does not exist - create it?"}},
        {"missing parent", [](DocCatalogue&) {}, "Q:\\no\\such\\", {"CB_Bitmaps"}, {Prompt::IdYes, Prompt::IdOK},
         {"Destination directory does not exist - create it?", "Destination directory was not created."}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DocCatalogue c;
        k.fixture(c);
        c.CopyMove(k.destination, k.boxes);
        for (int a : k.answers) c.guard.Message(a);
        c.Run("I_Copymove");
        EXPECT_EQ(c.guard.Texts().mid(1), k.texts);
        EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\scan\\"));
        EXPECT_EQ(c.guard.Pending(), 0);
    }
    // No destination: said, and the dialog again.
    DocCatalogue c;
    c.CopyMove(QString(), {"CB_Bitmaps"});
    c.guard.Message(Prompt::IdOK).ModalClick(QStringLiteral("BtnCancel"));
    c.Run("I_Copymove");
    EXPECT_EQ(c.guard.Texts().at(1), QStringLiteral("You must select a destination directory."));
    EXPECT_EQ(c.guard.Pending(), 0);
}

// The destination typed the Linux way, into a folder that exists: the pages
// go into it, and the record names it by its address.
TEST(CopyMove, ALinuxPathTypedAsDestination) {
    DocCatalogue c;
    c.disk.mkdir(QStringLiteral("copy2"));
    c.CopyMove(c.disk.file(QStringLiteral("copy2")) + u'/', {"CB_FileSystem", "CB_Bitmaps"});
    c.guard.Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_EQ(c.guard.Texts().mid(1), QStringList{"5 bitmaps were copied"});
    EXPECT_EQ(c.In(QStringLiteral("copy2")),
              (QStringList{"p1.jpg", "p1.scr", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"}));
    EXPECT_EQ(QDir(c.disk.file(QStringLiteral("copy2"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\copy2\\"));
    EXPECT_EQ(c.guard.Pending(), 0);
}

// Pages unpacked from a Windows archive may hold "\" in their names, or
// start with a drive: they stay where they are and are counted, and the
// file "x/p6.jpg" that such a name would lead to is not taken in their
// place. Pages and listed files named with a colon elsewhere, as cameras
// and clocks name them, go as any other.
TEST(CopyMove, NamesHoldingABackslashStayAndAreNamed) {
    DocCatalogue c;
    c.disk.write(QStringLiteral("scan/x\\p6.jpg"), "six");
    c.disk.write(QStringLiteral("scan/x/p6.jpg"), "other");
    c.disk.write(QStringLiteral("scan/C:p7.jpg"), "seven");
    c.disk.write(QStringLiteral("scan/10:30.jpg"), "half past ten");
    c.disk.write(QStringLiteral("scan/minutes 10:30.rtf"), "minutes");
    c.Insert(QStringLiteral("UPDATE t03_files SET FullName_03 = 'Q:\\scan\\minutes 10:30.rtf' WHERE Id_03 = 1"));
    c.Reload();
    c.CopyMove(QStringLiteral("@NewCDPath"), {"CB_Bitmaps", "CB_BitmapsMove", "CB_Text", "CB_TextMove"});
    c.guard.Message(Prompt::IdYes).Message(Prompt::IdOK).Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_EQ(c.Boxes(2), (QStringList{"Information|6 bitmaps were moved", "Information|2 files were moved",
                                       "Warning|Not taken:\nQ:\\scan\\*.JPG: 2 files were left where they are: their "
                                       "names hold \"\\\" or begin with a drive (\"C:\"), so their addresses would "
                                       "lead to other files or folders"}));
    EXPECT_EQ(c.disk.read(QStringLiteral("scan/x\\p6.jpg")), "six");
    EXPECT_EQ(c.disk.read(QStringLiteral("scan/x/p6.jpg")), "other");
    EXPECT_EQ(c.disk.read(QStringLiteral("scan/C:p7.jpg")), "seven");
    EXPECT_EQ(c.disk.read(QStringLiteral("cd/10:30.jpg")), "half past ten");
    EXPECT_EQ(c.disk.read(QStringLiteral("cd/minutes 10:30.rtf")), "minutes");
    EXPECT_EQ(c.Stored("FullName_03"), QStringLiteral("Q:\\cd\\minutes 10:30.rtf"));
    EXPECT_FALSE(c.In(QStringLiteral("cd")).contains(QStringLiteral("p6.jpg")));
    EXPECT_EQ(c.guard.Pending(), 0);
}

// A destination typed the Linux way leads to the folder typed, with or
// without its "/": also when "Z:" stands for another directory that holds
// the same path, where the pages must not go. A folder whose name holds
// "\" ("in\box" beside "in/box") is refused by name, and the dialog comes
// again.
TEST(CopyMove, ATypedDestinationIsTheFolderTyped) {
    TestDir out, elsewhere;
    out.mkdir(QStringLiteral("copy2"));
    elsewhere.mkdir(out.path().mid(1) + QStringLiteral("/copy2"));
    for (const QString& typed : {out.file(QStringLiteral("copy2")), out.file(QStringLiteral("copy2/")),
                                 QStringLiteral("file://localhost") + out.file(QStringLiteral("copy2"))}) {
        SCOPED_TRACE(typed.toStdString());
        DocCatalogue c;
        PathUnit::setDrive(u'Z', elsewhere.path());
        c.CopyMove(typed, {"CB_Bitmaps", "CB_FileSystem"});
        c.guard.Message(Prompt::IdOK);
        c.Run("I_Copymove");
        EXPECT_EQ(c.guard.Texts().mid(1), QStringList{"5 bitmaps were copied"});
        EXPECT_EQ(QDir(out.file(QStringLiteral("copy2"))).entryList(QDir::Files).size(), 6);
        EXPECT_EQ(QDir(elsewhere.file(out.path().mid(1) + QStringLiteral("/copy2"))).entryList(QDir::Files).size(), 0);
        // The record names the folder so that it leads there whatever Z: is.
        EXPECT_EQ(PathUnit::toNative(ExpandAddress(c.Stored("Directory_03"))), out.file(QStringLiteral("copy2/")));
        PathUnit::setDrive(u'Z', QStringLiteral("/"));
        for (const QString& f : QDir(out.file(QStringLiteral("copy2"))).entryList(QDir::Files))
            QFile::remove(out.file(QStringLiteral("copy2/")) + f);
    }

    DocCatalogue c;
    c.disk.mkdir(QStringLiteral("in\\box"));
    c.disk.mkdir(QStringLiteral("in/box"));
    const QString refused = c.disk.file(QStringLiteral("in\\box/"));
    c.CopyMove(refused, {"CB_Bitmaps", "CB_FileSystem"});
    c.guard.Message(Prompt::IdOK).ModalClick(QStringLiteral("BtnCancel"));
    c.Run("I_Copymove");
    EXPECT_EQ(c.guard.Texts().value(1), refused + QStringLiteral(" cannot be used: the name \"in\\box\" holds \"\\\", "
                                                                 "which would lead to another folder or file."));
    EXPECT_EQ(c.In(QStringLiteral("in/box")), QStringList{});
    EXPECT_EQ(c.In(QStringLiteral("in\\box")), QStringList{});
    EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\scan\\"));
    EXPECT_EQ(c.guard.Pending(), 0);
}

// The document's directory typed the Linux way is stored as its address,
// so that its pages are found where the address form is built on; a Linux
// directory stored so before stays as it is while other fields change.
TEST(DocumentDirectory, ALinuxPathTypedIsStoredAsItsAddress) {
    DocCatalogue c;
    c.form.show();
    c.disk.mkdir(QStringLiteral("copy2"));
    c.form.DBEditDir->setFocus();
    c.form.DBEditDir->selectAll();
    QTest::keyClicks(c.form.DBEditDir, c.disk.file(QStringLiteral("copy2")));
    c.form.DBEdit2->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(c.form.TableFile->IsEditing() ? c.form.TableFile->Post() : true);
    EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\copy2\\"));

    c.Insert(QStringLiteral("UPDATE t03_files SET Directory_03 = '/srv/legacy/' WHERE Id_03 = 1"));
    c.Reload();
    c.form.DBEdit2->setFocus();
    QTest::keyClicks(c.form.DBEdit2, QStringLiteral("1999"));
    ASSERT_TRUE(c.form.TableFile->Post());
    EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("/srv/legacy/"));
    EXPECT_EQ(c.Stored("Year_03"), QStringLiteral("1999"));
    EXPECT_EQ(c.guard.Pending(), 0);
}

// A file the destination has already is never replaced. Where it holds
// other bytes, a move, or a copy the directory is to follow, is not done
// at all (the pages stay together where the record names them), and a
// copy alone takes the others; each names the file with its reason, as an
// error. Where it holds the same bytes (a copy made before), it counts as
// taken and the move removes its original.
TEST(CopyMove, AnExistingTargetStopsAMoveAndIsNamedWithItsReason) {
    const QString exists = QStringLiteral("Q:\\scan\\p2.jpg: Cannot create a file when that file already exists");
    const QStringList jpegs{"p1.jpg", "p1.scr", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"};
    struct Case {
        const char* name;
        QByteArray there;  // cd/p2.jpg before the command
        std::initializer_list<const char*> boxes;
        QStringList boxesShown, inScan, inCd;
        QByteArray p2;  // cd/p2.jpg after
        QString dir;    // the record's directory after
    };
    const Case cases[] = {
        {"move onto other bytes", "mine", {"CB_FileSystem", "CB_Bitmaps", "CB_BitmapsMove"},
         {"Error|Copy and move was not done: the files are where they were, and the record is unchanged.\n\nNot taken:\n" + exists},
         Everything, {"p2.jpg"}, "mine", "Q:\\scan\\"},
        {"copy the directory follows onto other bytes", "mine", {"CB_FileSystem", "CB_Bitmaps"},
         {"Error|Copy and move was not done: the files are where they were, and the record is unchanged.\n\nNot taken:\n" + exists},
         Everything, {"p2.jpg"}, "mine", "Q:\\scan\\"},
        {"copy onto other bytes", "mine", {"CB_Bitmaps"},
         {"Information|4 bitmaps were copied", "Error|Not taken:\n" + exists}, Everything, jpegs, "mine", "Q:\\scan\\"},
        {"move onto the same bytes", QByteArray(200, 'j'), {"CB_FileSystem", "CB_Bitmaps", "CB_BitmapsMove"},
         {"Information|5 bitmaps were moved"}, {"doc.pdf", "notes.rtf", "p1.txt"}, jpegs, QByteArray(200, 'j'), "Q:\\cd\\"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DocCatalogue c;
        c.disk.write(QStringLiteral("cd/p2.jpg"), k.there);
        c.CopyMove(QStringLiteral("@NewCDPath"), k.boxes);
        for (qsizetype i = 0; i < k.boxesShown.size(); ++i) c.guard.Message(Prompt::IdOK);
        c.Run("I_Copymove");
        EXPECT_EQ(c.Boxes(), k.boxesShown);
        EXPECT_EQ(c.In(QStringLiteral("scan")), k.inScan);
        EXPECT_EQ(c.In(QStringLiteral("cd")), k.inCd);
        EXPECT_EQ(c.disk.read(QStringLiteral("cd/p2.jpg")), k.p2);
        EXPECT_EQ(c.Stored("Directory_03"), k.dir);
        EXPECT_EQ(c.guard.Pending(), 0);
    }
}

TEST(CopyMove, ARecordTheCatalogueRefusesPutsTheFilesBack) {
    DocCatalogue c;
    c.Insert(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON t03_files BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    c.CopyMove(QStringLiteral("@NewCDPath"), AllBoxes);
    c.guard.Message(Prompt::IdYes).Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_TRUE(c.Boxes().last().startsWith(QLatin1String("Error|The record could not be stored")));
    EXPECT_TRUE(c.guard.Texts().last().contains(QLatin1String("the files were put back"))) << c.guard.Texts().last().toStdString();
    EXPECT_EQ(c.In(QStringLiteral("scan")), Everything);
    EXPECT_EQ(c.In(QStringLiteral("cd")), QStringList{});
    EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\scan\\"));
    EXPECT_FALSE(c.form.TableFile->IsEditing());
    EXPECT_EQ(c.guard.Pending(), 0);
}

TEST(CopyMove, CancelPartWayUndoesEverything) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move);
        DocCatalogue c;
        // The progress dialog's Cancel, pressed once three files are taken.
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->objectName() == QLatin1String("CopyMoveProgress"))
                    if (c.In(QStringLiteral("cd")).size() >= 3) p->cancel();
        });
        press.start(0);
        if (move) c.CopyMove(QStringLiteral("@NewCDPath"), AllBoxes);
        else c.CopyMove(QStringLiteral("@NewCDPath"), {"CB_FileSystem", "CB_Text", "CB_Bitmaps"});
        c.guard.Message(Prompt::IdYes).Message(Prompt::IdOK);
        c.Run("I_Copymove");
        EXPECT_TRUE(c.guard.Texts().last().contains(QLatin1String("cancelled"))) << c.guard.Texts().last().toStdString();
        EXPECT_EQ(c.In(QStringLiteral("scan")), Everything);
        EXPECT_EQ(c.In(QStringLiteral("cd")), QStringList{});
        EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\scan\\"));
        EXPECT_EQ(c.guard.Pending(), 0);
    }
}

TEST(CopyMove, AMoveToAnotherFileSystemDeletesTheSourceOnlyOnceStored) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/lv-copymove-XXXXXX"));
    if (!shm.isValid()) GTEST_SKIP() << "/dev/shm cannot be written here";
    DocCatalogue c;
    if (!OnOtherFileSystems(c.disk.path(), shm.path())) GTEST_SKIP() << "/dev/shm is not another file system here";
    TestDir links;
    ASSERT_TRUE(QFile::link(shm.path(), links.file(QStringLiteral("shm"))));
    PathUnit::setDrive(u'R', links.file(QStringLiteral("shm")));
    c.CopyMove(QStringLiteral("R:\\"), AllBoxes);
    c.guard.Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_EQ(c.In(QStringLiteral("scan")), QStringList{});
    EXPECT_EQ(QDir(shm.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), Everything);
    QFile p5(shm.path() + QStringLiteral("/p5.jpg"));
    ASSERT_TRUE(p5.open(QIODevice::ReadOnly));
    EXPECT_EQ(p5.readAll(), QByteArray(500, 'j'));
    EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("R:\\"));

    // Back again, refused by the catalogue: the copies go, the originals stay.
    c.Insert(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON t03_files BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    c.CopyMove(QStringLiteral("Q:\\scan\\"), AllBoxes);
    c.guard.Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_EQ(c.In(QStringLiteral("scan")), QStringList{});
    EXPECT_EQ(QDir(shm.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), Everything);
    EXPECT_EQ(c.guard.Pending(), 0);
}

// The whole place of document 1 as a killed or failing program left it:
// the record's directory holds every page and every listed file names a
// file, each with its content. The program's own files left behind (in
// the source, the destination and the catalogue's notes) are counted.
struct Place {
    QString dir;
    bool whole = true;
    int hidden = 0;  // the program's own files left behind
};

Place PlaceOfDocument(DocCatalogue& c, const QString& destination) {
    Place p;
    p.dir = c.Stored("Directory_03");
    const QList<std::pair<QString, QByteArray>> pages{
        {"p1.jpg", QByteArray(100, 'j')}, {"p2.jpg", QByteArray(200, 'j')}, {"p3.jpg", QByteArray(300, 'j')},
        {"p4.jpg", QByteArray(400, 'j')}, {"p5.jpg", QByteArray(500, 'j')}, {"p1.scr", "Rotate=rtNone\r\n"},
        {"p1.txt", "text"}};
    const auto holds = [&p](const QString& file, const QByteArray& content) {
        QFile f(PathUnit::toNative(file));
        const bool ok = f.open(QIODevice::ReadOnly) && f.readAll() == content;
        EXPECT_TRUE(ok) << file.toStdString() << " in the record of " << p.dir.toStdString();
        p.whole = p.whole && ok;
    };
    for (const auto& [name, content] : pages) holds(p.dir + name, content);
    const QStringList listed = c.Stored("FullName_03").split(QStringLiteral("\r\n"));
    EXPECT_EQ(listed.size(), 2);
    for (QString item : listed) {
        if (item.startsWith(QLatin1String(".\\"))) item = p.dir + item.mid(2);
        holds(item, item.endsWith(QLatin1String(".pdf")) ? QByteArray("pdf") : QByteArray("rtf"));
    }
    for (const QString& dir : {PathUnit::toNative(destination), PathUnit::toNative(QStringLiteral("Q:\\scan\\"))})
        if (!dir.isEmpty()) p.hidden += int(QDir(dir).entryList({QStringLiteral(".lv-*")}, QDir::Files | QDir::Hidden).size());
    // The note (the atomic writer's temporaries beside it are its own).
    p.hidden += int(QDir(MoveNote::Folder(c.form.DatabaseWords->Path()))
                        .entryList({QStringLiteral(".lv-move-") + QString(16, u'?')}, QDir::Files | QDir::Hidden)
                        .size());
    return p;
}

// Where the sweeps run: drive Q (the document, and within one file system
// its destination) under /dev/shm where that can be written, so that their
// many runs flush at once (reached through a link, since the drive table
// takes "/dev/..." for a device); drive R, for a move across file systems,
// in a temporary directory of the test's own.
struct SweepDisks {
    SweepDisks() {
        q = shm.isValid() && QFile::link(shm.path(), links.file(QStringLiteral("q"))) ? links.file(QStringLiteral("q"))
                                                                                     : links.mkdir(QStringLiteral("here"));
        across = OnOtherFileSystems(q, r.path());
        PathUnit::setDrive(u'R', r.path());
    }
    // The destination of a run, not there yet.
    QString Destination(bool acrossFileSystems) const {
        QDir(r.file(QStringLiteral("cd"))).removeRecursively();
        return acrossFileSystems ? QStringLiteral("R:\\cd\\") : QStringLiteral("Q:\\cd\\");
    }

    QTemporaryDir shm{QStringLiteral("/dev/shm/lv-sweep-XXXXXX")};
    TestDir links, r;
    QString q;  // the native directory of drive Q
    bool across = false;
};

// The command run again on a sound disk after a kill or a failure finishes
// the move: every page and listed file where the record names them, their
// old names gone, nothing hidden left, and the pages reported as moved, or
// as none moved where the record named their new place already.
void MoveAgainCompletes(DocCatalogue& c, const QString& destination) {
    const qsizetype from = c.guard.Records().size();
    const bool there = c.Stored("Directory_03") == destination;
    c.CopyMove(destination, AllBoxes);
    if (!PathUnit::directoryExists(destination)) c.guard.Message(Prompt::IdYes);
    c.guard.Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_EQ(c.guard.Pending(), 0);
    QStringList shown = c.Boxes(from);
    shown.removeAll(QStringLiteral("Confirmation|Destination directory does not exist - create it?"));
    const QStringList moved = there ? QStringList{"Information|0 bitmap was moved", "Information|0 file was moved"}
                                    : QStringList{"Information|5 bitmaps were moved", "Information|3 files were moved"};
    EXPECT_EQ(shown, moved);
    const Place again = PlaceOfDocument(c, destination);
    EXPECT_EQ(again.dir, destination);
    EXPECT_EQ(again.hidden, 0);
    EXPECT_EQ(c.In(QStringLiteral("scan")), QStringList{});
    EXPECT_EQ(QDir(PathUnit::toNative(destination)).entryList(QDir::Files | QDir::Hidden, QDir::Name), Everything);
}

// A move killed (kill -9) at any change it makes on disk leaves the record
// naming the place that holds the pages and the listed files, whole, and
// the command run again finishes the move, whether the kill came before
// the record was stored or after it (when the old names are still there).
// Within one file system, where the files get their new names first, and
// across two (where /dev/shm is another), where they are copied and the
// hidden copy a killed copy leaves goes.
TEST(CopyMove, AMoveKilledAtAnyPointIsFinishedByRunningItAgain) {
    SweepDisks disks;
    DocCatalogue c;
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "across file systems" : "within one file system");
        if (across && !disks.across) continue;
        int before = 0, after = 0, leftovers = 0, point = 1;
        bool completed = false;
        for (; point < 400 && !completed; ++point) {
            SCOPED_TRACE(point);
            c.Restart(disks.q);
            const QString destination = disks.Destination(across);
            // The child runs on the catalogue as opened here, with no statement
            // under way (a lock held here would keep it from writing); this
            // process leaves that connection untouched and opens its own once
            // the child is gone. A heap put in order first leaves the child
            // fewer of its pages to copy.
            ::malloc_trim(0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                c.CopyMove(destination, AllBoxes);
                c.guard.Message(Prompt::IdYes).Message(Prompt::IdOK).Message(Prompt::IdOK);
                FilePoints::KillAt(point);
                c.Run("I_Copymove");
                ::_exit(c.guard.Pending() == 0 ? 0 : 3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(c.form.PostAndCloseTables());
            c.form.DatabaseWords->Close();
            ASSERT_TRUE(c.form.DatabaseWords->Open());
            if (WIFEXITED(status)) {
                // No point left before the end: the move ran whole.
                EXPECT_EQ(WEXITSTATUS(status), 0);
                completed = true;
            } else {
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            }
            const Place left = PlaceOfDocument(c, destination);
            ASSERT_TRUE(left.dir == QLatin1String("Q:\\scan\\") || left.dir == destination) << left.dir.toStdString();
            if (completed) {
                EXPECT_EQ(left.dir, destination);
                EXPECT_EQ(c.In(QStringLiteral("scan")), QStringList{});
                EXPECT_EQ(left.hidden, 0);
                continue;
            }
            ++(left.dir == destination ? after : before);
            leftovers += left.hidden;
            ASSERT_TRUE(c.form.OpenCatalogueTables());
            MoveAgainCompletes(c, destination);
        }
        EXPECT_TRUE(completed);
        // The kills fell before and after the record was stored, and left
        // files of the program's own (a copy under way, the note of the old
        // names to remove) for the next run to clear.
        EXPECT_GE(before, 3);
        EXPECT_GE(after, 3);
        EXPECT_GT(leftovers, 0);
    }
}

// The same move on a disk that fails: an I/O error at any one of its file
// operations (and of the catalogue's), or a full disk from any one on.
// Whatever the point, the record names a place that holds every page and
// listed file, nothing is left behind in a directory that no record names,
// and a move that did not complete says so as an error. Run again on a
// sound disk, it completes.
TEST(CopyMove, AMoveOnAFailingOrFullDiskLeavesTheRecordAndTheFilesAgreeing) {
    SweepDisks disks;
    DocCatalogue c;
    for (const bool across : {false, true}) {
        if (across && !disks.across) continue;
        for (const int error : {EIO, ENOSPC}) {
            SCOPED_TRACE(std::string(across ? "across file systems, " : "within one file system, ") +
                         (error == EIO ? "an I/O error" : "a full disk"));
            int undone = 0, unfinished = 0, point = 1;
            bool completed = false;
            for (; point < 400 && !completed; ++point) {
                SCOPED_TRACE(point);
                c.Restart(disks.q);
                const QString destination = disks.Destination(across);
                QStringList shown;
                {
                    // As many boxes as the point gives: the answers left go with this script.
                    ScriptedPrompts first;
                    c.CopyMove(destination, AllBoxes, &first);
                    first.Message(Prompt::IdYes);
                    for (int i = 0; i < 4; ++i) first.Message(Prompt::IdOK);
                    if (error == EIO)
                        FilePoints::FailAt(point, error);
                    else
                        FilePoints::FailFrom(point, error);
                    c.Run("I_Copymove");
                    completed = FilePoints::Met() < point;
                    FilePoints::Disarm();
                    shown = BoxesOf(first);
                }
                SCOPED_TRACE(shown.join(u'\n').toStdString());
                const bool saidError = std::any_of(shown.cbegin(), shown.cend(),
                                                   [](const QString& b) { return b.startsWith(QLatin1String("Error|")); });
                const Place left = PlaceOfDocument(c, destination);
                ASSERT_TRUE(left.dir == QLatin1String("Q:\\scan\\") || left.dir == destination) << left.dir.toStdString();
                const bool moved = left.dir == destination && c.In(QStringLiteral("scan")).isEmpty();
                if (completed) {
                    // No point left before the end: the move ran whole.
                    EXPECT_TRUE(moved);
                    EXPECT_FALSE(saidError);
                    continue;
                }
                if (!moved) {
                    EXPECT_TRUE(saidError);
                    ++(left.dir == destination ? unfinished : undone);
                }
                // Taken back: nothing is left where the record does not look.
                if (left.dir != destination) {
                    EXPECT_EQ(QDir(PathUnit::toNative(destination)).entryList(QDir::Files | QDir::Hidden), QStringList{});
                }
                // Used again once the disk is sound: a catalogue that could not
                // be written while it was full is opened afresh.
                ASSERT_TRUE(c.form.PostAndCloseTables());
                c.form.DatabaseWords->Close();
                ASSERT_TRUE(c.form.DatabaseWords->Open());
                ASSERT_TRUE(c.form.OpenCatalogueTables());
                MoveAgainCompletes(c, destination);
            }
            EXPECT_TRUE(completed);
            EXPECT_GE(undone, 3);
            if (error == EIO) {
                EXPECT_GE(unfinished, 1);
            }
        }
    }
}

TEST(CopyMove, DirectoryButtonStartsAtTheMacrosDirectory) {
    DocCatalogue c;
    c.disk.mkdir(QStringLiteral("cd/vol1"));
    TFormCopyMove dialog;
    dialog.SourceDir = QStringLiteral("Q:\\scan\\");
    struct Case {
        QString typed, shown;
    };
    for (const Case& k : {Case{"", "Q:\\scan\\"}, Case{"@NewCDPath", "Q:\\cd\\"}, Case{"Q:\\cd\\vol1\\x\\y", "Q:\\cd\\vol1\\"},
                          Case{"Q:\\nothing\\at\\all\\", "Q:\\"},
                          // Typed the Linux way.
                          Case{c.disk.file(QStringLiteral("cd/vol1/x/y")), "Q:\\cd\\vol1\\"}}) {
        SCOPED_TRACE(k.typed.toStdString());
        dialog.CB_destination->setEditText(k.typed);
        QString shown;
        c.guard.Modal([&shown](QDialog* d) {
            auto* w = static_cast<TFormDirSelect*>(d);
            shown = w->Directory();
            EXPECT_EQ(w->DriveComboBox1->currentText(), QStringLiteral("Q:"));
            w->BtnCancel->click();
            return d->result();
        });
        dialog.SpeedBtnDirClick();
        EXPECT_EQ(shown, k.shown);
        EXPECT_EQ(dialog.CB_destination->currentText(), k.typed);
    }
    // A directory walked into and accepted becomes the destination.
    c.guard.Modal([](QDialog* d) {
        auto* w = static_cast<TFormDirSelect*>(d);
        const auto items = w->DirectoryListBox1->findItems(QStringLiteral("vol1"), Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        if (!items.isEmpty()) emit w->DirectoryListBox1->itemActivated(items.first());
        w->BtnOK->click();
        return d->result();
    });
    dialog.CB_destination->setEditText(QStringLiteral("@NewCDPath"));
    dialog.SpeedBtnDirClick();
    EXPECT_EQ(dialog.CB_destination->currentText(), QStringLiteral("Q:\\cd\\vol1\\"));
    EXPECT_EQ(c.guard.Pending(), 0);
}

// The directory chooser lists folders named with a colon ("2023-05-01
// 10:30") and enters them; only folders that would lead an address
// elsewhere are left out, counted beside the list; a new folder cannot
// take such a name.
TEST(CopyMove, DirectoryChooserListsFoldersWithAColonAndCountsTheOthers) {
    DocCatalogue c;
    for (const char* d : {"cd/2023-05-01 10:30/a", "cd/C:x", "cd/in\\box", "cd/vol1"}) c.disk.mkdir(QLatin1String(d));
    TFormDirSelect w;
    w.SetDirectory(QStringLiteral("Q:\\cd\\"));
    QStringList shown;
    for (int i = 0; i < w.DirectoryListBox1->count(); ++i) shown << w.DirectoryListBox1->item(i)->text();
    EXPECT_EQ(shown, (QStringList{"..", "2023-05-01 10:30", "vol1"}));
    EXPECT_TRUE(w.LabelSize->text().endsWith(
        QStringLiteral("2 folders were left out of the list: their names hold \"\\\" or begin with a drive (\"C:\"), so their "
                       "addresses would lead to other files or folders.")))
        << w.LabelSize->text().toStdString();
    emit w.DirectoryListBox1->itemActivated(w.DirectoryListBox1->item(1));
    EXPECT_EQ(w.Directory(), QStringLiteral("Q:\\cd\\2023-05-01 10:30\\"));
    EXPECT_EQ(w.DirectoryListBox1->count(), 2);
    EXPECT_FALSE(w.LabelSize->text().contains(QLatin1String("left out")));

    c.guard.Input(QStringLiteral("D:new")).Message(Prompt::IdOK).Input(QStringLiteral("11:00"));
    w.BtnNewClick();
    EXPECT_EQ(c.guard.Texts().value(1), QStringLiteral("'D:new' is not a directory name."));
    w.BtnNewClick();
    EXPECT_EQ(w.Directory(), QStringLiteral("Q:\\cd\\2023-05-01 10:30\\11:00\\"));
    EXPECT_TRUE(QFileInfo(c.disk.file(QStringLiteral("cd/2023-05-01 10:30/11:00"))).isDir());
    EXPECT_EQ(c.guard.Pending(), 0);
}

// ---- Change set

TEST(ChangeSet, AllSelectedDocumentsMoveTogetherAndTheSelectionEmpties) {
    DocCatalogue c;
    c.form.SelectionList = QStringList{MakeFSKey(1, 1, 1), MakeFSKey(1, 1, 2)};
    c.guard.Message(Prompt::IdYes);
    QStringList rows;
    // OK without a data row shows the dialog again.
    c.guard.Modal([](QDialog*) { return int(Prompt::IdOK); });
    c.guard.Modal([&rows](QDialog* d) {
        auto* g = d->findChild<TStringGrid*>(QStringLiteral("SG_SetList"));
        for (int r = 0; r < g->RowCount(); ++r) rows << g->RowTexts(r).join(u'|');
        g->SetRow(1);
        return int(Prompt::IdOK);
    });
    c.Run("I_Changeset");
    EXPECT_EQ(rows, (QStringList{"ID|Set", "2|Archive", "1|Scans"}));
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Id_01 FROM t03_files ORDER BY Id_03")), (QStringList{"2", "2"}));
    EXPECT_TRUE(c.form.SelectionList.isEmpty());
    EXPECT_EQ(c.form.LabelFileCount->text(), QStringLiteral("0"));
    EXPECT_EQ(c.guard.Pending(), 0);
}

TEST(ChangeSet, TheCurrentDocumentAloneOrNothingWhenRefused) {
    DocCatalogue c;
    c.guard.Message(Prompt::IdOK).Modal([](QDialog* d) {
        d->findChild<TStringGrid*>(QStringLiteral("SG_SetList"))->SetRow(1);
        return int(Prompt::IdOK);
    });
    c.Run("I_Changeset");
    EXPECT_EQ(c.guard.Texts().first(), QStringLiteral("Change set?"));
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Id_01 FROM t03_files ORDER BY Id_03")), (QStringList{"2", "1"}));

    // A failure part-way keeps every document and the selection.
    c.Insert(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON t03_files WHEN NEW.Id_03 = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    c.form.SelectionList = QStringList{MakeFSKey(2, 1, 1), MakeFSKey(1, 1, 2)};
    c.guard.Message(Prompt::IdYes)
        .Modal([](QDialog* d) {
            d->findChild<TStringGrid*>(QStringLiteral("SG_SetList"))->SetRow(2);
            return int(Prompt::IdOK);
        })
        .Message(Prompt::IdOK);
    c.Run("I_Changeset");
    EXPECT_TRUE(c.guard.Texts().last().contains(QLatin1String("refused")));
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Id_01 FROM t03_files ORDER BY Id_03")), (QStringList{"2", "1"}));
    EXPECT_EQ(c.form.SelectionList.size(), 2);
    EXPECT_EQ(c.guard.Pending(), 0);
}

TEST(DeleteDocument, OnlyTheCurrentRowAfterYes) {
    DocCatalogue c;
    c.Insert(QStringLiteral("INSERT INTO t04_keywords (Id_03, Keyword_04) VALUES (1, 'kept')"));
    c.guard.Message(Prompt::IdNo);
    c.Run("I_Deletefile");
    EXPECT_EQ(c.guard.Texts().last(), QStringLiteral("Erase File system really?"));
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t03_files")).toInt(), 2);
    c.guard.Message(Prompt::IdYes);
    c.Run("I_Deletefile");
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Id_03 FROM t03_files")), QStringList{"2"});
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t04_keywords")).toInt(), 1);
    EXPECT_EQ(c.form.LabelFileCount->text(), QStringLiteral("1"));
    c.guard.Message(Prompt::IdYes);
    c.Run("I_Deletefile");
    // Nothing left: nothing asked.
    c.Run("I_Deletefile");
    EXPECT_EQ(c.guard.Pending(), 0);
    EXPECT_EQ(c.guard.Texts().size(), 3);
}

// A move across file systems killed at any moment leaves the file whole
// under its name somewhere: at the source, at the target, or at both.
TEST(CopyMove, AMoveKilledPartWayLeavesTheFileWholeSomewhere) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/lv-killed-XXXXXX"));
    if (!shm.isValid()) GTEST_SKIP() << "/dev/shm cannot be written here";
    TestDir disk, links;
    if (!OnOtherFileSystems(disk.path(), shm.path())) GTEST_SKIP() << "/dev/shm is not another file system here";
    ASSERT_TRUE(QFile::link(shm.path(), links.file(QStringLiteral("shm"))));
    PathUnit::setDrive(u'Q', disk.path());
    PathUnit::setDrive(u'R', links.file(QStringLiteral("shm")));
    QByteArray content(16 << 20, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 4096);
    int seenSource = 0, seenTarget = 0;
    for (const int delayUs : {0, 200, 1000, 3000, 8000, 20000, 60000, 200000}) {
        SCOPED_TRACE(delayUs);
        disk.write(QStringLiteral("big.bin"), content);
        QFile::remove(shm.path() + QStringLiteral("/big.bin"));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TCopyBatch batch;
            QString error;
            if (batch.Copy(QStringLiteral("Q:\\big.bin"), QStringLiteral("R:\\big.bin"), true, &error)) batch.Finish(&error);
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(delayUs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        QFile source(disk.file(QStringLiteral("big.bin"))), target(shm.path() + QStringLiteral("/big.bin"));
        const bool atSource = source.open(QIODevice::ReadOnly), atTarget = target.open(QIODevice::ReadOnly);
        EXPECT_TRUE(atSource || atTarget);
        if (atSource) {
            EXPECT_TRUE(source.readAll() == content);
        }
        if (atTarget) {
            EXPECT_TRUE(target.readAll() == content);
        }
        seenSource += atSource;
        seenTarget += atTarget;
    }
    PathUnit::removeDrive(u'Q');
    PathUnit::removeDrive(u'R');
    EXPECT_GT(seenSource + seenTarget, 0);
}
