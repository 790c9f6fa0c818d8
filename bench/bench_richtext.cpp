// Rich-text documents: reading and writing a 5 MB RTF document beside Qt's
// own HTML reader and writer on the same document, following a link to it,
// and finding its last statement beside a one-paragraph document.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include "FImages.h"
#include "Prompt.h"
#include "RichEdit.h"
#include "Rtf.h"
#include "TextComm.h"
#include "UAddress.h"

namespace {

// About 5 MB of Czech paragraphs with bold and coloured runs and one
// protected statement each.
QByteArray MakeRtf(int targetBytes) {
    // The header declares code page 1250 and a one-font table, and its colour table has an empty
    // first entry, so \cf1 in each paragraph picks the single colour defined after it.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}}"
                     "{\\colortbl ;\\red200\\green0\\blue0;}\r\n";
    // n numbers the paragraphs so that each protected statement names its own file: p1.jpg, p2.jpg
    // and on.
    int n = 0;
    // The size is checked before each paragraph is appended, so the result passes targetBytes by
    // up to one paragraph plus the closing brace.
    while (out.size() < targetBytes) {
        out += "\\pard P\\'f8\\'edli\\'9a \\'9elu\\'9dou\\'e8k\\'fd k\\'f9\\'f2 \\'fap\\'ecl "
               "{\\b \\'efb\\'e1elsk\\'e9} {\\cf1 \\'f3dy} odstavec ";
        out += QByteArray::number(++n);
        // This protected group is the statement that the FollowLink and FindNextLink benchmarks
        // find by searching backward for "[scan".
        out += " {\\protect [scan \\'b7 p" + QByteArray::number(n) + ".jpg]} konec.\\par\r\n";
    }
    out += "}";
    return out;
}

// Built once through corpus(). It holds the RTF and the HTML that Qt writes for the document
// Rtf::Read makes of that RTF, so both HTML benchmarks work on the same content. It also keeps
// copies of both on disk for the link benchmark, inside dir, which removes them when the static is
// destroyed at program exit.
struct Corpus {
    QTemporaryDir dir;
    QByteArray rtf;
    QString html;
    QString rtfFile, htmFile;
    Corpus() {
        rtf = MakeRtf(5 * 1024 * 1024);
        QTextDocument doc;
        Rtf::Read(rtf, &doc);
        html = doc.toHtml();
        rtfFile = dir.path() + QStringLiteral("/big.rtf");
        htmFile = dir.path() + QStringLiteral("/big.htm");
        QFile f(rtfFile);
        f.open(QIODevice::WriteOnly);
        f.write(rtf);
        QFile h(htmFile);
        h.open(QIODevice::WriteOnly);
        h.write(html.toUtf8());
    }
};

// Answers every box with OK: opening an ".htm" document says it is read-only.
struct QuietPrompts : Prompt::Responder {
    // Every message box is answered IdOK, and every file, folder, input and modal request is
    // refused, so no benchmark waits on a dialog.
    int MessageBox(const QString&, const QString&, Prompt::DlgType, Prompt::Buttons) override { return Prompt::IdOK; }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFile(const Prompt::FileRequest&, QString&) override { return false; }
    bool OpenFiles(const Prompt::FileRequest&, QStringList&) override { return false; }
    bool SaveFile(const Prompt::FileRequest&, QString&) override { return false; }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
    int RunModal(QDialog*) override { return Prompt::IdCancel; }
};

// A function-local static, built on the first call; main calls it before RunSpecifiedBenchmarks so
// that no benchmark times the 5 MB build.
Corpus& corpus() {
    static Corpus c;
    return c;
}

void BM_ReadRtf(benchmark::State& state) {
    // A fresh document each iteration, so the time includes creating and destroying it; passing
    // characterCount to DoNotOptimize keeps the read from being optimised away.
    for (auto _ : state) {
        QTextDocument doc;
        Rtf::Read(corpus().rtf, &doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

void BM_QtSetHtml(benchmark::State& state) {
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(corpus().html);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

void BM_WriteRtf(benchmark::State& state) {
    // The document is read once before the loop, so only Rtf::Write is timed.
    QTextDocument doc;
    Rtf::Read(corpus().rtf, &doc);
    for (auto _ : state) benchmark::DoNotOptimize(Rtf::Write(&doc).size());
}

void BM_QtToHtml(benchmark::State& state) {
    QTextDocument doc;
    Rtf::Read(corpus().rtf, &doc);
    for (auto _ : state) benchmark::DoNotOptimize(doc.toHtml().size());
}

// A "[text · ]" link to the document (0) or to its ".htm" form (1).
void BM_FollowTextLink(benchmark::State& state) {
    // Argument 0 follows a link to big.rtf, argument 1 a link to big.htm.
    const QString target = state.range(0) ? corpus().htmFile : corpus().rtfFile;
    TRichEdit edit;
    UseLinkProtection(&edit);
    const QString link = QStringLiteral("[text · '%1']").arg(target);
    for (auto _ : state) {
        // Each iteration clears the edit, types the link afresh and marks it unmodified, so every
        // follow starts from the same one-link, unmodified document.
        ClearDocument(&edit);
        edit.SetSelText(link);
        edit.SetModified(false);
        // The caret sits two characters in, inside the link text rather than on its bracket.
        edit.SetSel(2, 0);
        FollowLink(&edit, true, nullptr);
        benchmark::DoNotOptimize(edit.document()->characterCount());
    }
}

void BM_QtTextEditSetHtml(benchmark::State& state) {
    QTextEdit edit;
    // The same edit is reused, so each setHtml also replaces the document the previous iteration
    // loaded.
    for (auto _ : state) {
        edit.setHtml(corpus().html);
        benchmark::DoNotOptimize(edit.document()->characterCount());
    }
}

// FollowLink and FindNextLink on the last statement of the big document
// (0) or of a one-paragraph one (1).
void PrepareLast(TRichEdit& edit, bool big) {
    // big is true for benchmark argument 0 and loads the 5 MB corpus; otherwise the document is
    // one paragraph with a single protected statement.
    if (big) {
        Rtf::Read(corpus().rtf, edit.document());
    } else {
        Rtf::Read("{\\rtf1 a {\\protect [scan \\'b7 p1.jpg]} b}", edit.document());
    }
}

void BM_FollowLinkLast(benchmark::State& state) {
    TRichEdit edit;
    PrepareLast(edit, state.range(0) == 0);
    // FindBackward from the end of the text returns the last "[scan", and adding 2 puts the caret
    // inside that statement, as in the link benchmark.
    const int at = static_cast<int>(edit.document()->find(QStringLiteral("[scan"), edit.TextLength(),
                                                         QTextDocument::FindBackward).selectionStart()) + 2;
    for (auto _ : state) {
        edit.SetSel(at, 0);
        FollowLink(&edit, true, nullptr);  // no image window: read, then nothing runs
        benchmark::DoNotOptimize(edit.SelStart());
    }
}

void BM_FindNextLinkLast(benchmark::State& state) {
    TRichEdit edit;
    PrepareLast(edit, state.range(0) == 0);
    // Without the +2, the caret sits on the statement's opening bracket, where FindNextLink
    // starts.
    const int at = static_cast<int>(edit.document()->find(QStringLiteral("[scan"), edit.TextLength(),
                                                         QTextDocument::FindBackward).selectionStart());
    for (auto _ : state) {
        edit.SetSel(at, 0);
        benchmark::DoNotOptimize(FindNextLink(&edit));
    }
}

}  // namespace

// Times are given in milliseconds, and UseRealTime reports wall-clock time rather than CPU time.
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtSetHtml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtToHtml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FollowTextLink)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtTextEditSetHtml)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each iteration handles one link, so these two report in microseconds.
BENCHMARK(BM_FollowLinkLast)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FindNextLinkLast)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    // Forces Qt's offscreen platform, overriding any value already set, so the widgets run without
    // a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietPrompts quiet;
    // The responder is installed before any benchmark runs; quiet lives on main's stack until the
    // return, past every benchmark.
    Prompt::SetResponder(&quiet);
    corpus();  // made before any timing
    // Initialize comes after QApplication, which has already removed the arguments Qt knows from
    // argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
