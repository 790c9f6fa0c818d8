// The readers of users' files on hostile input: each pattern that once took
// time with the square of the file is read at 100 KB and at 1 MB, and the
// ratio of the two times is reported at the end (linear reading gives about
// 10; a reader that rescans gives about 100).
//
// - RTF whose format changes every few characters: {\b x}{\i y} repeated;
// - HTML whose head holds <meta charset= followed by blanks;
// - RIS with one single-valued tag repeated (PB) and with continuation lines;
// - a ".fps" pattern file whose count is 2147483647, padded with lines;
// - a page script of many lines, its detail numbers out of range;
// - a section file of many one-line sections, the last one looked up;
// - text of one letter and a run of combining marks, and a run of joiners,
//   through the rule that tells UTF-8 from code page 1250, from 1 KB to
//   1 MB with the fitted complexity (linear reading fits O(N)).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>

#include "HtmlToText.h"
#include "PageScript.h"
#include "PeriodicalExplore.h"
#include "Rtf.h"
#include "SectionStrings.h"
#include "TextFile.h"
#include "URIS.h"

namespace {

QTemporaryDir* g_dir = nullptr;

// A file of about `size` bytes: head, then unit repeated, then tail.
QString MakeFile(const QString& name, qsizetype size, const QByteArray& head, const QByteArray& unit,
                 const QByteArray& tail = {}) {
    const QString path = g_dir->filePath(name + QString::number(size));
    if (QFile::exists(path)) return path;
    QByteArray bytes = head;
    bytes.reserve(size + unit.size() + tail.size());
    while (bytes.size() + tail.size() < size) bytes += unit;
    bytes += tail;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void BM_Rtf(benchmark::State& state) {
    const QString path = MakeFile(QStringLiteral("formats.rtf"), state.range(0), "{\\rtf1\\ansi ",
                                  "{\\b x}{\\i y} ", "}");
    for (auto _ : state) {
        QTextDocument doc;
        const Rtf::ReadResult r = Rtf::Read(ReadBytes(path), &doc);
        if (!r.ok) state.SkipWithError("not read");
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

void BM_Html(benchmark::State& state) {
    const QString path = MakeFile(QStringLiteral("charset.htm"), state.range(0), "<html><head><meta charset=", " ",
                                  "utf-8></head><body>text</body></html>");
    for (auto _ : state) {
        QStringList lines;
        if (!HtmlFileToText(path, lines)) state.SkipWithError("not read");
        benchmark::DoNotOptimize(lines.size());
    }
}

// A RIS file read line by line into a record, as the import does.
void ReadRis(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        const TextFile::ReadResult r = TextFile::read(path);
        TRISimport rec;
        for (const QString& line : r.lines)
            if (rec.AddLine(line)) break;
        benchmark::DoNotOptimize(rec.GetText(QStringLiteral("PB")).size() + rec.GetText(QStringLiteral("AB")).size());
    }
}

void BM_RisRepeatedTag(benchmark::State& state) {
    ReadRis(state, MakeFile(QStringLiteral("pb.ris"), state.range(0), "TY  - JOUR\r\n",
                            "PB  - Publisher of the repeated tag\r\n", "ER  - \r\n"));
}

void BM_RisContinuation(benchmark::State& state) {
    ReadRis(state, MakeFile(QStringLiteral("cont.ris"), state.range(0), "TY  - JOUR\r\nAB  - An abstract\r\n",
                            "that goes on over a continuation line\r\n", "ER  - \r\n"));
}

void BM_Fps(benchmark::State& state) {
    const QString path = MakeFile(QStringLiteral("count.fps"), state.range(0), "FPerExpCount=2147483647\r\n",
                                  "FPerExp1=TI\r\nFPerExpS1=,\r\n");
    for (auto _ : state) {
        PerExp::TPattern pattern;
        QString error;
        benchmark::DoNotOptimize(PerExp::LoadPatternFile(path, pattern, &error));
        benchmark::DoNotOptimize(pattern.order.size());
    }
}

void BM_PageScript(benchmark::State& state) {
    const QString path = MakeFile(QStringLiteral("page.scr"), state.range(0), "Rotate=rtClock\r\n",
                                  "Remark=a line the reader keeps\r\n",
                                  "Text=True\r\nDetail=p2.jpg,2147483647,-2147483648,99999999999\r\n");
    for (auto _ : state) {
        const PageScript::Values v = PageScript::Read(path);
        if (!v.exists) state.SkipWithError("not read");
        benchmark::DoNotOptimize(v.detail.size() + v.lines.size());
    }
}

void BM_Sections(benchmark::State& state) {
    const QString path = MakeFile(QStringLiteral("sections.sql"), state.range(0), "", "[s]\r\nSELECT 1\r\n",
                                  "[last]\r\nSELECT 2\r\n");
    for (auto _ : state) {
        TSectionStrings s;
        if (!s.LoadFromFile(path)) state.SkipWithError("not read");
        QStringList lines;
        s.GetSection(QStringLiteral("last"), lines);
        benchmark::DoNotOptimize(lines.size() + s.Sections.size());
    }
}

// Text of about `size` bytes: a letter and combining marks (two bytes
// each), or joiners (three bytes each), decoded as a file's bytes are.
void DecodeRun(benchmark::State& state, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    for (auto _ : state) {
        TextFile::Encoding encoding;
        benchmark::DoNotOptimize(TextFile::decode(bytes, &encoding).size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_TextMarks(benchmark::State& state) {
    DecodeRun(state, QStringLiteral("a") + QString(state.range(0) / 2, QChar(0x0300)));
}

void BM_TextJoiners(benchmark::State& state) { DecodeRun(state, QString(state.range(0) / 3, QChar(0x200D))); }

// Collects the time per iteration of each run and prints the ratios of the
// 1 MB run to the 100 KB run of each pattern after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // One run per size, or with repetitions their median.
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && (r.run_type != Run::RT_Iteration || r.repetitions > 1 || r.iterations == 0)) continue;
            const std::string name = r.run_name.str();
            const auto slash = name.rfind('/');
            times_[name.substr(0, slash)][name.substr(slash + 1)] = r.GetAdjustedRealTime();  // ms
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %12s %12s %8s\n", "pattern", "100 KB (ms)", "1 MB (ms)", "ratio");
        for (const auto& [name, bySize] : times_) {
            const auto small = bySize.find(std::to_string(kSmall)), large = bySize.find(std::to_string(kLarge));
            if (small == bySize.end() || large == bySize.end()) continue;
            std::printf("%-22s %12.2f %12.2f %8.1f", name.c_str(), small->second, large->second,
                        large->second / small->second);
            const auto twice = bySize.find(std::to_string(2 * kLarge));
            if (twice != bySize.end()) std::printf("   2 MB / 1 MB %.1f", twice->second / large->second);
            std::printf("\n");
        }
    }
    static constexpr int kSmall = 100 * 1024, kLarge = 1024 * 1024;

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

#define READER_BENCH(f) \
    BENCHMARK(f)->Arg(RatioReporter::kSmall)->Arg(RatioReporter::kLarge)->Unit(benchmark::kMillisecond)
// RTF also at 2 MB: the text document's fragment tree costs log n per
// change of format, so its ratio is told apart from a square.
READER_BENCH(BM_Rtf)->Arg(2 * RatioReporter::kLarge);
READER_BENCH(BM_Html);
READER_BENCH(BM_RisRepeatedTag);
READER_BENCH(BM_RisContinuation);
READER_BENCH(BM_Fps);
READER_BENCH(BM_PageScript);
READER_BENCH(BM_Sections);
#define TEXT_BENCH(f)                                                                                       \
    BENCHMARK(f)->RangeMultiplier(4)->Range(1024, RatioReporter::kLarge)->Arg(RatioReporter::kSmall)->Complexity( \
        benchmark::oN)->Unit(benchmark::kMillisecond)
TEXT_BENCH(BM_TextMarks);
TEXT_BENCH(BM_TextJoiners);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lv-readbench-XXXXXX"));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
