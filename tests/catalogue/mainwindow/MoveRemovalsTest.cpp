// What Copy and move removes, and only that: the old names its note lists,
// where the note is one this program wrote and the record has left them
// (notes written by hand, notes left in documents' folders, a FIFO, a link
// or an oversized file in the note's place remove nothing and never hang);
// and never a file taken for its own copy: a folder typed in another case
// is the folder itself, on a plain disk, through a file layer that numbers
// the spellings of a folder apart, and on a real FAT32 medium through FUSE.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "DocCatalogue.h"
#include "FileMove.h"
#include "PathUnit.h"
#include "SpelledApart.h"

namespace {

// Every entry under a folder as it stands: its kind, and a regular file's
// bytes; nothing followed, nothing opened that could block.
std::map<QString, QByteArray> Snapshot(const QString& root) {
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        QByteArray seen = QByteArray::number(st.st_mode & S_IFMT) + ':';
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            seen += f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        } else if (S_ISLNK(st.st_mode)) {
            seen += QFile::encodeName(QFile::symLinkTarget(path));
        }
        out[path.mid(root.size())] = seen;
    }
    return out;
}

QString NoteName(const QString& owner) {
    return QStringLiteral(".lv-move-") +
           QString::fromLatin1(QCryptographicHash::hash(owner.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// Document 1 with files a hand-written note may aim at: copies of its pages
// outside its folder (Q:\outside\p1.jpg, p3.jpg), hard links of a page
// there (keep.jpg and p2.jpg, both p2.jpg's file), and two pages of the
// same bytes (p7.jpg, p8.jpg) that the record names by its folder.
struct NotedCatalogue : DocCatalogue {
    NotedCatalogue() {
        disk.write(QStringLiteral("outside/p1.jpg"), disk.read(QStringLiteral("scan/p1.jpg")));
        disk.write(QStringLiteral("outside/p3.jpg"), disk.read(QStringLiteral("scan/p3.jpg")));
        for (const char* name : {"outside/keep.jpg", "outside/p2.jpg"})
            EXPECT_EQ(::link(QFile::encodeName(disk.file(QStringLiteral("scan/p2.jpg"))).constData(),
                             QFile::encodeName(disk.file(QLatin1String(name))).constData()),
                      0);
        disk.write(QStringLiteral("scan/p7.jpg"), QByteArray(700, 'e'));
        disk.write(QStringLiteral("scan/p8.jpg"), QByteArray(700, 'e'));
        disk.write(QStringLiteral("cd/p1.jpg"), disk.read(QStringLiteral("scan/p1.jpg")));
        disk.mkdir(QStringLiteral("work"));
    }
    QString Owner() const { return form.DatabaseWords->Path() + QStringLiteral("|1"); }
    QString Folder() const { return MoveNote::Folder(form.DatabaseWords->Path()); }
    QString NotePath() const { return Folder() + u'/' + NoteName(Owner()); }
    // A note as the previous version kept it, beside the document's files.
    void LegacyNote(const QList<QPair<QString, QString>>& moves) {
        QJsonArray list;
        for (const auto& [src, dst] : moves) list.append(QJsonArray{src, dst});
        disk.write(QStringLiteral("scan/") + NoteName(Owner()),
                   QJsonDocument(QJsonObject{{"owner", Owner()}, {"moves", list}}).toJson());
    }
    // A note in the catalogue's folder, in the form this version writes.
    void Note(const QString& from, const QString& to, const QJsonArray& files) {
        QDir().mkpath(Folder());
        const QJsonObject group{{"from", from}, {"to", to}, {"files", files}};
        Place(QJsonDocument(QJsonObject{{"version", 2}, {"owner", Owner()}, {"moves", QJsonArray{group}}}).toJson());
    }
    void Place(const QByteArray& bytes) {
        QDir().mkpath(Folder());
        QFile f(NotePath());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    QString Identity(const char* file) const { return PathUnit::fileIdentity(disk.file(QLatin1String(file))); }
    // The command with no box ticked: it does nothing but what it does
    // first, the removals a note of the document asks for (and a warning
    // answered where one is to come).
    void RunEmpty(bool warned = false) {
        CopyMove(QStringLiteral("Q:\\work\\"), {});
        if (warned) guard.Message(Prompt::IdOK);
        Run("I_Copymove");
    }
};

QJsonArray Files(std::initializer_list<std::pair<const char*, QString>> files) {
    QJsonArray out;
    for (const auto& [name, id] : files) out.append(QJsonObject{{"name", QLatin1String(name)}, {"id", id}});
    return out;
}

}  // namespace

// Notes written by hand, in the place and form the previous version read
// beside the document's files and in the catalogue's own folder, aim at a
// file outside the document's folders (by an absolute path, through "..",
// or as a hard link of a page) that a page of the record holds the bytes
// of, or at a page the record names. Nothing on the disk changes, and a
// FIFO, a link to /dev/zero, an oversized file or something not written by
// this program in the note's place is left alone with a message; nothing
// waits for ever.
TEST(CopyMove, NotesWrittenByHandRemoveNothing) {
    const QString leftAlone = QStringLiteral("Warning|The note of an unfinished move, %1, was left alone: %2.");
    struct Case {
        const char* name;
        std::function<void(NotedCatalogue&)> note;
        std::function<QString(NotedCatalogue&)> said;  // the warning shown, if any
    };
    const auto none = [](NotedCatalogue&) { return QString(); };
    const Case cases[] = {
        {"an outside file by its absolute path, beside the pages",
         [](NotedCatalogue& c) { c.LegacyNote({{c.disk.file(QStringLiteral("outside/p1.jpg")), "Q:\\scan\\p1.jpg"}}); }, none},
        {"an outside file through \"..\", beside the pages",
         [](NotedCatalogue& c) { c.LegacyNote({{"Q:\\scan\\..\\outside\\p3.jpg", "Q:\\scan\\p3.jpg"}}); }, none},
        {"a hard link of a page, beside the pages",
         [](NotedCatalogue& c) { c.LegacyNote({{"Q:\\outside\\keep.jpg", "Q:\\scan\\p2.jpg"}}); }, none},
        {"a page the record names, beside the pages",
         [](NotedCatalogue& c) { c.LegacyNote({{"Q:\\scan\\p7.jpg", "Q:\\scan\\p8.jpg"}}); }, none},
        {"a FIFO beside the pages",
         [](NotedCatalogue& c) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(c.disk.file(QStringLiteral("scan/") + NoteName(c.Owner()))).constData(), 0600), 0);
         },
         none},
        {"an outside folder",
         [](NotedCatalogue& c) { c.Note("Q:\\outside\\", "Q:\\scan\\", Files({{"p1.jpg", "1-100-1.0"}})); }, none},
        {"a hard link of a page in an outside folder",
         [](NotedCatalogue& c) { c.Note("Q:\\outside\\", "Q:\\scan\\", Files({{"p2.jpg", "2-200-2.0"}, {"keep.jpg", ""}})); },
         none},
        {"a folder reached through \"..\"",
         [](NotedCatalogue& c) { c.Note("Q:\\scan\\..\\outside\\", "Q:\\scan\\", Files({{"p3.jpg", "3-300-3.0"}})); }, none},
        {"names that leave the folder",
         [](NotedCatalogue& c) {
             c.Note("Q:\\cd\\", "Q:\\scan\\",
                    Files({{"..\\outside\\p3.jpg", c.Identity("outside/p3.jpg")}, {"../outside/p3.jpg", c.Identity("outside/p3.jpg")},
                           {"..", ""}, {"", ""}}));
         },
         none},
        {"a page the record names, by its own folder",
         [](NotedCatalogue& c) { c.Note("Q:\\scan\\", "Q:\\scan\\", Files({{"p7.jpg", c.Identity("scan/p7.jpg")}})); }, none},
        {"a page the record names, moved to another folder",
         [](NotedCatalogue& c) { c.Note("Q:\\scan\\", "Q:\\cd\\", Files({{"p1.jpg", c.Identity("scan/p1.jpg")}})); }, none},
        {"the record's folder under a second spelling, numbered apart",
         [](NotedCatalogue& c) {
             ASSERT_TRUE(QFile::link(c.disk.file(QStringLiteral("scan")), c.disk.file(QStringLiteral("SCAN"))));
             SpelledApart::Number(c.disk.file(QStringLiteral("SCAN")));
             c.Note("Q:\\SCAN\\", "Q:\\scan\\", Files({{"p1.jpg", c.Identity("SCAN/p1.jpg")}}));
         },
         none},
        {"a FIFO", [](NotedCatalogue& c) { QDir().mkpath(c.Folder()); ASSERT_EQ(::mkfifo(QFile::encodeName(c.NotePath()).constData(), 0600), 0); },
         [&](NotedCatalogue& c) { return leftAlone.arg(c.NotePath(), QStringLiteral("it is not a regular file")); }},
        {"a link to /dev/zero", [](NotedCatalogue& c) { QDir().mkpath(c.Folder()); ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), c.NotePath())); },
         [&](NotedCatalogue& c) { return leftAlone.arg(c.NotePath(), QStringLiteral("it is a link")); }},
        {"an oversized file", [](NotedCatalogue& c) { c.Place(QByteArray((16 << 20) + 1, ' ')); },
         [&](NotedCatalogue& c) { return leftAlone.arg(c.NotePath(), QStringLiteral("it is larger than 16777216 bytes")); }},
        {"a list of another program", [](NotedCatalogue& c) { c.Place("Q:\\outside\\p1.jpg\r\nQ:\\scan\\p1.jpg\r\n"); },
         [&](NotedCatalogue& c) {
             return leftAlone.arg(c.NotePath(), QStringLiteral("it is not a note this program wrote for this document"));
         }},
        {"the notes' folder a link",
         [](NotedCatalogue& c) {
             const QString elsewhere = c.disk.mkdir(QStringLiteral("elsewhere"));
             ASSERT_TRUE(QFile::link(elsewhere, c.Folder()));
             c.Note("Q:\\outside\\", "Q:\\scan\\", Files({{"p1.jpg", c.Identity("outside/p1.jpg")}}));
         },
         [&](NotedCatalogue& c) { return leftAlone.arg(c.NotePath(), c.Folder() + QStringLiteral(" is not a folder")); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NotedCatalogue c;
        k.note(c);
        const auto before = Snapshot(c.disk.path());
        struct stat noteBefore {};
        const bool noted = ::lstat(QFile::encodeName(c.NotePath()).constData(), &noteBefore) == 0;
        const QString said = k.said(c);
        c.RunEmpty(!said.isEmpty());
        EXPECT_EQ(c.Boxes(), said.isEmpty() ? QStringList{} : QStringList{said});
        EXPECT_TRUE(Snapshot(c.disk.path()) == before);
        SpelledApart::Number({});
        // What is left alone stays as it was; a well-formed note whose
        // every entry was refused is done with.
        struct stat noteAfter {};
        const bool stays = ::lstat(QFile::encodeName(c.NotePath()).constData(), &noteAfter) == 0;
        EXPECT_EQ(stays, noted && !said.isEmpty());
        if (stays) {
            EXPECT_EQ(noteAfter.st_ino, noteBefore.st_ino);
            EXPECT_EQ(noteAfter.st_mode, noteBefore.st_mode);
        }
        EXPECT_EQ(c.guard.Pending(), 0);
    }
}

