// The readers of users' files and of what servers send over a small corpus
// of real files and mutations of them (bytes changed, cut, repeated,
// numbers at the edges of int put in): none may crash, hang or overflow. The mutations come from a fixed seed, so
// a failure repeats; each reader has a budget of a few thousand inputs or
// about two seconds, whichever ends first. Built with sanitizers, the same
// run finds what a plain build only survives.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <functional>

#include "DbfFile.h"
#include "FTextView.h"
#include "HtmlToText.h"
#include "LngModule.h"
#include "NetTransfer.h"
#include "ParadoxFile.h"
#include "PathUnit.h"
#include "PageScript.h"
#include "PeriodicalExplore.h"
#include "Prompt.h"
#include "RawServers.h"
#include "Rtf.h"
#include "SectionStrings.h"
#include "SelectionFile.h"
#include "TextFile.h"
#include "URIS.h"

namespace {

constexpr int kMaxInputs = 3000;
constexpr qint64 kBudgetMs = 2000;

QList<QByteArray> Corpus(const QString& folder) {
    QList<QByteArray> seeds;
    const QDir dir(QStringLiteral(LV_FIXTURES_DIR "/fuzz/") + folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) seeds << f.readAll();
    }
    return seeds;
}

// One mutation of input: the kinds that once made readers hang or overflow
// (long repeats, numbers at the edges, stray delimiters) besides plain
// byte noise.
QByteArray Mutate(QByteArray input, QRandomGenerator& rng) {
    static const char* const tokens[] = {"2147483647", "-2147483648", "2147483648", "4294967296", "-1", "0",
                                         "1e9", "12abc", "{", "}", "\\", "\r", "\n", "\r\n", "=", ",", ";",
                                         "<", ">", "&", "\xEF\xBB\xBF", "\xFF\xFE", "\x00", "  - "};
    const int steps = 1 + static_cast<int>(rng.bounded(4));
    for (int s = 0; s < steps; ++s) {
        const qsizetype n = input.size();
        const qsizetype at = n ? static_cast<qsizetype>(rng.bounded(static_cast<quint32>(n))) : 0;
        switch (rng.bounded(5)) {
            case 0:  // a byte changed
                if (n) input[at] = static_cast<char>(rng.bounded(256));
                break;
            case 1: {  // a token put in
                const char* t = tokens[rng.bounded(static_cast<quint32>(std::size(tokens)))];
                input.insert(at, t, qMax<qsizetype>(1, qstrlen(t)));
                break;
            }
            case 2:  // a piece cut out
                if (n) input.remove(at, 1 + static_cast<qsizetype>(rng.bounded(static_cast<quint32>(qMin<qsizetype>(64, n - at)))));
                break;
            case 3: {  // a piece repeated many times
                const qsizetype len = qMin<qsizetype>(n - at, 1 + static_cast<qsizetype>(rng.bounded(16)));
                if (len > 0) input.insert(at, input.mid(at, len).repeated(1 + static_cast<qsizetype>(rng.bounded(2000))));
                break;
            }
            default:  // cut short
                input.truncate(at);
        }
    }
    return input;
}

// Runs read over every seed and then over mutations until the budget ends.
void Fuzz(const QList<QByteArray>& seeds, const std::function<void(const QByteArray&)>& read) {
    ASSERT_FALSE(seeds.isEmpty());
    for (const QByteArray& s : seeds) read(s);
    QRandomGenerator rng(20261214);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kMaxInputs && clock.elapsed() < kBudgetMs; ++i)
        read(Mutate(seeds[static_cast<int>(rng.bounded(static_cast<quint32>(seeds.size())))], rng));
}

void Fuzz(const QString& folder, const std::function<void(const QByteArray&)>& read) {
    const QList<QByteArray> seeds = Corpus(folder);
    ASSERT_FALSE(seeds.isEmpty()) << qPrintable(folder);
    Fuzz(seeds, read);
}

// A table and the file beside it (its memos), as read from the corpus.
struct TableFiles {
    QByteArray table, beside;
};

// The tables of a corpus folder with the files beside them, each also cut
// at two thirds as a copy that stopped short leaves it.
QList<TableFiles> TableCorpus(const QString& folder, const QString& ext, const QString& besideExt) {
    QList<TableFiles> seeds;
    const QDir dir(QStringLiteral(LV_FIXTURES_DIR "/fuzz/") + folder);
    const auto read = [&](const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const QString& name : dir.entryList({QStringLiteral("*.") + ext}, QDir::Files, QDir::Name)) {
        const TableFiles whole{read(name), read(QFileInfo(name).completeBaseName() + u'.' + besideExt)};
        seeds << whole << TableFiles{whole.table.left(whole.table.size() * 2 / 3), whole.beside};
    }
    return seeds;
}

