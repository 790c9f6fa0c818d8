// Import from a list of files: one document a line, files the catalogue
// lists (a "." item in its document's directory too) not taken again,
// native names stored in the drive form, and one transaction.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CatalogueFields.h"
#include "MainWindowFixture.h"

namespace {

// Drive Q is a temporary directory with the files a, b and c in A\ and
// k in K\; document 1 lists ".\k.pdf" in Q:\K\.
struct ListCatalogue : MainCatalogue {
    ListCatalogue() {
        PathUnit::setDrive(u'Q', disk.path());
        for (const char* f : {"A/x.txt", "A/y.rtf", "A/z.pdf", "K/k.pdf", "B/p1.jpg"}) disk.write(QLatin1String(f), "x");
        Insert(QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (1, 'Scans')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_03, Directory_03, FullName_03) VALUES (1, 1, 'Q:\\K\\', '.\\k.pdf')"));
        TempDir = list.winPath();
        Reload();
    }
    ~ListCatalogue() {
        PathUnit::removeDrive(u'Q');
        TempDir.clear();
    }
    int Import(const QByteArray& lines) {
        const QString file = list.write(QStringLiteral("list.txt"), lines);
        guard.Message(Prompt::IdOK);
        return form.ImportFileList(PathUnit::fromNative(file));
    }
    // Writes each file (a path below the drive) and gives the list that
    // names them, a native path a line as a shell or Notepad saves it;
    // *docs gets the documents its import makes.
    QByteArray ListOf(const QStringList& names, QStringList* docs) {
        QByteArray lines;
        for (const QString& name : names) {
            disk.write(name, "x");
            lines += disk.file(name).toUtf8() + '\n';
            const QString stored = QStringLiteral("Q:\\") + QString(name).replace(u'/', u'\\');
            const QString suffix = QFileInfo(name).suffix().toLower();
            const QString type = suffix == QLatin1String("jpg") ? QStringLiteral("JPG")
                                 : suffix == QLatin1String("pdf") ? QStringLiteral("PDF")
                                                                  : QString();
            *docs << QStringLiteral("%1 | %2 | %3").arg(stored.left(stored.lastIndexOf(u'\\') + 1), stored, type);
        }
        return lines;
    }
    QStringList Docs() {
        return Column(QStringLiteral("SELECT Directory_03 || ' | ' || replace(coalesce(FullName_03, ''), char(13,10), ';') "
                                     "|| ' | ' || RastrType_03 FROM t03_files WHERE Id_03 > 1 ORDER BY Id_03"));
    }
    TestDir disk, list;
};

}  // namespace

