// Windows-form paths, the drive table and the look-ups that ignore case.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "ParadoxFile.h"
#include "PathUnit.h"
#include "TestSupport.h"
#include "TextFile.h"
#include "VolumeInfo.h"

namespace {

struct DriveTableGuard {
    ~DriveTableGuard() { PathUnit::resetDriveTable(); }
};

}  // namespace

TEST(PathUnit, TurnsWindowsPathsIntoNativeOnesAndBack) {
    DriveTableGuard guard;
    TestDir e;
    e.mkdir("Scans/Doc1");
    PathUnit::setDrive(u'e', e.path());
    const QString root = e.path();
    struct Case {
        QString win;
        QString native;
    };
    const Case cases[] = {
        {"E:\\Scans\\Doc1\\", root + "/Scans/Doc1/"},
        {"e:\\scans\\doc1\\p001.jpg", root + "/Scans/Doc1/p001.jpg"},  // existing parts take their own case
        {"E:\\", root + "/"},
        {"E:\\new\\dir", root + "/new/dir"},
        {"Z:\\tmp", "/tmp"},
        {"\\tmp\\x", "/tmp/x"},
        {"\\\\server\\share\\a.txt", "/net/server/share/a.txt"},
        {"docs\\a", "docs/a"},
        {"Q:\\x", ""},  // a drive the table does not know
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PathUnit::toNative(c.win), c.native) << c.win.toStdString();

    EXPECT_EQ(PathUnit::fromNative(root + "/Scans/Doc1/"), "E:\\Scans\\Doc1\\");
    EXPECT_EQ(PathUnit::fromNative(root), "E:\\");
    EXPECT_EQ(PathUnit::fromNative("/usr/share"), "Z:\\usr\\share");
    EXPECT_EQ(PathUnit::fromNative("/net/srv/x"), "\\\\srv\\x");
    EXPECT_EQ(PathUnit::fromNative("rel/a"), "rel\\a");
}

TEST(PathUnit, DotsResolveInTheWindowsFormAndNeverLeaveTheDrive) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"E:\\..\\..\\etc\\hostname", "E:\\etc\\hostname"},
        {"E:\\a\\.\\b\\..\\c\\", "E:\\a\\c\\"},
        {"E:\\a\\..", "E:\\"},
        {"E:\\a\\b\\..", "E:\\a\\"},
        {"E:/a/../../b", "E:\\b"},
        {"E:", "E:"},
        {"\\\\srv\\share\\..\\..\\x", "\\\\srv\\share\\x"},
        {"\\..\\tmp", "\\tmp"},
        {"a\\..\\..\\b", "..\\b"},
        {"a\\..", "."},
    };
    for (const Case& c : cases) EXPECT_EQ(PathUnit::resolveDots(c.in), c.out) << c.in.toStdString();

    DriveTableGuard guard;
    TestDir e;
    e.write("etc/hostname", "inside");
    PathUnit::setDrive(u'E', e.path() + "/drive");
    QDir().mkpath(e.path() + "/drive");
    EXPECT_EQ(PathUnit::toNative("E:\\..\\..\\etc\\hostname"), e.path() + "/drive/etc/hostname");
    EXPECT_FALSE(PathUnit::fileExists("E:\\..\\etc\\hostname"));
    EXPECT_EQ(PathUnit::toNative("Z:\\..\\..\\etc"), "/etc");
}

