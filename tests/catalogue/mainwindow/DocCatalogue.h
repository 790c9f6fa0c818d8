// Document 1 of a catalogue on drive Q (a temporary directory) with its
// pages, script, page text and listed files in Q:\scan\, and the copy/move
// dialog answered as a user answers it: the fixture of the tests of Copy and
// move.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include <vector>

#include "MainWindowFixture.h"

namespace {

// The message boxes a script answered since its record `from`, each as its
// caption and text.
QStringList BoxesOf(const ScriptedPrompts& script, qsizetype from = 0) {
    QStringList out;
    const auto& records = script.Records();
    for (qsizetype i = from; i < records.size(); ++i)
        if (records[i].kind == ScriptedPrompts::Kind::Message) out << records[i].caption + u'|' + records[i].text;
    return out;
}

// Whether two native directories lie on different file systems.
bool OnOtherFileSystems(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev != sb.st_dev;
}

// Drive Q is a temporary directory. Set 1 "Scans" holds document 1 in
// Q:\scan\ (five JPEG pages, a script and a page text, and two listed
// files, one of them relative) and document 2; set 2 is "Archive".
struct DocCatalogue : MainCatalogue {
    DocCatalogue() {
        PathUnit::setDrive(u'Q', disk.path());
        LayScan(disk.path());
        Insert(QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (1, 'Scans'), (2, 'Archive')"));
        Insert(QStringLiteral("INSERT INTO t02_disk (Id_02, Driver_02) VALUES (1, 'Q:')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Directory_03, RastrType_03, FullName_03) "
                              "VALUES (1, 1, 1, 'Q:\\scan\\', 'JPG', 'Q:\\scan\\doc.pdf' || char(13,10) || '.\\notes.rtf'),"
                              " (1, 1, 2, 'Q:\\other\\', '', NULL)"));
        NewCDPath = QStringLiteral("Q:\\cd\\");
        WorkDir = QStringLiteral("Q:\\work\\");
        Reload();
    }
    ~DocCatalogue() {
        PathUnit::removeDrive(u'Q');
        PathUnit::removeDrive(u'R');
        NewCDPath.clear();
        WorkDir.clear();
    }
    // The copy/move dialog answered: these boxes ticked, this destination.
    void CopyMove(const QString& destination, std::initializer_list<const char*> boxes,
                  ScriptedPrompts* script = nullptr) {
        // The list's own array ends with this call; the dialog comes later.
        (script ? *script : guard).Modal([destination, names = std::vector<const char*>(boxes)](QDialog* d) {
            for (const char* b : names) d->findChild<QCheckBox*>(QLatin1String(b))->setChecked(true);
            d->findChild<QComboBox*>(QStringLiteral("CB_destination"))->setEditText(destination);
            return int(Prompt::IdOK);
        });
    }
    void Run(const char* item) { form.MenuItem(QLatin1String(item))->trigger(); }
    QString Stored(const char* field, int id03 = 1) {
        return Value(QStringLiteral("SELECT %1 FROM t03_files WHERE Id_03 = %2").arg(QLatin1String(field)).arg(id03))
            .toString();
    }
    // The files in a directory of drive Q.
    QStringList In(const QString& dir) const {
        return QDir(PathUnit::toNative(QStringLiteral("Q:\\") + dir)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Document 1 as the fixture has it, on a drive Q that is now the native
    // directory root, its destination Q:\cd\ gone: the sweeps start each
    // run so on one catalogue, opened afresh.
    void Restart(const QString& root) {
        EXPECT_TRUE(form.PostAndCloseTables());
        form.DatabaseWords->Close();
        for (const char* dir : {"scan", "cd"}) QDir(root + u'/' + QLatin1String(dir)).removeRecursively();
        LayScan(root);
        PathUnit::setDrive(u'Q', root);
        EXPECT_TRUE(form.DatabaseWords->Open());
        Insert(QStringLiteral("UPDATE t03_files SET Directory_03 = 'Q:\\scan\\', "
                              "FullName_03 = 'Q:\\scan\\doc.pdf' || char(13,10) || '.\\notes.rtf' WHERE Id_03 = 1"));
        EXPECT_TRUE(form.OpenCatalogueTables());
    }
    // Five JPEG pages, a script, a page text and two files to list in
    // root/scan.
    static void LayScan(const QString& root) {
        const auto write = [&root](const QString& name, const QByteArray& bytes) {
            QDir().mkpath(root + QStringLiteral("/scan"));
            QFile f(root + QStringLiteral("/scan/") + name);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        };
        for (int i = 1; i <= 5; ++i) write(QStringLiteral("p%1.jpg").arg(i), QByteArray(100 * i, 'j'));
        write(QStringLiteral("p1.scr"), "Rotate=rtNone\r\n");
        write(QStringLiteral("p1.txt"), "text");
        write(QStringLiteral("doc.pdf"), "pdf");
        write(QStringLiteral("notes.rtf"), "rtf");
    }
    QStringList Boxes(qsizetype from = 0) const { return BoxesOf(guard, from); }

    TestDir disk;
};

const QStringList Everything{"doc.pdf", "notes.rtf", "p1.jpg", "p1.scr", "p1.txt", "p2.jpg",
                             "p3.jpg",  "p4.jpg",    "p5.jpg"};
const std::initializer_list<const char*> AllBoxes{"CB_FileSystem", "CB_Text", "CB_Bitmaps", "CB_TextMove",
                                                  "CB_BitmapsMove"};

}  // namespace