// A move whose record is to follow needs its note: where something else
// has the note's place, the move is taken back with a message, and that
// thing is left as it was.
TEST(CopyMove, AMoveWhoseNotesPlaceIsTakenIsTakenBack) {
    NotedCatalogue c;
    QDir().mkpath(c.Folder());
    ASSERT_EQ(::mkfifo(QFile::encodeName(c.NotePath()).constData(), 0600), 0);
    const auto before = Snapshot(c.disk.path());
    c.CopyMove(QStringLiteral("Q:\\work\\"), AllBoxes);
    c.guard.Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_EQ(c.Boxes(), (QStringList{
                             QStringLiteral("Warning|The note of an unfinished move, %1, was left alone: it is not a regular file.")
                                 .arg(c.NotePath()),
                             QStringLiteral("Error|The list of old names to remove could not be written to %1 (%2 was left "
                                            "alone: it is not a regular file): the files were put back where they were, "
                                            "and the record is unchanged.")
                                 .arg(c.Folder(), c.NotePath())}));
    EXPECT_TRUE(Snapshot(c.disk.path()) == before);
    EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\scan\\"));
    struct stat st {};
    EXPECT_TRUE(::lstat(QFile::encodeName(c.NotePath()).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_EQ(c.guard.Pending(), 0);
}

// The note a move writes, with the catalogue and not beside the files, as
// a move killed once its record was stored leaves it: run again, the
// command removes the old names it lists, but not one that now holds
// another file (put there since, with the same bytes), nor one the
// record's file list still names.
TEST(CopyMove, ANoteRemovesOnlyTheFilesItsMoveLeft) {
    NotedCatalogue c;
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg", "doc.pdf"})
        ASSERT_EQ(::link(QFile::encodeName(c.disk.file(QStringLiteral("scan/") + QLatin1String(name))).constData(),
                         QFile::encodeName(c.disk.file(QStringLiteral("work/") + QLatin1String(name))).constData()),
                  0);
    QString error;
    ASSERT_TRUE(MoveNote::Write(c.Folder(), c.Owner(),
                                {{"Q:\\scan\\p1.jpg", "Q:\\work\\p1.jpg"},
                                 {"Q:\\scan\\p2.jpg", "Q:\\work\\p2.jpg"},
                                 {"Q:\\scan\\p3.jpg", "Q:\\work\\p3.jpg"},
                                 {"Q:\\scan\\doc.pdf", "Q:\\work\\doc.pdf"}},
                                &error))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(c.NotePath()));
    EXPECT_EQ(QDir(c.disk.path()).entryList({QStringLiteral(".lv-*")}, QDir::AllEntries | QDir::Hidden), QStringList{});
    // The record names the new place; its list still names the old doc.pdf.
    c.Insert(QStringLiteral("UPDATE t03_files SET Directory_03 = 'Q:\\work\\' WHERE Id_03 = 1"));
    c.Reload();
    const QByteArray p1 = c.disk.read(QStringLiteral("scan/p1.jpg"));
    QFile::remove(c.disk.file(QStringLiteral("scan/p1.jpg")));
    c.disk.write(QStringLiteral("scan/p1.jpg"), p1);
    c.CopyMove(QStringLiteral("Q:\\work\\"), {});
    c.Run("I_Copymove");
    EXPECT_EQ(c.Boxes(), QStringList{});
    EXPECT_EQ(c.In(QStringLiteral("scan")),
              (QStringList{"doc.pdf", "notes.rtf", "p1.jpg", "p1.scr", "p1.txt", "p4.jpg", "p5.jpg", "p7.jpg", "p8.jpg"}));
    EXPECT_EQ(c.disk.read(QStringLiteral("scan/p1.jpg")), p1);
    EXPECT_EQ(c.disk.read(QStringLiteral("work/p2.jpg")), QByteArray(200, 'j'));
    EXPECT_FALSE(QFileInfo::exists(c.NotePath()));
    EXPECT_EQ(c.guard.Pending(), 0);
}

// The document's folder typed in another case as the destination of a
// move is the folder itself: nothing is taken for a copy of itself,
// nothing is removed, and the closing messages say that nothing moved.
// On a plain disk, and through a file layer that gives the two spellings
// different file numbers, as FUSE FAT and some network shares do.
TEST(CopyMove, TheFolderTypedInAnotherCaseIsTheFolderItself) {
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "spellings numbered apart" : "a plain disk");
        DocCatalogue c;
        const auto before = Snapshot(c.disk.file(QStringLiteral("scan")));
        if (apart) {
            ASSERT_TRUE(QFile::link(c.disk.file(QStringLiteral("scan")), c.disk.file(QStringLiteral("SCAN"))));
            SpelledApart::Number(c.disk.file(QStringLiteral("SCAN")));
            // The layer gives the two spellings of a page two numbers.
            struct stat a {}, b {};
            ASSERT_EQ(::stat(QFile::encodeName(c.disk.file(QStringLiteral("scan/p1.jpg"))).constData(), &a), 0);
            ASSERT_EQ(::stat(QFile::encodeName(c.disk.file(QStringLiteral("SCAN/p1.jpg"))).constData(), &b), 0);
            EXPECT_NE(a.st_ino, b.st_ino);
        }
        c.CopyMove(QStringLiteral("Q:\\SCAN\\"), AllBoxes);
        c.guard.Message(Prompt::IdOK).Message(Prompt::IdOK);
        c.Run("I_Copymove");
        SpelledApart::Number({});
        EXPECT_EQ(c.Boxes(1), (QStringList{"Information|0 bitmap was moved", "Information|0 file was moved"}));
        EXPECT_TRUE(Snapshot(c.disk.file(QStringLiteral("scan"))) == before);
        EXPECT_EQ(c.In(QStringLiteral("scan")), Everything);
        EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\SCAN\\"));
        EXPECT_EQ(c.Stored("FullName_03"), QStringLiteral("Q:\\scan\\doc.pdf\r\n.\\notes.rtf"));
        EXPECT_EQ(c.guard.Pending(), 0);
    }
}

