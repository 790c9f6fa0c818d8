// The readers of users' files over a small corpus of files and mutations of
// them (bytes changed, cut, repeated, numbers at the edges of int put in):
// none may crash, hang or overflow. The mutations come from a fixed seed, so
// a failure repeats; each reader has a budget of a few thousand inputs or
// about two seconds, whichever ends first. Built with sanitizers, the same
// run finds what a plain build only survives.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <functional>

#include "HtmlToText.h"
#include "LngModule.h"
#include "PathUnit.h"
#include "PageScript.h"
#include "PeriodicalExplore.h"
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
void Fuzz(const QString& folder, const std::function<void(const QByteArray&)>& read) {
    const QList<QByteArray> seeds = Corpus(folder);
    ASSERT_FALSE(seeds.isEmpty()) << qPrintable(folder);
    for (const QByteArray& s : seeds) read(s);
    QRandomGenerator rng(20261214);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kMaxInputs && clock.elapsed() < kBudgetMs; ++i)
        read(Mutate(seeds[static_cast<int>(rng.bounded(static_cast<quint32>(seeds.size())))], rng));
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

}  // namespace
