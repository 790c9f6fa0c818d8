// The keyword search and the storing of its results beside plain tools
// doing the same work:
// - scanning a 2 MB text against 50,000 keywords and 20,000 phrases held in
//   memory, beside `LC_ALL=C grep -F -o -i -f` with the same patterns
//   (with -w grep tries every pattern again at each word and takes minutes);
// - natural text of 2, 4 and 20 MB (words drawn by their frequency, as in
//   prose, so that a few words occur everywhere) against the same number of
//   keywords and of phrases, most of them absent but begun by common words,
//   beside `LC_ALL=C grep -F -o -i -f` with the same patterns;
// - storing the results of 1,000 documents (keywords, phrases and 2,000
//   words each, one transaction per document), beside a plain prepared
//   INSERT OR IGNORE.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <vector>

#include "CreateTab.h"
#include "KeywordEngine.h"
#include "KeywordStore.h"
#include "PathUnit.h"
#include "SqlDataSet.h"

namespace {

// Directory for the text, pattern, output and database files; main makes it before any Build call
// and deletes it after the run, so every path below relies on it being set first.
QTemporaryDir* g_dir = nullptr;
// 80,000 distinct lowercase words from BuildText; the first 50,000 are the keywords of both
// dictionaries, and TZipf ranks index into it.
QStringList g_vocabulary;
// The 2 MB uniform text, searched in memory by BM_Scan_Engine and written to text.txt for grep.
QStringList g_lines;
KeywordEngine::TDictionaries g_dict;

// Length is 3 to 10, since bounded(8) yields 0 to 7, and each letter is one of a to z.
QString RandomWord(QRandomGenerator& rng) {
    const int len = 3 + static_cast<int>(rng.bounded(8));
    QString w;
    for (int i = 0; i < len; ++i) w += QChar(u'a' + static_cast<char16_t>(rng.bounded(26)));
    return w;
}

// Lines of about 80 characters with capitals and stops, megabytes of them,
// of the vocabulary's words as draw picks them.
QStringList TextLines(int megabytes, QRandomGenerator& rng, const std::function<int()>& draw) {
    QStringList lines;
    qsizetype size = 0;
    while (size < qsizetype(megabytes) * 1024 * 1024) {
        QString line;
        while (line.size() < 80) {
            QString w = g_vocabulary[draw()];
            // About one word in ten gets a capital first letter, and about one in twelve is
            // followed by ". " instead of a space.
            if (rng.bounded(10) == 0) w[0] = w[0].toUpper();
            line += w + (rng.bounded(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" "));
        }
        // The +1 counts the newline that join later puts between lines, so size follows the
        // written file's length (all ASCII, so characters equal bytes); a line ends once it
        // reaches 80 characters, and the loop stops at the first line that brings size to the
        // limit.
        size += line.size() + 1;
        lines << line;
    }
    return lines;
}

void BuildText() {
    // Fixed seed, so vocabulary, text and dictionary are the same on every run.
    QRandomGenerator rng(42);
    QSet<QString> seen;
    // A word drawn twice is skipped and drawing goes on until 80,000 distinct ones exist.
    while (g_vocabulary.size() < 80000) {
        const QString w = RandomWord(rng);
        if (!seen.contains(w)) {
            seen.insert(w);
            g_vocabulary << w;
        }
    }
    // 2 MB of text, every word as likely as any other.
    g_lines = TextLines(2, rng, [&] { return static_cast<int>(rng.bounded(g_vocabulary.size())); });
    // Keywords are added in sorted order.
    QStringList keywords = g_vocabulary.mid(0, 50000);
    keywords.sort();
    for (const QString& k : keywords) g_dict.AddKeyword(k);
    // Phrases of two or three words, half of them taken from the text.
    QList<QPair<QString, QString>> phrases;
    for (int i = 0; i < 20000; ++i) {
        QString phrase;
        if (i % 2 == 0) {
            // A random line lowercased and split at spaces; mid(1, 2) skips its first word and
            // joins the next two, e.g. "Foo bar Baz qux" gives "bar baz".
            const QStringList words = g_lines[static_cast<int>(rng.bounded(g_lines.size()))].toLower().split(u' ');
            phrase = words.mid(1, 2).join(u' ');
        } else {
            phrase = g_vocabulary[static_cast<int>(rng.bounded(g_vocabulary.size()))] + u' ' +
                     g_vocabulary[static_cast<int>(rng.bounded(g_vocabulary.size()))];
        }
        // Paired with its first word (everything before the first space), so that the sort below
        // orders by first word, then by phrase, and AddPhrase receives both.
        phrases.append({phrase.section(u' ', 0, 0), phrase});
    }
    std::sort(phrases.begin(), phrases.end());
    for (const auto& [w, p] : phrases) g_dict.AddPhrase(w, p);

    QFile text(g_dir->filePath(QStringLiteral("text.txt")));
    text.open(QIODevice::WriteOnly);
    // Lines joined by newlines with no newline after the last; the patterns file below holds the
    // keywords, then the phrases, one a line, as grep -f reads them.
    text.write(g_lines.join(u'\n').toUtf8());
    QFile patterns(g_dir->filePath(QStringLiteral("patterns.txt")));
    patterns.open(QIODevice::WriteOnly);
    QStringList all = keywords;
    for (const auto& [w, p] : phrases) all << p;
    patterns.write(all.join(u'\n').toUtf8());
}

void BM_Scan_Engine(benchmark::State& state) {
    for (auto _ : state) {
        KeywordEngine::TWordList list;
        // The word list starts empty each round; the counters are overwritten every round with the
        // counts from the same input.
        const auto found = KeywordEngine::Search(g_dict, g_lines, list);
        benchmark::DoNotOptimize(found.keywords.size() + found.phrases.size());
        state.counters["keywords"] = static_cast<double>(found.keywords.size());
        state.counters["phrases"] = static_cast<double>(found.phrases.size());
    }
}

// A new process each round, so grep's start-up and its reading of the pattern file fall inside the
// timing; -F takes patterns as fixed strings, -o prints each match on its own line, -i ignores
// case.
void BM_Scan_Grep(benchmark::State& state) {
    for (auto _ : state) {
        QProcess grep;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        grep.setProcessEnvironment(env);
        // A real file: grep stops at the first match when its output is
        // the null device.
        grep.setStandardOutputFile(g_dir->filePath(QStringLiteral("grep-out.txt")));
        grep.start(QStringLiteral("grep"), {QStringLiteral("-F"), QStringLiteral("-o"), QStringLiteral("-i"),
                                             QStringLiteral("-f"),
                                             g_dir->filePath(QStringLiteral("patterns.txt")),
                                             g_dir->filePath(QStringLiteral("text.txt"))});
        // Waits with no time limit.
        grep.waitForFinished(-1);
    }
}

// ----------------------------------------------------------- natural text

QStringList g_natural;  // 20 MB of lines
// Same 50,000 keywords as g_dict, but phrases drawn against the natural text.
KeywordEngine::TDictionaries g_naturalDict;

// Word ranks drawn with the frequencies of prose (the r-th word about 1/r
// as often as the first).
class TZipf {
public:
    // cumulative_[r] is 1 + 1/2 + ... + 1/(r+1); for 3 words it holds {1, 1.5, 1.833}.
    explicit TZipf(int words) : cumulative_(static_cast<size_t>(words)) {
        double sum = 0;
        for (int r = 0; r < words; ++r) cumulative_[static_cast<size_t>(r)] = sum += 1.0 / (r + 1);
    }
    int Draw(QRandomGenerator& rng) const {
        // x lies in [0, total), so lower_bound always finds an entry and the rank is below words;
        // with 3 words, x = 1.2 gives rank 1, and rank 0 comes up with chance 1/1.833, about 0.55.
        const double x = rng.generateDouble() * cumulative_.back();
        return static_cast<int>(std::lower_bound(cumulative_.begin(), cumulative_.end(), x) - cumulative_.begin());
    }

private:
    std::vector<double> cumulative_;
};

QString NaturalFile(int megabytes) { return g_dir->filePath(QStringLiteral("natural%1.txt").arg(megabytes)); }

// The prefix of g_natural up to the size, checked before each line is added; 20 gives every line,
// because g_natural was built to the same limit by the same count, and 2 and 4 MB are the start of
// the 20 MB text.
QStringList NaturalLines(int megabytes) {
    QStringList lines;
    qsizetype size = 0;
    for (const QString& l : g_natural) {
        if (size >= qsizetype(megabytes) * 1024 * 1024) break;
        size += l.size() + 1;
        lines << l;
    }
    return lines;
}

void BuildNatural() {
    // Its own seed, so the natural text does not depend on how many draws BuildText used.
    QRandomGenerator rng(7);
    const TZipf zipf(static_cast<int>(g_vocabulary.size()));
    g_natural = TextLines(20, rng, [&] { return zipf.Draw(rng); });
    QStringList keywords = g_vocabulary.mid(0, 50000);
    keywords.sort();
    for (const QString& k : keywords) g_naturalDict.AddKeyword(k);
    // Phrases: one in ten taken from the text; the others a common word
    // followed by any word, which the text mostly does not hold.
    QList<QPair<QString, QString>> phrases;
    for (int i = 0; i < 20000; ++i) {
        QString phrase;
        if (i % 10 == 0) {
            const QStringList words = g_natural[static_cast<int>(rng.bounded(g_natural.size()))].toLower().split(u' ');
            phrase = words.mid(1, 2).join(u' ');
        } else {
            // The rank modulo 2000 keeps the first word among the 2,000 most frequent; ranks of
            // 2000 and above wrap into that range, and the second word is uniform over all 80,000.
            phrase = g_vocabulary[zipf.Draw(rng) % 2000] + u' ' +
                     g_vocabulary[static_cast<int>(rng.bounded(g_vocabulary.size()))];
        }
        phrases.append({phrase.section(u' ', 0, 0), phrase});
    }
    std::sort(phrases.begin(), phrases.end());
    for (const auto& [w, p] : phrases) g_naturalDict.AddPhrase(w, p);

    // Each file is a prefix of the same lines, as BM_Natural_Engine reads them through
    // NaturalLines.
    for (int mb : {2, 4, 20}) {
        QFile text(NaturalFile(mb));
        text.open(QIODevice::WriteOnly);
        text.write(NaturalLines(mb).join(u'\n').toUtf8());
    }
    QFile patterns(g_dir->filePath(QStringLiteral("natural-patterns.txt")));
    patterns.open(QIODevice::WriteOnly);
    QStringList all = keywords;
    for (const auto& [w, p] : phrases) all << p;
    patterns.write(all.join(u'\n').toUtf8());
}

void BM_Natural_Engine(benchmark::State& state) {
    // Lines are taken before the loop, so only Search is timed.
    const QStringList lines = NaturalLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KeywordEngine::TWordList list;
        const auto found = KeywordEngine::Search(g_naturalDict, lines, list);
        benchmark::DoNotOptimize(found.keywords.size() + found.phrases.size());
        state.counters["keywords"] = static_cast<double>(found.keywords.size());
        state.counters["phrases"] = static_cast<double>(found.phrases.size());
    }
}

