// The RIS import and the export run by the catalogue object alone, with no
// window: the hooks see the progress and the last document, and a cancel
// given through the progress leaves the catalogue and the files as they were.
#include "Catalogue.h"
#include "CatalogueFixture.h"
#include "CreateTab.h"
#include "ExchangeHooks.h"
#include "FSKey.h"
#include "ScriptedPrompts.h"
#include "UExport.h"

namespace {

// A catalogue of the shipped tables, with no set yet, in a temporary
// directory; drive Q: is a second temporary directory.
struct DataCatalogue {
    DataCatalogue() {
        PathUnit::setDrive(u'Q', disk.path());
        for (const char* d : {"d1", "d2", "d3"}) disk.mkdir(QLatin1String(d));
        catalogue.Database->SetPath(dir.winPath());
        EXPECT_TRUE(catalogue.Database->Open());
        TCreateTables ct(catalogue.Database, QStringLiteral(LV_DATA_DIR "/tables.sql"), nullptr);
        EXPECT_TRUE(ct.CreateMissing(dir.winPath()));
        EXPECT_TRUE(catalogue.OpenTables());
    }
    ~DataCatalogue() { PathUnit::removeDrive(u'Q'); }
    int Count(const char* table) {
        return Scalar(*catalogue.Database, QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
    }
    // n references in the folders Q:\d1\ ... of the temporary drive.
    QString RisFile(int n) {
        QByteArray text;
        for (int i = 1; i <= n; ++i)
            text += "TY  - JOUR\r\nA1  - Author" + QByteArray::number(i) + ", A.\r\nT1  - Title " +
                    QByteArray::number(i) + "\r\nL4  - Q:\\d" + QByteArray::number(i) + "\\\r\nER  - \r\n";
        return PathUnit::fromNative(dir.write(QStringLiteral("in.ris"), text));
    }

    ScriptedPrompts guard;  // an unscripted prompt fails the test
    TestDir dir, disk;
    TCatalogue catalogue;
};

constexpr int kAtTheEnd = -2;

// Progress hooks that record the steps and cancel from the step cancelAt on
// (from every step when once is false, at that one alone when it is true;
// kAtTheEnd: at the last step alone).
struct StepLog {
    TProgressHooks Hooks(int cancelAt = -1, bool once = false) {
        TProgressHooks h;
        h.Step = [this, cancelAt, once](int done, int total) {
            steps << QStringLiteral("%1/%2").arg(done).arg(total);
            if (cancelAt == kAtTheEnd) return done != total;
            return cancelAt < 0 || (once ? done != cancelAt : done < cancelAt);
        };
        h.End = [this] { ++ends; };
        return h;
    }
    QStringList steps;
    int ends = 0;
};

}  // namespace

TEST(CatalogueExchange, ImportWithoutAWindow) {
    DataCatalogue m;
    const QString file = m.RisFile(2);
    StepLog log;
    QList<int> finished;
    TRISImportHooks hooks;
    hooks.Progress = log.Hooks();
    hooks.Finished = [&](bool committed, int id01, int id02, int id03) { finished = {committed, id01, id02, id03}; };
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    EXPECT_EQ(m.catalogue.ImportRIS(file, hooks), 2);
    EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("2 files were imported from RIS format.")});
    // The catalogue had no set: it got one, and the documents went into it.
    EXPECT_EQ(m.Count("t01_set"), 1);
    EXPECT_EQ(m.Count("t03_files"), 2);
    EXPECT_EQ(m.Count("t06_author"), 2);
    EXPECT_EQ(Scalar(*m.catalogue.Database, QStringLiteral("SELECT Directory_03 FROM t03_files WHERE Id_03=2")).toString(),
              QStringLiteral("Q:\\d2\\"));
    const int disk = Scalar(*m.catalogue.Database, QStringLiteral("SELECT Id_02 FROM t02_disk")).toInt();
    EXPECT_EQ(finished, (QList<int>{1, 1, disk, 2}));
    EXPECT_EQ(log.steps, (QStringList{QStringLiteral("0/10"), QStringLiteral("10/10")}));
    EXPECT_EQ(log.ends, 1);
    // The tables were read again.
    EXPECT_EQ(m.catalogue.TableFile->RecordCount(), 2);
}