namespace {

// A FAT32 image of its own mounted through FUSE (fusefat), unmounted at
// the end; `why` says what is missing where it cannot be.
struct FuseFat {
    FuseFat() {
        const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
        if (fusermount.isEmpty()) fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount"));
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
        if (mkfs.isEmpty()) mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), sbin);
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) why = QStringLiteral("/dev/fuse is not there");
        else if (fusermount.isEmpty()) why = QStringLiteral("fusermount is not installed");
        else if (fusefat.isEmpty()) why = QStringLiteral("fusefat is not installed (Debian package fusefat)");
        else if (mkfs.isEmpty()) why = QStringLiteral("mkfs.fat is not installed (Debian package dosfstools)");
        if (!why.isEmpty()) return;
        const QString image = dir.file(QStringLiteral("fat32.img"));
        mount = dir.mkdir(QStringLiteral("mnt"));
        QFile f(image);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(40 << 20)) {
            why = QStringLiteral("no room for a FAT32 image");
            return;
        }
        f.close();
        if (Quiet(mkfs, {QStringLiteral("-F"), QStringLiteral("32"), image}) != 0) {
            why = QStringLiteral("mkfs.fat could not make a FAT32 image");
            return;
        }
        if (Quiet(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, mount}) != 0) {
            why = QStringLiteral("fusefat could not mount the image here");
            return;
        }
        mounted = true;
        // The mount is there once the folder lies on a file system of its own.
        for (int i = 0; i < 500 && !OnOtherFileSystems(dir.path(), mount); ++i) QThread::msleep(10);
        if (!OnOtherFileSystems(dir.path(), mount)) why = QStringLiteral("the FUSE mount did not appear");
    }
    ~FuseFat() {
        if (mounted) Quiet(fusermount, {QStringLiteral("-u"), mount});
    }
    static int Quiet(const QString& program, const QStringList& args) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(program, args);
        if (!p.waitForFinished(60000)) return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    TestDir dir;
    QString fusermount, mount, why;
    bool mounted = false;
};

}  // namespace