// Runs read over table files written beside each other: the seeds, then
// mutations of the table or, one time in four, of the file beside it.
void FuzzTables(const QString& folder, const QString& ext, const QString& besideExt,
                const std::function<void(const QString& table, bool whole)>& read) {
    const QList<TableFiles> seeds = TableCorpus(folder, ext, besideExt);
    ASSERT_FALSE(seeds.isEmpty()) << qPrintable(folder);
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("t.") + ext), beside = dir.filePath(QStringLiteral("t.") + besideExt);
    const auto run = [&](const TableFiles& files, bool whole) {
        for (const auto& [path, bytes] : {std::pair{table, files.table}, std::pair{beside, files.beside}}) {
            QFile::remove(path);
            if (bytes.isEmpty()) continue;
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) ADD_FAILURE() << "cannot write " << qPrintable(path);
        }
        read(table, whole);
    };
    // Whole seeds come at even places: they must read.
    for (qsizetype i = 0; i < seeds.size(); ++i) run(seeds[i], i % 2 == 0);
    QRandomGenerator rng(20261215);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kMaxInputs && clock.elapsed() < kBudgetMs; ++i) {
        TableFiles files = seeds[static_cast<int>(rng.bounded(static_cast<quint32>(seeds.size())))];
        if (!files.beside.isEmpty() && rng.bounded(4) == 0) files.beside = Mutate(files.beside, rng);
        else files.table = Mutate(files.table, rng);
        run(files, false);
    }
}

// A reader that takes a file: each input written to one file in a
// temporary directory.
struct FileInput {
    QTemporaryDir dir;
    QString path;
    explicit FileInput(const QString& name) : path(dir.filePath(name)) {}
    const QString& Write(const QByteArray& bytes) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << qPrintable(path);
        return path;
    }
};

TEST(ReaderFuzz, Rtf) {
    Fuzz(QStringLiteral("rtf"), [](const QByteArray& bytes) {
        QTextDocument doc;
        const Rtf::ReadResult r = Rtf::Read(bytes, &doc);
        EXPECT_EQ(r.ok, Rtf::IsRtf(bytes));
        // What was read is written again without harm.
        if (r.ok) {
            EXPECT_TRUE(Rtf::IsRtf(Rtf::Write(&doc)));
        }
    });
}

TEST(ReaderFuzz, HtmlToText) {
    FileInput in(QStringLiteral("page.htm"));
    Fuzz(QStringLiteral("html"), [&](const QByteArray& bytes) {
        QStringList lines;
        EXPECT_TRUE(HtmlFileToText(in.Write(bytes), lines));
    });
}

TEST(ReaderFuzz, Ris) {
    FileInput in(QStringLiteral("refs.ris"));
    Fuzz(QStringLiteral("ris"), [&](const QByteArray& bytes) {
        const TextFile::ReadResult r = TextFile::read(in.Write(bytes));
        ASSERT_TRUE(r.ok);
        TRISimport rec;
        for (const QString& line : r.lines) {
            if (!rec.AddLine(line)) continue;
            const TRISDocument doc = DocumentOfRecord(rec);
            (void)doc;
            rec.ClearRecord();
        }
    });
}

TEST(ReaderFuzz, PageScript) {
    FileInput in(QStringLiteral("page.scr"));
    Fuzz(QStringLiteral("scr"), [&](const QByteArray& bytes) {
        const PageScript::Values v = PageScript::Read(in.Write(bytes));
        EXPECT_TRUE(v.exists);
        if (v.hasRotate) {
            EXPECT_GE(PageScript::RotationOf(v.rotate), -1);
        }
    });
}

TEST(ReaderFuzz, SectionFiles) {
    FileInput in(QStringLiteral("selects.sql"));
    Fuzz(QStringLiteral("sections"), [&](const QByteArray& bytes) {
        TSectionStrings s;
        ASSERT_TRUE(s.LoadFromFile(in.Write(bytes)));
        QStringList lines;
        for (const QString& name : s.Sections) {
            s.GetSection(name, lines);
            EXPECT_LE(lines.size(), s.size());
        }
    });
}