TEST(FileListImport, LinesBecomeDocumentsOfTheirNewFiles) {
    struct Case {
        const char* name;
        QByteArray lines;
        int count;
        QStringList docs;
        const char* missing;  // what the closing message says after the total
    };
    const Case cases[] = {
        {"two new files, one document", "Q:\\A\\x.txt;Q:\\A\\y.rtf\r\n", 2, {"Q:\\A\\ | Q:\\A\\x.txt;Q:\\A\\y.rtf | "}, ""},
        {"a known second file keeps the first only", "Q:\\A\\x.txt;q:\\k\\K.PDF;Q:\\A\\y.rtf\r\n", 1,
         {"Q:\\A\\ | Q:\\A\\x.txt | "}, ""},
        {"a missing name before a new one is kept", "Q:\\A\\gone.txt;Q:\\A\\z.pdf\r\n", 1,
         {"Q:\\A\\ | Q:\\A\\gone.txt;Q:\\A\\z.pdf | PDF"}, "\r\nFile Q:\\A\\gone.txt does not exist."},
        {"nothing existing, nothing made", "Q:\\A\\gone.txt\r\n\r\n", 0, {}, "\r\nFile Q:\\A\\gone.txt does not exist."},
        {"a page type sets the raster type", "Q:\\B\\p1.jpg\r\n", 1, {"Q:\\B\\ | Q:\\B\\p1.jpg | JPG"}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ListCatalogue c;
        EXPECT_EQ(c.Import(k.lines), k.count);
        EXPECT_EQ(c.guard.Texts().last(),
                  QStringLiteral("Total %1 file system was created/imported.").arg(k.count) + QLatin1String(k.missing));
        EXPECT_EQ(c.Docs(), k.docs);
    }
}

TEST(FileListImport, NativeNamesAndASecondRunThatMakesNothing) {
    ListCatalogue c;
    const QByteArray native = (c.disk.file(QStringLiteral("A/x.txt")) + u';' + c.disk.file(QStringLiteral("A/z.pdf")) +
                               QStringLiteral("\n") + c.disk.file(QStringLiteral("K/k.pdf")) + u'\n')
                                  .toUtf8();
    EXPECT_EQ(c.Import(native), 2);
    EXPECT_EQ(c.Docs(), QStringList{"Q:\\A\\ | Q:\\A\\x.txt;Q:\\A\\z.pdf | "});
    EXPECT_EQ(c.Import(native), 0);
    EXPECT_EQ(c.Docs().size(), 1);
    EXPECT_EQ(c.guard.Pending(), 0);
}

// Lines as find, a file manager or a user writes them: "~/", file links
// with and without "localhost", and a name holding "\" beside the file it
// would lead to ("A/x\z.pdf" beside "A/x/z.pdf"), which is refused by name
// and never registered in the other file's place. A name with a colon is an
// ordinary name.
TEST(FileListImport, LinuxNamesAsUsersWriteThemAndNamesThatLeadElsewhere) {
    ListCatalogue c;
    c.disk.write(QStringLiteral("A/x\\z.pdf"), "named on Windows");
    c.disk.write(QStringLiteral("A/x/z.pdf"), "the other file");
    c.disk.write(QStringLiteral("C/IMG 10:30:15.jpg"), "a colon");
    // The test's home is a temporary directory of its own.
    QTemporaryDir home(QDir::homePath() + QStringLiteral("/listXXXXXX"));
    const QString inHome = home.filePath(QStringLiteral("h.pdf"));
    QFile f(inHome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("h") == 1);
    f.close();
    const QString refused = c.disk.file(QStringLiteral("A/x\\z.pdf"));
    const QByteArray lines = (refused + QStringLiteral("\n") + QStringLiteral("~/") + QDir::home().relativeFilePath(inHome) +
                              QStringLiteral("\nfile://localhost") + c.disk.file(QStringLiteral("A/x.txt")) +
                              QStringLiteral(";file://") + c.disk.file(QStringLiteral("A/y.rtf")) + u'\n' +
                              c.disk.file(QStringLiteral("C/IMG 10:30:15.jpg")) + u'\n')
                                 .toUtf8();
    EXPECT_EQ(c.Import(lines), 4);
    EXPECT_EQ(c.guard.Texts().last(),
              QStringLiteral("Total 4 file system was created/imported.\r\n") + refused +
                  QStringLiteral(" cannot be used: the name \"x\\z.pdf\" holds \"\\\", which would lead to another "
                                 "folder or file."));
    const QString h = PathUnit::fromNative(QFileInfo(inHome).path()) + u'\\';
    EXPECT_EQ(c.Docs(), (QStringList{h + QStringLiteral(" | ") + h + QStringLiteral("h.pdf | PDF"),
                                     QStringLiteral("Q:\\A\\ | Q:\\A\\x.txt;Q:\\A\\y.rtf | "),
                                     QStringLiteral("Q:\\C\\ | Q:\\C\\IMG 10:30:15.jpg | JPG")}));
}

TEST(FileListImport, AnEngineErrorImportsNothing) {
    ListCatalogue c;
    c.Insert(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON t03_files WHEN NEW.FullName_03 LIKE '%y.rtf%' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_EQ(c.Import("Q:\\A\\x.txt\r\nQ:\\A\\y.rtf\r\n"), -1);
    EXPECT_TRUE(c.guard.Texts().last().contains(QLatin1String("refused")));
    EXPECT_EQ(c.Docs(), QStringList{});
}

TEST(FileListImport, FromTheMenuThroughTheOpenDialog) {
    ListCatalogue c;
    const QString file = c.list.write(QStringLiteral("list.txt"), "Q:\\A\\x.txt\r\n");
    c.guard.OpenFile(PathUnit::fromNative(file)).Message(Prompt::IdOK);
    c.form.MenuItem(QStringLiteral("I_FromFileList"))->trigger();
    EXPECT_EQ(c.guard.Records().first().text, c.list.winPath());
    EXPECT_EQ(c.Docs(), QStringList{"Q:\\A\\ | Q:\\A\\x.txt | "});
    EXPECT_EQ(c.form.LabelFileCount->text(), QStringLiteral("2"));
    // A list that cannot be read says why.
    c.guard.OpenFile(c.list.winFile(QStringLiteral("none.txt"))).Message(Prompt::IdOK);
    c.form.MenuItem(QStringLiteral("I_FromFileList"))->trigger();
    EXPECT_EQ(c.guard.Pending(), 0);
}

// A list that a shell wrote on Linux (find … > list.txt: UTF-8 without a
// mark, LF) of files shared from other systems: a name with the private-use
// character that a Mac gives "?" on a Windows share, one with an emoji
// newer than the character tables, one with a Cyrillic "о" typed for the
// Latin one, and German and Czech names. Every file is found by its name.
TEST(FileListImport, NamesWithCharactersOfNoTextAreFound) {
    ListCatalogue c;
    const QStringList names = Utf8List({"M/Kdo to byl\uF025.pdf", "M/Srdce \U0001FA77.jpg", "M/T\u043Emsk.pdf",
                                        "M/Gewürze.pdf", "M/Úžina.pdf"});
    QStringList docs;
    const QByteArray list = c.ListOf(names, &docs);
    EXPECT_EQ(c.Import(list), names.size());
    EXPECT_EQ(c.Docs(), docs);
}

// A list that Notepad or a shell saved in UTF-8 without a mark, naming
// files whose only letter beyond ASCII ends an acronym ("Seznam PINů.pdf",
// which code page 1250 reads "Seznam PINĹŻ.pdf"): every file is found by
// its name. A name that leads to no file is named after the total, as the
// list was read, so that the user sees why nothing was made of it.
TEST(FileListImport, AcronymNamesInUtf8AreFoundAndANameOfNoFileIsShown) {
    ListCatalogue c;
    const QStringList names = Utf8List({"N/Seznam PINů.pdf", "N/Oprava HDDů.txt", "N/NJë.pdf"});
    QStringList docs;
    const QByteArray list = c.ListOf(names, &docs);
    EXPECT_EQ(c.Import(list), names.size());
    EXPECT_EQ(c.guard.Texts().last(), QStringLiteral("Total 3 file system was created/imported."));
    EXPECT_EQ(c.Docs(), docs);

    const QString gone = QStringLiteral("Q:\\N\\Seznam PUK\u016F.pdf");
    EXPECT_EQ(c.Import(gone.toUtf8() + "\n"), 0);
    EXPECT_EQ(c.guard.Texts().last(),
              QStringLiteral("Total 0 file system was created/imported.\r\nFile %1 does not exist.").arg(gone));
    EXPECT_EQ(c.Docs(), docs);
}