// On a FAT32 medium mounted through FUSE, where each spelling of a folder
// gets file numbers of its own: a move into the document's folder typed in
// another case loses nothing and says nothing moved; a move to another
// folder still moves every file, and takes a page the destination holds
// already with the same bytes (proved another file) by removing its
// original.
TEST(CopyMove, OnAFat32MediumThroughFuseAFileIsNeverTakenForItsOwnCopy) {
    FuseFat fat;
    if (!fat.why.isEmpty()) GTEST_SKIP() << "no FAT32 medium through FUSE: " << fat.why.toStdString();
    DocCatalogue c;
    c.Restart(fat.mount);
    struct stat a {}, b {};
    ASSERT_EQ(::stat(QFile::encodeName(fat.mount + QStringLiteral("/scan/p1.jpg")).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(fat.mount + QStringLiteral("/SCAN/p1.jpg")).constData(), &b), 0);
    EXPECT_NE(a.st_ino, b.st_ino) << "fusefat numbers the spellings of a folder alike";

    c.CopyMove(QStringLiteral("Q:\\SCAN\\"), AllBoxes);
    c.guard.Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_EQ(c.Boxes(1), (QStringList{"Information|0 bitmap was moved", "Information|0 file was moved"}));
    EXPECT_EQ(c.In(QStringLiteral("scan")), Everything);
    QFile p4(fat.mount + QStringLiteral("/scan/p4.jpg"));
    ASSERT_TRUE(p4.open(QIODevice::ReadOnly));
    EXPECT_EQ(p4.readAll(), QByteArray(400, 'j'));

    const qsizetype from = c.guard.Records().size();
    QDir().mkpath(fat.mount + QStringLiteral("/cd"));
    ASSERT_TRUE(QFile::copy(fat.mount + QStringLiteral("/scan/p2.jpg"), fat.mount + QStringLiteral("/cd/p2.jpg")));
    c.CopyMove(QStringLiteral("Q:\\cd\\"), AllBoxes);
    c.guard.Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.Run("I_Copymove");
    EXPECT_EQ(c.Boxes(from), (QStringList{"Information|5 bitmaps were moved", "Information|3 files were moved"}));
    EXPECT_EQ(c.In(QStringLiteral("scan")), QStringList{});
    EXPECT_EQ(c.In(QStringLiteral("cd")), Everything);
    EXPECT_EQ(c.Stored("Directory_03"), QStringLiteral("Q:\\cd\\"));
    EXPECT_EQ(c.guard.Pending(), 0);
}
