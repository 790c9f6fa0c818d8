// The web download window and the FTP session window beside the curl
// program fetching the same files from the same servers on 127.0.0.1: one
// large file, many small ones, and the pages of a remote folder.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

#include "FHTMLdownload.h"
#include "FOpenFTP.h"
#include "LocalServers.h"
#include "NetTransfer.h"
#include "PathUnit.h"
#include "Prompt.h"

namespace {

// Every question is answered with OK or Yes, as a user who lets the run go.
class Agree : public Prompt::Responder {
public:
    int MessageBox(const QString&, const QString&, Prompt::DlgType, Prompt::Buttons b) override {
        return b == Prompt::Buttons::YesNo || b == Prompt::Buttons::YesNoCancel ? Prompt::IdYes : Prompt::IdOK;
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFile(const Prompt::FileRequest&, QString&) override { return false; }
    bool OpenFiles(const Prompt::FileRequest&, QStringList&) override { return false; }
    bool SaveFile(const Prompt::FileRequest&, QString&) override { return false; }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
    int RunModal(QDialog*) override { return 0; }
};

struct Site {
    QTemporaryDir root;
    LocalServer http, ftp;
    Site() {
        QDir(root.path()).mkpath("many");
        QDir(root.path()).mkpath("pages");
        QByteArray block(1 << 20, 0);
        for (int i = 0; i < block.size(); ++i) block[i] = char(i * 7 % 251);
        QFile big(root.path() + "/big.bin");
        big.open(QIODevice::WriteOnly);
        for (int i = 0; i < 200; ++i) big.write(block);
        big.close();
        for (int i = 0; i < 1000; ++i) {
            QFile f(root.path() + QStringLiteral("/many/f%1.bin").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write(block.mid(i % 1000, 20 * 1024));
        }
        for (int i = 0; i < 500; ++i) {
            QFile f(root.path() + QStringLiteral("/pages/p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
            f.write(block.mid(i, 100 * 1024));
        }
        http.StartHttp(root.path());
        ftp.StartFtp(root.path());
    }
};

Site& site() {
    static Site s;
    return s;
}

// curl with a configuration of url/output pairs, in one process.
void runCurl(const QStringList& urls, const QString& outDir, const QStringList& extra = {}) {
    QString config;
    for (const QString& u : urls)
        config += QStringLiteral("url = \"%1\"\noutput = \"%2/%3\"\n").arg(u, outDir, u.section(u'/', -1));
    QFile cfg(outDir + "/curl.cfg");
    cfg.open(QIODevice::WriteOnly);
    cfg.write(config.toUtf8());
    cfg.close();
    QProcess curl;
    curl.start("curl", QStringList{"-s", "-f", "-K", cfg.fileName()} + extra);
    curl.waitForFinished(-1);
}

void downloadList(const QString& base, const QStringList& entries, const QString& outDir) {
    ShowHtmlDownload(PathUnit::fromNative(outDir) + u'\\');
    FormHTMLdownload->EditWEB->setText(base);
    FormHTMLdownload->ListHTML->addItems(entries);
    FormHTMLdownload->BtnDownloadClick();
}

void BM_LargeFile(benchmark::State& state) {
    Site& s = site();
    for (auto _ : state) {
        QTemporaryDir out;
        if (state.range(0) == 0) downloadList(s.http.Base() + "/", {"big.bin"}, out.path());
        else runCurl({s.http.Base() + "/big.bin"}, out.path());
        state.PauseTiming();
        if (QFileInfo(out.path() + "/big.bin").size() != 200 << 20) state.SkipWithError("incomplete");
        state.ResumeTiming();
    }
}

void BM_ManyFiles(benchmark::State& state) {
    Site& s = site();
    QStringList entries, urls;
    for (int i = 0; i < 1000; ++i) {
        entries << QStringLiteral("many/f%1.bin").arg(i);
        urls << s.http.Base() + "/" + entries.last();
    }
    for (auto _ : state) {
        QTemporaryDir out;
        if (state.range(0) == 0) downloadList(s.http.Base() + "/", entries, out.path());
        else runCurl(urls, out.path());
        state.PauseTiming();
        if (QDir(out.path()).entryList({"f*.bin"}, QDir::Files).size() != 1000) state.SkipWithError("incomplete");
        state.ResumeTiming();
    }
}

void BM_FtpPages(benchmark::State& state) {
    Site& s = site();
    QStringList urls;
    for (int i = 0; i < 500; ++i)
        urls << QStringLiteral("ftp://%1/pages/p%2.jpg").arg(s.ftp.Host()).arg(i, 4, 10, QLatin1Char('0'));
    for (auto _ : state) {
        QTemporaryDir out;
        if (state.range(0) == 0) {
            state.PauseTiming();
            TFormOpenFTP w;
            w.DefaultLocalDir = PathUnit::fromNative(out.path()) + u'\\';
            w.FormActivate();
            w.cbFTPSessionName->setEditText("bench");
            w.EditHost->setText(s.ftp.Host());
            w.EditUser->setText("user");
            w.EditPsw->setText("secret");
            w.EditDir->setText(w.DefaultLocalDir);
            w.btnConnectClick();
            w.FTPdirList->setCurrentRow(w.FTPdirList->count() - 1);  // "pages"
            w.FTPdirListDblClick();
            state.ResumeTiming();
            if (w.DownloadMatching("*.jpg", true) != 500) state.SkipWithError("incomplete");
            state.PauseTiming();
            w.btnDisconnectClick();
            state.ResumeTiming();
        } else {
            runCurl(urls, out.path(), {"-u", "user:secret"});
        }
    }
}

}  // namespace

BENCHMARK(BM_LargeFile)->ArgNames({"curl"})->Args({0})->Args({1})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ManyFiles)->ArgNames({"curl"})->Args({0})->Args({1})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FtpPages)->ArgNames({"curl"})->Args({0})->Args({1})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Agree agree;
    Prompt::SetResponder(&agree);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Prompt::SetResponder(nullptr);
    return 0;
}