TEST(PathUnit, DriveTableFileRoundTrips) {
    DriveTableGuard guard;
    TestDir dir;
    dir.write("drives.ini", "# drives\r\nE:=/media/scans\r\nd=/dev/sr0\r\nF:=/srv/copy;DISK7\r\n\\\\=/mnt/net\r\n");
    PathUnit::setDriveTableFile(dir.file("drives.ini"));
    EXPECT_EQ(PathUnit::mountPoint(u'E'), "/media/scans");
    EXPECT_EQ(PathUnit::mountPoint(u'Z'), "/");
    EXPECT_EQ(PathUnit::declaredLabel(u'f'), "DISK7");
    EXPECT_EQ(PathUnit::toNative("\\\\h\\s"), "/mnt/net/h/s");
    PathUnit::removeDrive(u'E');
    PathUnit::setDrive(u'g', QStringLiteral("/media/Данные"));  // a mount point in any script
    ASSERT_TRUE(PathUnit::saveDriveTable());
    PathUnit::setDriveTableFile(dir.file("drives.ini"));
    EXPECT_TRUE(PathUnit::mountPoint(u'E').isEmpty());
    EXPECT_EQ(PathUnit::drives().size(), 4);
    EXPECT_EQ(PathUnit::mountPoint(u'G'), QStringLiteral("/media/Данные"));
    EXPECT_EQ(PathUnit::declaredLabel(u'F'), "DISK7");
    EXPECT_EQ(PathUnit::toNative("\\\\h\\s"), "/mnt/net/h/s");
}

TEST(PathUnit, ListsByMaskAndFindsFilesWithoutRegardToCase) {
    TestDir dir;
    for (const char* n : {"p001.jpg", "P002.JPG", "p003.Jpeg", "notes.txt", "readme"}) dir.write(n, "x");
    dir.mkdir("Sub");
    EXPECT_EQ(PathUnit::listDirectory(dir.winPath(), "*.JPG"), (QStringList{"p001.jpg", "P002.JPG"}));
    EXPECT_EQ(PathUnit::listDirectory(dir.path(), "*.*").size(), 5);
    EXPECT_EQ(PathUnit::listDirectory(dir.path(), "p00?.j*").size(), 3);
    EXPECT_EQ(PathUnit::listDirectory(dir.path(), "*", PathUnit::Directories), QStringList{"Sub"});
    EXPECT_TRUE(PathUnit::fileExists(dir.winFile("P001.JPG")));
    EXPECT_FALSE(PathUnit::fileExists(dir.winFile("sub")));
    EXPECT_TRUE(PathUnit::directoryExists(dir.winFile("SUB")));
    EXPECT_EQ(PathUnit::findExisting(dir.winFile("NOTES.TXT")), dir.winFile("notes.txt"));
    EXPECT_EQ(PathUnit::findExisting(dir.winFile("SUB\\")), dir.winFile("Sub\\"));
    EXPECT_EQ(PathUnit::findExisting(dir.winPath()), dir.winPath());
    EXPECT_TRUE(PathUnit::findExisting(dir.winFile("none.txt")).isEmpty());
    EXPECT_EQ(PathUnit::listDirectory(dir.path(), "*."), QStringList{"readme"});
    EXPECT_TRUE(PathUnit::matchesMask("A.B.C", "*.c"));
    EXPECT_FALSE(PathUnit::matchesMask("abc", "*.c"));
}

// A batch lists a directory from its one reading as a listing outside a
// batch does: by kind (a link by what it leads to; a FIFO and a link that
// leads nowhere with both kinds), by mask, sorted without regard to case,
// and following the folders and files this unit makes meanwhile.
TEST(PathUnit, ABatchListsAsASingleListingDoes) {
    TestDir dir;
    for (const char* n : {"b.jpg", "A.JPG", "c.txt", ".hidden.jpg", "readme", "Sub/x.tif"}) dir.write(n, "x");
    ASSERT_TRUE(QFile::link(dir.file("Sub"), dir.file("toSub")));
    ASSERT_TRUE(QFile::link(dir.file("nowhere"), dir.file("dangling.jpg")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("pipe.jpg")).constData(), 0600), 0);
    const auto lists = [&dir] {
        QList<QStringList> out;
        for (const PathUnit::ListKind kind : {PathUnit::Files, PathUnit::Directories, PathUnit::FilesAndDirectories})
            for (const char* mask : {"*", "*.JPG", "*."}) out << PathUnit::listDirectory(dir.path(), mask, kind);
        return out;
    };
    const QList<QStringList> single = lists();
    EXPECT_EQ(single[1], (QStringList{".hidden.jpg", "A.JPG", "b.jpg", "dangling.jpg", "pipe.jpg"}));
    EXPECT_EQ(single[3], (QStringList{"dangling.jpg", "pipe.jpg", "Sub", "toSub"}));
    QList<QStringList> batched;
    {
        PathUnit::Batch batch;
        const int reads = PathUnit::directoryReads(dir.path());
        EXPECT_EQ(lists(), single);
        EXPECT_EQ(PathUnit::directoryReads(dir.path()) - reads, 1);
        EXPECT_TRUE(PathUnit::createDir(dir.winFile("New")));
        EXPECT_TRUE(PathUnit::copyFileNoReplace(dir.winFile("c.txt"), dir.winFile("D.txt")));
        batched = lists();
        EXPECT_EQ(PathUnit::directoryReads(dir.path()) - reads, 1);
    }
    EXPECT_EQ(batched, lists());
    EXPECT_EQ(batched[5], (QStringList{"New", "Sub", "toSub"}));
}