TEST(ReaderFuzz, SelectionFiles) {
    FileInput in(QStringLiteral("sel.dat"));
    Fuzz(QStringLiteral("sel"), [&](const QByteArray& bytes) {
        QStringList keys;
        int skipped = 0;
        ASSERT_TRUE(SelectionFile::Load(in.Write(bytes), keys, nullptr, &skipped));
        for (const QString& k : keys) {
            QString again;
            EXPECT_TRUE(SelectionFile::KeyOfLine(k, again)) << qPrintable(k);
        }
    });
}

TEST(ReaderFuzz, PatternFiles) {
    FileInput in(QStringLiteral("pattern.fps"));
    Fuzz(QStringLiteral("fps"), [&](const QByteArray& bytes) {
        PerExp::TPattern pattern;
        QString error;
        PerExp::LoadPatternFile(in.Write(bytes), pattern, &error);
        // Bounded by the lines present, whatever the count says.
        EXPECT_LE(pattern.order.size(), bytes.count('\n') + bytes.count('\r') + 1);
        const PerExp::Values parts = PerExp::Explore(QStringLiteral("Journal, 12 3 1999"), pattern.order, pattern.seps);
        (void)parts;
    });
}

TEST(ReaderFuzz, LanguageModules) {
    FileInput in(QStringLiteral("Fuzz409.lng"));
    const QString oldFolder = LngProgramFolder;
    LngProgramFolder = PathUnit::fromNative(in.dir.path()) + u'\\';
    Fuzz(QStringLiteral("lng"), [&](const QByteArray& bytes) {
        in.Write(bytes);
        // A module of its own for each input: a shared one keeps the code
        // it loaded first.
        TLngModule module(QStringLiteral("Fuzz"));
        module.LoadLanguage(409);
        ASSERT_EQ(module.LangCode, 409);
        for (const int id : {-1, 0, 1, 120, 2147483647, -2147483647 - 1}) {
            const QString text = module.GetLngText(id);
            // The rest of the first line of the id, or the id in brackets.
            const QString key = QString::number(id) + u'=';
            const auto line = std::find_if(module.cbegin(), module.cend(), [&](const QString& l) { return l.startsWith(key); });
            EXPECT_EQ(text, line == module.cend() ? u'[' + QString::number(id) + u']' : line->mid(key.size())) << id;
            EXPECT_EQ(module.GetLngTextCap(id, u':').size(), text.size() + 1);
        }
    });
    LngProgramFolder = oldFolder;
}

TEST(ReaderFuzz, DbaseTables) {
    FuzzTables(QStringLiteral("dbf"), QStringLiteral("dbf"), QStringLiteral("dbt"), [](const QString& path, bool whole) {
        const qint64 size = QFileInfo(path).size();
        QVector<QVariant> first;
        {
            Dbf::Table t;
            const bool opened = t.Open(path, false);
            EXPECT_TRUE(opened || !whole) << qPrintable(t.Error());
            if (!opened) return;
            // A record takes one byte at least.
            EXPECT_LE(t.RecordCount(), size);
            QVector<QVariant> values;
            for (int r = 0; r < t.RecordCount(); ++r) {
                const bool read = t.Read(r, values);
                EXPECT_TRUE(read || !whole) << qPrintable(t.Error());
                if (!read) return;
                if (r == 0) first = values;
            }
            if (first.isEmpty()) return;
        }
        // What was read goes back in its place, memos included.
        Dbf::Table t;
        const bool written = t.Open(path, true) && t.Write(0, first);
        EXPECT_TRUE(written || !whole) << qPrintable(t.Error());
    });
}

TEST(ReaderFuzz, ParadoxTables) {
    FuzzTables(QStringLiteral("paradox"), QStringLiteral("db"), QStringLiteral("mb"), [](const QString& path, bool whole) {
        QList<Dbf::FieldDef> fields;
        QVector<QVector<QVariant>> records;
        QString error;
        const bool read = Paradox::ReadTable(path, fields, records, &error);
        EXPECT_TRUE(read || !whole) << qPrintable(error);
        if (!read) {
            EXPECT_FALSE(error.isEmpty());
            return;
        }
        for (const QVector<QVariant>& record : records) ASSERT_EQ(record.size(), fields.size());
    });
}

