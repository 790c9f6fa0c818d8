// The file search and the HTML contents beside the plain tools doing the
// same work: "*.jpg" over 100,000 files in 1,000 folders with every found
// file's time, size and attributes, against find(1) printing time, size and
// path (and plain -iname); the contents page of a directory of 10,000
// pages with page texts, against a QDir listing, the first line of each
// text and one QFile write of the same kind of lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "FileSearch.h"
#include "HtmlContents.h"
#include "HtmlPage.h"
#include "PathUnit.h"
#include "TextFile.h"

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;  // 40 of them JPEG
constexpr int kPages = 10000;

QTemporaryDir* g_dir = nullptr;
QString g_tree, g_pages;

void Touch(const QString& path, const QByteArray& bytes = {}) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::exit(1);
}

void BuildFiles() {
    g_tree = g_dir->filePath(QStringLiteral("tree"));
    for (int d = 0; d < kFolders; ++d) {
        // Ten top folders of a hundred each: the walk goes two levels deep.
        const QString folder = g_tree + QStringLiteral("/top%1/f%2").arg(d / 100).arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i)
            Touch(folder + (i < 40 ? QStringLiteral("/p%1.JPG") : QStringLiteral("/n%1.txt")).arg(i));
    }
    g_pages = g_dir->filePath(QStringLiteral("doc/pages"));
    QDir().mkpath(g_pages);
    for (int i = 0; i < kPages; ++i) {
        const QString base = g_pages + QStringLiteral("/p%1").arg(i, 5, 10, QLatin1Char('0'));
        Touch(base + QStringLiteral(".jpg"));
        Touch(base + QStringLiteral(".txt"), "Page text <" + QByteArray::number(i) + ">\r\nsecond line\r\n");
    }
    Touch(g_dir->filePath(QStringLiteral("template.ini")),
          "[HEAD]\r\n<TITLE>?\?\?</TITLE>\r\n[BEGIN]\r\n<BODY>\r\n[END]\r\n</BODY>\r\n");
}

void BM_FindFiles(benchmark::State& state) {
    const QString root = PathUnit::fromNative(g_tree);
    for (auto _ : state) {
        QStringList dirs;
        TFileList files;
        if (!GetDirectoryTree(root, dirs) || !FindFilesInDirs(QStringLiteral("*.jpg"), 63, &dirs, files)) std::exit(1);
        if (files.size() != kFolders * 40) std::exit(1);
        benchmark::DoNotOptimize(files.data());
    }
}

void RunFind(benchmark::State& state, bool details) {
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        QStringList args{g_tree, QStringLiteral("-iname"), QStringLiteral("*.jpg")};
        if (details) args << QStringLiteral("-printf") << QStringLiteral("%T@ %s %p\n");
        find.start(QStringLiteral("find"), args);
        find.waitForFinished(-1);
    }
}
void BM_FindFiles_FindPrintf(benchmark::State& state) { RunFind(state, true); }
void BM_FindFiles_FindIname(benchmark::State& state) { RunFind(state, false); }

void BM_HtmlContents(benchmark::State& state) {
    HtmlContents::Document doc;
    doc.Name = QStringLiteral("Doc");
    doc.Directory = PathUnit::fromNative(g_pages) + u'\\';
    doc.RastrType = QStringLiteral("jpg");
    const QStringList templ = TextFile::readLines(g_dir->filePath(QStringLiteral("template.ini")));
    const QString out = PathUnit::fromNative(g_dir->filePath(QStringLiteral("doc/pages.htm")));
    for (auto _ : state) {
        const QStringList page = HtmlContents::Page(templ, doc, 2026, {});
        if (page.size() < kPages || !TextFile::writeBytes(out, HtmlPage::EncodeLines(page))) std::exit(1);
    }
}

void BM_HtmlContents_Plain(benchmark::State& state) {
    const QString out = g_dir->filePath(QStringLiteral("doc/plain.htm"));
    for (auto _ : state) {
        QDir dir(g_pages);
        QByteArray text = "<UL>\r\n";
        int n = 0;
        for (const QString& name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
            QFile t(g_pages + u'/' + name.chopped(3) + QStringLiteral("txt"));
            QByteArray first;
            if (t.open(QIODevice::ReadOnly)) first = t.readLine().trimmed();
            text += "<LI><A HREF=\"pages/" + name.toUtf8() + "\">" + QByteArray::number(++n) + "</A>: " + first + "\r\n";
        }
        text += "</UL>\r\n";
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) std::exit(1);
    }
}

BENCHMARK(BM_FindFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFiles_FindPrintf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFiles_FindIname)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlContents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlContents_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    BuildFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