// Two paths are one directory entry until proved otherwise: another
// spelling or a link to the folder is the entry itself; a file in another
// folder (a copy, or another name of the file) and another name in a
// folder that tells names apart by case are two; a path not there tells
// nothing. The probe that tells two folders apart is made in the first
// path's folder; the probes killed programs left there go first, and
// nothing else that looks like one: a probe a running program holds, a
// link, a FIFO, a folder, a file of a name that only resembles it.
TEST(PathUnit, TwoPathsAreOneEntryUntilProvedOtherwise) {
    DriveTableGuard guard;
    TestDir dir;
    dir.write("scan/p1.jpg", "page");
    dir.write("scan/P1.JPG", "another page");
    dir.write("cd/p1.jpg", "page");
    ASSERT_EQ(::link(QFile::encodeName(dir.file("scan/p1.jpg")).constData(),
                     QFile::encodeName(dir.file("cd/second.jpg")).constData()),
              0);
    ASSERT_TRUE(QFile::link(dir.file("scan"), dir.file("alias")));
    PathUnit::setDrive(u'Q', dir.path());
    for (const char* n : {"scan/.lv-probe-left", "scan/.lv-probe-held", "scan/lv-probe-mine", "scan/x.lv-probe-1"}) dir.write(n, "");
    dir.mkdir("scan/.lv-probe-dir");
    ASSERT_TRUE(QFile::link(dir.file("cd/p1.jpg"), dir.file("scan/.lv-probe-link")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("scan/.lv-probe-fifo")).constData(), 0600), 0);
    const int held = ::open(QFile::encodeName(dir.file("scan/.lv-probe-held")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    using PathUnit::Entries;
    struct Case {
        const char *a, *b;
        Entries entries;
    };
    for (const Case& k : {Case{"Q:\\scan\\p1.jpg", "Q:\\cd\\p1.jpg", Entries::Two},
                          Case{"Q:\\scan\\p1.jpg", "Q:\\cd\\second.jpg", Entries::Two},
                          Case{"Q:\\scan\\p1.jpg", "Q:\\SCAN\\p1.jpg", Entries::One},
                          Case{"Q:\\scan\\p1.jpg", "Q:\\alias\\p1.jpg", Entries::One},
                          Case{"Q:\\scan\\p1.jpg", "Q:\\scan\\P1.JPG", Entries::Two},
                          Case{"Q:\\scan\\p1.jpg", "Q:\\cd\\none.jpg", Entries::NotKnown}}) {
        SCOPED_TRACE(std::string(k.a) + " " + k.b);
        EXPECT_EQ(PathUnit::compareEntries(k.a, k.b), k.entries);
        EXPECT_EQ(PathUnit::compareEntries(k.b, k.a), k.entries);
    }
    EXPECT_EQ(PathUnit::compareDirectories("Q:\\scan\\", "Q:\\alias"), Entries::One);
    EXPECT_EQ(PathUnit::compareDirectories("Q:\\scan\\", "Q:\\cd\\"), Entries::Two);
    QStringList stayed = QDir(dir.file("scan")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    stayed.sort();
    EXPECT_EQ(stayed, (QStringList{".lv-probe-dir", ".lv-probe-fifo", ".lv-probe-held", ".lv-probe-link", "P1.JPG",
                                   "lv-probe-mine", "p1.jpg", "x.lv-probe-1"}));
    EXPECT_EQ(QDir(dir.file("cd")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"p1.jpg", "second.jpg"}));
    EXPECT_EQ(dir.read("cd/p1.jpg"), "page");
    ::close(held);
}

// Names as cameras, clocks and Windows archives leave them on Linux. Only
// "\" anywhere or a drive at the start can lead an address elsewhere; any
// other ":" is an ordinary character, and the address of such a page,
// "Z:\...\10:30.jpg", leads to that very file.
TEST(PathUnit, OnlyABackslashOrADriveAtTheStartKeepsANameFromAnAddress) {
    TestDir dir;
    const QStringList listed{"10:30.jpg", "1:30.jpg", ":x.jpg", "IMG 2023-05-01 10:30:15.jpg", "photo 12:00:00 PM.JPG"};
    const QStringList leftOut{"C:x.jpg", "d:\\x.jpg", "x\\y.jpg", "\u00c9:x.jpg"};
    for (const QString& n : listed + leftOut) dir.write(n, n.toUtf8());
    dir.write("x/y.jpg", "the other file");
    for (const QString& n : listed) EXPECT_TRUE(PathUnit::isAddressableName(n)) << n.toStdString();
    for (const QString& n : leftOut) EXPECT_FALSE(PathUnit::isAddressableName(n)) << n.toStdString();
    int unlisted = 0;
    QStringList got = PathUnit::listDirectory(dir.winPath(), "*.jpg", PathUnit::Files, &unlisted);
    got.sort();
    EXPECT_EQ(got, listed);
    EXPECT_EQ(unlisted, leftOut.size());
    for (const QString& n : listed) {
        EXPECT_EQ(PathUnit::toNative(dir.winPath() + n), dir.file(n));
        EXPECT_TRUE(PathUnit::fileExists(dir.winPath() + n)) << n.toStdString();
    }

    // The parts of a path: ":" parts it only after a drive letter.
    struct Case {
        QString path, directory;
    };
    const Case cases[] = {
        {"Z:\\scans\\10:30.jpg", "Z:\\scans\\"}, {"10:30.jpg", ""},       {"C:x.jpg", "C:"},
        {"C:\\x.jpg", "C:\\"},                   {"E:/scans/a:b.jpg", "E:/scans/"}, {"\\\\srv\\s\\1:2", "\\\\srv\\s\\"},
        {"/srv/10:30/a.jpg", "/srv/10:30/"},     {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathUnit::directoryPart(c.path), c.directory) << c.path.toStdString();
        EXPECT_EQ(PathUnit::directoryPart(c.path) + PathUnit::fileNamePart(c.path), c.path);
    }
}

// What no drive holds has the address rooted without a drive, which leads
// to it whatever "Z:" stands for; a native path with "\" in a name is no
// address, so that neither reading of it reaches a file.
TEST(PathUnit, AnAddressWithoutADriveLeadsUnderTheRoot) {
    DriveTableGuard guard;
    TestDir here, elsewhere;
    here.write("doc/p1.jpg", "here");
    elsewhere.write(here.path().mid(1) + "/doc/p1.jpg", "elsewhere");
    PathUnit::setDrive(u'Z', elsewhere.path());
    const QString address = PathUnit::fromNative(here.file("doc/p1.jpg"));
    EXPECT_EQ(address, QString(here.file("doc/p1.jpg")).replace(u'/', u'\\'));
    EXPECT_EQ(PathUnit::toNative(address), here.file("doc/p1.jpg"));
    EXPECT_EQ(PathUnit::findExisting(PathUnit::fromNative(here.file("DOC/P1.JPG"))), address);
    EXPECT_EQ(PathUnit::fromNative("/"), "\\");
    PathUnit::removeDrive(u'Z');
    EXPECT_EQ(PathUnit::toNative(address), here.file("doc/p1.jpg"));

    here.write("in\\box", "named on Windows");
    EXPECT_TRUE(PathUnit::toNative(here.file("in\\box")).isEmpty());
    EXPECT_TRUE(PathUnit::toNative(here.file("doc") + "\\p1.jpg").isEmpty());
    EXPECT_FALSE(PathUnit::fileExists(here.file("doc") + "\\p1.jpg"));
    EXPECT_TRUE(PathUnit::isAddressablePath(here.file("doc/p1.jpg")));
    EXPECT_FALSE(PathUnit::isAddressablePath(here.file("in\\box")));
}

TEST(PathUnit, RenameNeverReplacesAnExistingFile) {
    TestDir dir;
    dir.write("a.txt", "a");
    dir.write("B.txt", "b");
    QString error;
    EXPECT_FALSE(PathUnit::renameFile(dir.winFile("a.txt"), dir.winFile("b.TXT"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(dir.read("B.txt"), "b");
    EXPECT_EQ(dir.read("a.txt"), "a");
    EXPECT_TRUE(PathUnit::renameFile(dir.winFile("a.txt"), dir.winFile("A.TXT")));  // only the case changes
    EXPECT_EQ(dir.read("A.TXT"), "a");
    EXPECT_TRUE(PathUnit::renameFile(dir.winFile("A.TXT"), dir.winFile("c.txt")));
    EXPECT_EQ(dir.read("c.txt"), "a");
    dir.mkdir("Sub");
    EXPECT_TRUE(PathUnit::renameFile(dir.winFile("Sub") + "\\", dir.winFile("SUB") + "\\"));  // a directory's case
    EXPECT_TRUE(PathUnit::directoryExists(dir.file("SUB")));
    EXPECT_EQ(PathUnit::listDirectory(dir.path(), "*", PathUnit::Directories), QStringList{"SUB"});
}

TEST(VolumeInfo, LabelOfAMappedDirectoryAndAnUnknownDrive) {
    DriveTableGuard guard;
    TestDir dir;
    PathUnit::setDrive(u'F', dir.path(), "SCANS01");
    VolumeInfo::Volume v;
    ASSERT_TRUE(VolumeInfo::GetVolumeInformation("F:\\scans\\", v));
    EXPECT_EQ(v.label, "SCANS01");
    EXPECT_FALSE(VolumeInfo::GetVolumeInformation("Q:\\", v));
    PathUnit::setDrive(u'G', dir.file("missing"));
    EXPECT_FALSE(VolumeInfo::GetVolumeInformation("G:\\", v));
}

// A batch lists a directory once; its answers are those of the look-ups
// outside a batch while the directory changes by this unit and by others.
TEST(PathUnit, ABatchAnswersAsSingleLookUpsWhileTheDirectoryChanges) {
    TestDir dir;
    for (const char* n : {"P001.JPG", "b.txt", "B.TXT", "Sub/x.tif"}) dir.write(n, "x");
    const QStringList asked{"p001.jpg", "B.Txt", "sub\\X.TIF", "OTHER.txt", "NEW.TXT", "missing.jpg", "SUB\\"};
    const auto answers = [&] {
        QStringList out;
        for (const QString& a : asked) out << PathUnit::findExisting(dir.winFile(a));
        return out;
    };
    // Another program's change is told by the directory's time, which moves
    // on with the clock's tick: it comes a tick after the last look-up.
    const auto byAnother = [](const std::function<void()>& change) {
        return [change] {
            QThread::msleep(20);
            change();
        };
    };
    // Changes made by this unit, and by another program, each between two
    // rounds of look-ups.
    const QList<std::function<void()>> changes{
        [&] { EXPECT_TRUE(PathUnit::copyFileNoReplace(dir.winFile("b.txt"), dir.winFile("new.txt"))); },
        byAnother([&] { dir.write("Other.TXT", "y"); }),
        [&] { EXPECT_TRUE(PathUnit::renameFile(dir.winFile("NEW.TXT"), dir.winFile("New.Txt"))); },
        byAnother([&] { QFile::remove(dir.file("B.TXT")); }),
        [&] { EXPECT_TRUE(PathUnit::deleteFile(dir.winFile("p001.jpg"))); },
        [&] { EXPECT_TRUE(PathUnit::renameNoCopy(dir.winFile("other.txt"), dir.winFile("sub\\other.txt")) ==
                          PathUnit::RenameResult::Done); },
    };
    QList<QStringList> single, batched;
    for (const auto& change : changes) {
        single << answers();
        change();
    }
    single << answers();
    // The same again, in a batch, from the same start.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    for (const char* n : {"P001.JPG", "b.txt", "B.TXT", "Sub/x.tif"}) dir.write(n, "x");
    {
        PathUnit::Batch batch;
        for (const auto& change : changes) {
            batched << answers();
            change();
        }
        batched << answers();
        EXPECT_TRUE(batch.Sync());
    }
    EXPECT_EQ(batched, single);
    EXPECT_EQ(single.first().mid(0, 3), (QStringList{dir.winFile("P001.JPG"), dir.winFile("B.TXT"), dir.winFile("Sub\\x.tif")}));
    EXPECT_EQ(single.last().at(4), dir.winFile("New.Txt"));
    // A copy onto another spelling of a file there is refused in a batch too.
    PathUnit::Batch batch;
    QString error;
    EXPECT_FALSE(PathUnit::copyFileNoReplace(dir.winFile("b.txt"), dir.winFile("NEW.txt"), &error));
    EXPECT_EQ(error, QStringLiteral("Cannot create a file when that file already exists"));
}

// The hidden copy a killed copy left (a part of a file under ".lv-copy-...")
// goes with the next copy into its directory; one that a copy under way
// holds locked stays.
TEST(PathUnit, ACopyClearsTheHiddenCopiesThatKilledCopiesLeft) {
    for (const bool inBatch : {false, true}) {
        SCOPED_TRACE(inBatch);
        TestDir dir;
        dir.write("a.jpg", QByteArray(70000, 'a'));
        dir.write("to/.lv-copy-3kd9x1", QByteArray(4096, 'a'));
        dir.write("to/.lv-copy-3kd9x2", QByteArray());
        dir.write("to/.lv-keep", "not ours");
        const QString live = dir.write("to/.lv-copy-live", "under way");
        const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        std::optional<PathUnit::Batch> batch;
        if (inBatch) batch.emplace();
        ASSERT_TRUE(PathUnit::copyFileNoReplace(dir.winFile("a.jpg"), dir.winFile("to\\A copy.jpg")));
        if (batch) {
            EXPECT_TRUE(batch->Sync());
        }
        EXPECT_EQ(QDir(dir.file("to")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{".lv-copy-live", ".lv-keep", "A copy.jpg"}));
        EXPECT_EQ(dir.read("to/A copy.jpg"), QByteArray(70000, 'a'));
        ::close(held);
    }
}

// A folder whose names cannot be looked at (a name too long for it, a file
// where the folder should be, a link that leads to itself) ends the search
// for an unused name with the system's reason, and so does each writer
// that makes a file beside its target: a copy, a new Paradox table, an
// atomic write. Each runs in a process of its own, so that a search that
// never ends fails the test.
TEST(PathUnit, AFolderWhoseNamesCannotBeLookedAtEndsTheSearchWithItsReason) {
    TestDir dir;
    dir.write("file", "a file, no folder");
    ASSERT_TRUE(QFile::link(dir.file("loop"), dir.file("loop")));
    const QString source = dir.write("a.jpg", "page");
    struct Case {
        QString folder, prefix;
        int err;
    };
    const Case cases[] = {
        {dir.path(), QString(300, u'p'), ENAMETOOLONG},
        {dir.file("file"), ".lv-old-", ENOTDIR},
        {dir.file("loop"), ".lv-old-", ELOOP},
    };
    for (const Case& c : cases) {
        const QString reason = QString::fromLocal8Bit(std::strerror(c.err));
        SCOPED_TRACE(reason.toStdString());
        QByteArray report;
        const bool ended = RunInChild(60, [&] {
            QStringList said;
            QString error;
            said << PathUnit::unusedName(c.folder, c.prefix, &error) << error;
            if (c.err != ENAMETOOLONG) {
                const QString table = c.folder + "/t.db";
                error.clear();
                said << (PathUnit::copyFileNoReplace(source, c.folder + "/a.jpg", &error) ? "copied" : error);
                error.clear();
                const bool written = Paradox::ReplaceTable(table, {{"NAME", 'C', 10, 0}}, {{QVariant("x")}}, &error);
                said << (written ? "written" : error);
                error.clear();
                said << (TextFile::writeLines(c.folder + "/Lumivardex.ini", {"[Main]"}, &error) ? "written" : error);
                error.clear();
                PathUnit::HeldFile held;
                said << (held.Create(c.folder, PathUnit::HeldFile::Kind::AtomicWrite, &error) ? "made" : error);
            }
            return said.join(u'\x1e').toUtf8();
        }, &report);
        if (!ended) {
            ADD_FAILURE() << "the search did not end";
            continue;
        }
        QStringList expected{QString(), reason};
        if (c.err != ENAMETOOLONG)
            expected << reason << c.folder + "/t.db cannot be written: " + reason << reason << reason;
        EXPECT_EQ(QString::fromUtf8(report).split(u'\x1e'), expected);
    }
}

// A second name for a file never replaces one; it is not made across file
// systems, and one entry reached by two paths is not two names.
TEST(PathUnit, LinksGiveASecondNameAndNeverReplace) {
    DriveTableGuard guard;
    TestDir dir;
    dir.write("scan/p1.jpg", "page");
    dir.write("cd/p2.jpg", "mine");
    ASSERT_TRUE(QFile::link(dir.file("scan"), dir.file("alias")));
    PathUnit::setDrive(u'Q', dir.path());
    QString error;
    EXPECT_EQ(PathUnit::linkNoReplace("Q:\\scan\\p1.jpg", "Q:\\cd\\P1.jpg"), PathUnit::RenameResult::Done);
    EXPECT_TRUE(PathUnit::twoNamesOfOneFile("Q:\\scan\\p1.jpg", "Q:\\CD\\p1.JPG"));
    EXPECT_EQ(dir.read("cd/P1.jpg"), "page");
    EXPECT_EQ(PathUnit::linkNoReplace("Q:\\scan\\p1.jpg", "Q:\\cd\\P2.JPG", &error), PathUnit::RenameResult::Failed);
    EXPECT_EQ(error, QStringLiteral("Cannot create a file when that file already exists"));
    EXPECT_EQ(dir.read("cd/p2.jpg"), "mine");
    EXPECT_FALSE(PathUnit::twoNamesOfOneFile("Q:\\scan\\p1.jpg", "Q:\\alias\\p1.jpg"));
    EXPECT_FALSE(PathUnit::twoNamesOfOneFile("Q:\\scan\\p1.jpg", "Q:\\cd\\p2.jpg"));
    QTemporaryDir shm(QStringLiteral("/dev/shm/lv-link-XXXXXX"));
    struct stat a {}, b {};
    if (shm.isValid() && ::stat(QFile::encodeName(dir.path()).constData(), &a) == 0 &&
        ::stat(QFile::encodeName(shm.path()).constData(), &b) == 0 && a.st_dev != b.st_dev) {
        EXPECT_EQ(PathUnit::linkNoReplace("Q:\\scan\\p1.jpg", shm.path() + QStringLiteral("/p1.jpg")),
                  PathUnit::RenameResult::OtherFileSystem);
    }
}

// A copy holds what reading the source gives: a file of several megabytes,
// an empty one, and one whose file system tells no size (/proc).
TEST(PathUnit, ACopyHoldsWhatTheSourceReads) {
    TestDir dir;
    QByteArray big(5 << 20, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 31 + i / 977);
    for (const QString& source : {dir.write("big.tif", big), dir.write("empty.txt", {}), QStringLiteral("/proc/self/cmdline")}) {
        SCOPED_TRACE(source.toStdString());
        QFile in(source);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray expected = in.readAll();
        const QString target = dir.file("copy");
        QFile::remove(target);
        ASSERT_TRUE(PathUnit::copyFileNoReplace(source, target));
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_TRUE(out.readAll() == expected);
    }
}