namespace {

// Says OK to every message box; any other prompt is a fault of the test.
class AnswerOK : public Prompt::Responder {
public:
    int MessageBox(const QString&, const QString&, Prompt::DlgType, Prompt::Buttons) override { return Prompt::IdOK; }
    bool InputQuery(const QString&, const QString& prompt, QString&) override { return unexpected(prompt); }
    bool OpenFile(const Prompt::FileRequest& r, QString&) override { return unexpected(r.caption); }
    bool OpenFiles(const Prompt::FileRequest& r, QStringList&) override { return unexpected(r.caption); }
    bool SaveFile(const Prompt::FileRequest& r, QString&) override { return unexpected(r.caption); }
    QString SelectFolder(const QString& caption, const QString&) override {
        unexpected(caption);
        return {};
    }
    int RunModal(QDialog*) override { return unexpected(QStringLiteral("a dialog")) ? 1 : 2; }

private:
    static bool unexpected(const QString& what) {
        ADD_FAILURE() << "unexpected prompt: " << qPrintable(what);
        return false;
    }
};

}  // namespace

TEST(ReaderFuzz, MemoPanelIni) {
    const QString file = PathUnit::toNative(TextView::MemoPanelFile());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    AnswerOK answer;
    Prompt::Responder* const old = Prompt::CurrentResponder();
    Prompt::SetResponder(&answer);
    Fuzz(QStringLiteral("memopanel"), [&](const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
        f.close();
        TFormTextView view;
        // No more buttons than the file has lines.
        EXPECT_LE(view.InsertButtons().size(), bytes.count('\n') + bytes.count('\r') + 1);
    });
    Prompt::SetResponder(old);
}

namespace {

// Transfers that stop soon when a mutated answer leaves the client waiting.
struct QuickTransfers {
    NetTransfer::Settings old = NetTransfer::settings();
    QuickTransfers() {
        NetTransfer::settings().connectTimeoutMs = 2000;
        NetTransfer::settings().lowSpeedTimeSec = 2;
    }
    ~QuickTransfers() { NetTransfer::settings() = old; }
};

// An answer whose redirect leads off this server is pointed back at it:
// the runs stay on 127.0.0.1.
QByteArray KeepRedirectsHere(const QByteArray& answer) {
    QList<QByteArray> lines = answer.split('\n');
    for (QByteArray& line : lines) {
        if (!line.toLower().startsWith("location:")) continue;
        const QByteArray to = line.mid(9).trimmed();
        if (!to.startsWith('/') || to.startsWith("//") || to.contains('\\')) line = "Location: /scans/\r";
    }
    return lines.join('\n');
}

}  // namespace

TEST(ReaderFuzz, HttpAnswers) {
    RawHttpServer server;
    ASSERT_TRUE(server.Start());
    QuickTransfers quick;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("page.htm"));
    Fuzz(QStringLiteral("http"), [&](const QByteArray& bytes) {
        server.SetBytes(KeepRedirectsHere(bytes));
        QFile::remove(target);
        NetTransfer::HttpGet get;
        get.url = QStringLiteral("http://127.0.0.1:%1/scans/page.htm").arg(server.Port());
        get.allowHttps = false;
        const NetTransfer::Result r = NetTransfer::Get(get, target);
        // A page comes whole or not at all, and nothing is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), r.ok() ? QStringList{QStringLiteral("page.htm")} : QStringList());
        EXPECT_EQ(r.ok(), r.error.isEmpty()) << qPrintable(r.error);
    });
}

TEST(ReaderFuzz, FtpListings) {
    RawFtpServer server;
    ASSERT_TRUE(server.Start());
    QuickTransfers quick;
    Fuzz(QStringLiteral("ftp"), [&](const QByteArray& bytes) {
        server.SetBytes(bytes);
        NetTransfer::FtpClient client;
        // The login reads the listing of the login folder.
        NetTransfer::Result r = client.Connect(
            {QStringLiteral("127.0.0.1:%1").arg(server.Port()), QStringLiteral("user"), QStringLiteral("secret"), true});
        ASSERT_TRUE(r.ok()) << qPrintable(r.error);
        QStringList names;
        r = client.NameList({QStringLiteral("scans")}, names);
        ASSERT_TRUE(r.ok()) << qPrintable(r.error);
        // A listing comes in ASCII, where a lone CR ends a line as well.
        EXPECT_LE(names.size(), bytes.count('\n') + bytes.count('\r') + 1);
        for (const QString& name : names) {
            EXPECT_FALSE(name.isEmpty() || name.contains(u'\n'));
            if (!NetTransfer::IsSafeRemoteName(name)) continue;
            // What the session window may offer, and ask the server about.
            EXPECT_NE(name, QStringLiteral("."));
            EXPECT_NE(name, QStringLiteral(".."));
            EXPECT_FALSE(name.contains(u'/') || name.contains(u'\\') || name.contains(u'\r')) << qPrintable(name);
            QString text;
            EXPECT_TRUE(client.Detail({QStringLiteral("scans")}, name, text).ok());
            break;
        }
    });
}

}  // namespace