TEST(CatalogueExchange, ACancelThroughTheProgressImportsNothing) {
    struct Case {
        const char* what;
        int cancelAt;
        bool once;
    } cases[] = {
        {"at the first step", 0, false},
        {"part-way, answered once", 256, true},
        {"while the last lines were read", kAtTheEnd, true},
    };
    for (const Case& c : cases) {
        DataCatalogue m;
        const QString file = m.RisFile(100);  // 500 lines
        StepLog log;
        QList<int> finished;
        TRISImportHooks hooks;
        hooks.Progress = log.Hooks(c.cancelAt, c.once);
        hooks.Finished = [&](bool committed, int, int, int id03) { finished = {committed, id03}; };
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        EXPECT_EQ(m.catalogue.ImportRIS(file, hooks), -1) << c.what;
        EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("The import was cancelled; nothing was imported.")}) << c.what;
        EXPECT_EQ(m.Count("t03_files"), 0) << c.what;
        EXPECT_EQ(m.Count("t06_author"), 0) << c.what;
        EXPECT_EQ(m.Count("t02_disk"), 0) << c.what;
        EXPECT_EQ(finished, (QList<int>{0, 0})) << c.what;
        EXPECT_EQ(log.ends, 1) << c.what;
    }
}

TEST(CatalogueExchange, ExportWithoutAWindow) {
    DataCatalogue m;
    {
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        ASSERT_EQ(m.catalogue.ImportRIS(m.RisFile(3), TRISImportHooks()), 3);
    }
    TExportRequest request;
    request.Keys = QStringList{MakeFSKey(1, 1, 1), MakeFSKey(1, 1, 77), MakeFSKey(1, 1, 3)};
    request.FileSetting = QStringLiteral("Q:\\out.ris");

    // Cancelled while reading or while writing: no file and no message.
    for (int cancelAt : {0, 3}) {
        StepLog log;
        TExportHooks hooks;
        hooks.Progress = log.Hooks(cancelAt);
        EXPECT_EQ(m.catalogue.ExportDocuments(request, hooks), -1) << cancelAt;
        EXPECT_FALSE(QFile::exists(m.disk.file(QStringLiteral("out.ris")))) << cancelAt;
    }

    // Without a file hook each file is written new; a key without its
    // document is skipped and named.
    StepLog log;
    TExportHooks hooks;
    hooks.Progress = log.Hooks();
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    EXPECT_EQ(m.catalogue.ExportDocuments(request, hooks), 2);
    EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("2 documents were exported to 1 files.\r\n1 selected entries were "
                                                     "skipped (their documents no longer exist): ") +
                                      MakeFSKey(1, 1, 77).trimmed()});
    EXPECT_EQ(log.steps, (QStringList{QStringLiteral("0/6"), QStringLiteral("3/6")}));
    const QByteArray bytes = m.disk.read(QStringLiteral("out.ris"));
    EXPECT_TRUE(bytes.startsWith("\r\nTY  - GEN\r\nA1  - Author1, A.\r\nT1  - Title 1\r\nAV  - Q:\\d1\\: ")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("T1  - Title 3")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("T1  - Title 2")) << bytes.constData();

    // No file set: the chooser is asked, starting in the first document's
    // folder; without a choice nothing is written. A "#\" setting gives a
    // file in each document's folder.
    request.FileSetting.clear();
    QString startDir;
    hooks.ChooseFile = [&startDir](const QString& dir, QString&) {
        startDir = dir;
        return false;
    };
    EXPECT_EQ(m.catalogue.ExportDocuments(request, hooks), -1);
    EXPECT_EQ(startDir, QStringLiteral("Q:\\d1\\"));
    request.FileSetting = QStringLiteral("#\\list.txt");
    sp.Message(Prompt::IdOK);
    EXPECT_EQ(m.catalogue.ExportDocuments(request, hooks), 2);
    EXPECT_TRUE(m.disk.read(QStringLiteral("d3/list.txt")).contains(": Title 3 -")) << m.disk.read(QStringLiteral("d3/list.txt")).constData();
    EXPECT_EQ(Export::FileOfDocument(request.FileSetting, QStringLiteral("Q:\\d1\\")), QStringLiteral("Q:\\d1\\list.txt"));
}