void BM_Natural_Grep(benchmark::State& state) {
    const QString file = NaturalFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QProcess grep;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        grep.setProcessEnvironment(env);
        grep.setStandardOutputFile(g_dir->filePath(QStringLiteral("grep-out.txt")));
        grep.start(QStringLiteral("grep"), {QStringLiteral("-F"), QStringLiteral("-o"), QStringLiteral("-i"),
                                             QStringLiteral("-f"),
                                             g_dir->filePath(QStringLiteral("natural-patterns.txt")), file});
        grep.waitForFinished(-1);
    }
}

// ----------------------------------------------------------------- saving

constexpr int kDocuments = 1000;
// Filled by BuildResults: 40 keywords, 10 phrases and 2,000 words, stored for every document.
QStringList g_keywords, g_phrases, g_words;

// Makes a directory, opens a database there under its Windows-form path (with trailing backslash)
// and runs tables.sql through TCreateTables; the returned path is how both save benchmarks find
// the new tables.
QString NewDatabase(const QString& name) {
    const QString dir = g_dir->filePath(name);
    QDir().mkpath(dir);
    const QString win = PathUnit::fromNative(dir) + u'\\';
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("create"));
    db.SetPath(win);
    db.Open();
    TCreateTables ct(&db, QStringLiteral(LV_DATA_DIR "/tables.sql"), nullptr);
    ct.CreateAll(win);
    return win;
}

