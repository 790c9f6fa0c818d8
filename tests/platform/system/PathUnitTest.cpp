// Windows-form paths, the drive table and the look-ups that ignore case.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "PathUnit.h"
#include "TestSupport.h"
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