void BuildResults() {
    g_keywords = g_vocabulary.mid(0, 40);
    // Phrase i joins words i and i + 100 for i from 0 to 9; the words below are indices 1000 to
    // 2999, apart from the keywords' 0 to 39.
    for (int i = 0; i < 10; ++i) g_phrases << g_vocabulary[i] + u' ' + g_vocabulary[i + 100];
    g_words = g_vocabulary.mid(1000, 2000);
}

void BM_Save_Store(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Static counter, so each round, in any run of this function, gets a directory of its own
        // and starts from empty tables.
        static int run = 0;
        const QString win = NewDatabase(QStringLiteral("store%1").arg(run++));
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("kw_database"));
        db.SetPath(win);
        db.Open();
        state.ResumeTiming();
        // One SaveResults call per document id from 1 to 1000; a result not committed ends the
        // program.
        for (int id = 1; id <= kDocuments; ++id)
            if (!KeywordStore::SaveResults(&db, id, g_keywords, g_phrases, g_words, true, true).committed) std::exit(1);
    }
    // 1000 × (40 + 10 + 2000) = 2,050,000 rows offered per round.
    state.counters["rows"] = kDocuments * double(g_keywords.size() + g_phrases.size() + g_words.size());
}

void BM_Save_Plain(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        static int run = 0;
        const QString win = NewDatabase(QStringLiteral("plain%1").arg(run++));
        // The same database file the store benchmark uses, reached through the native path of the
        // new directory.
        const QByteArray file = QFile::encodeName(PathUnit::toNative(win) + u'/' + TDatabase::DatabaseFileName);
        sqlite3* db = nullptr;
        sqlite3_open(file.constData(), &db);
        state.ResumeTiming();
        auto prep = [&](const char* sql) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
            return s;
        };
        for (int id = 1; id <= kDocuments; ++id) {
            // One transaction per document, as the store does; the four statements are prepared
            // inside it, so their preparation is timed for every document.
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* kw = prep("INSERT OR IGNORE INTO t04_keywords (Id_03, Keyword_04) VALUES (?, ?)");
            sqlite3_stmt* ph = prep("INSERT OR IGNORE INTO t05_phrases (Id_03, Phrase_05) VALUES (?, ?)");
            sqlite3_stmt* del = prep("DELETE FROM t07_wrds WHERE Id_03 = ?");
            sqlite3_stmt* wr = prep("INSERT OR IGNORE INTO t07_wrds (Id_03, Wrd_07) VALUES (?, ?)");
            auto run = [&](sqlite3_stmt* s, const QStringList& items) {
                for (const QString& item : items) {
                    sqlite3_bind_int(s, 1, id);
                    // Byte length is characters times two for UTF-16; SQLITE_STATIC makes SQLite
                    // read the QString's buffer in place, which lives in the global list through
                    // step and reset.
                    sqlite3_bind_text16(s, 2, item.utf16(), static_cast<int>(item.size() * 2), SQLITE_STATIC);
                    sqlite3_step(s);
                    sqlite3_reset(s);
                }
            };
            run(kw, g_keywords);
            run(ph, g_phrases);
            // The document's words are deleted before being inserted again.
            sqlite3_bind_int(del, 1, id);
            sqlite3_step(del);
            run(wr, g_words);
            for (sqlite3_stmt* s : {kw, ph, del, wr}) sqlite3_finalize(s);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        // Closing the connection is left out of the timing.
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Scan_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_Grep)->Unit(benchmark::kMillisecond);
// One iteration each: the larger texts take long per round.
BENCHMARK(BM_Natural_Engine)->Arg(2)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Natural_Grep)->Arg(2)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save_Store)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Created after Initialize has taken its flags; all three Build calls run before any
    // benchmark, whatever the filter, and BuildNatural and BuildResults both need the vocabulary
    // from BuildText.
    g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lv-kwbench-XXXXXX"));
    BuildText();
    BuildNatural();
    BuildResults();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleting the directory removes the files and databases the benchmarks left in it.
    delete g_dir;
    return 0;
}
