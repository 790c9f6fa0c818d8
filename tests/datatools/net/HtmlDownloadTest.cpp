// The web download window against a web server on 127.0.0.1: files compared
// byte for byte, the error and missing lists, the reasons of failures, the
// replace question, stops between files and inside one, folders typed as
// users type them, what killed runs leave, and the two-level crawl over
// https.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FHTMLdownload.h"
#include "HtmlDownload.h"
#include "LocalServers.h"
#include "NetTransfer.h"
#include "PathUnit.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"
#include "TextFile.h"
#include "UAddress.h"

namespace {

QByteArray bytesOf(int n, int seed) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b.append(char((i * 31 + seed) % 256));
    return b;
}

QStringList listOf(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

QStringList namesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct HtmlDownloadWindow : ::testing::Test {
    HtmlDownloadWindow() {
        saved = NetTransfer::settings();
        NetTransfer::settings().connectTimeoutMs = 2000;
        NetTransfer::settings().lowSpeedTimeSec = 1;
        NetTransfer::settings().caFile = LocalServer::CertificateFile();
        for (int i = 1; i <= 10; ++i) site.write(QStringLiteral("f/%1.bin").arg(i), bytesOf(20000 + i, i));
        EXPECT_TRUE(http.StartHttp(site.path()));
        ShowHtmlDownload(out.winPath());
        w = FormHTMLdownload;
        w->EditWEB->setText(http.Base() + "/");
    }
    ~HtmlDownloadWindow() override {
        delete w.data();
        NetTransfer::settings() = saved;
    }
    void setList(const QStringList& items) {
        w->ListHTML->clear();
        w->ListHTML->addItems(items);
    }
    NetTransfer::Settings saved;
    TestDir site, out;
    LocalServer http;
    QPointer<TFormHTMLdownload> w;
};

}  // namespace

TEST(HtmlDownloadRules, TargetNamesStayInTheFolder) {
    struct Case {
        const char* address;
        const char* target;
    } cases[] = {
        {"http://h/a/b/file.zip", "D:\\out\\file.zip"},
        {"file.zip", "D:\\out\\file.zip"},  // no "/": the address whole
        // A ":" after a name's start is a character of the name, as servers
        // name files by their time.
        {"http://h/data/2023-05-01T10:30:00.csv", "D:\\out\\2023-05-01T10:30:00.csv"},
        {"http://h/p/IMG 2023-05-01 10:30:15.jpg", "D:\\out\\IMG 2023-05-01 10:30:15.jpg"},
        {"http://h/p/10:30.jpg", "D:\\out\\10:30.jpg"},
        {"http://h/p/:x.txt", "D:\\out\\:x.txt"},
        {"http://h/a/", ""},
        {"http://h/a/..", ""},
        {"http://h/a/.", ""},
        {"http://h/a/..\\..\\x", ""},
        {"http://h/a/x\\y.txt", ""},
        {"http://h/a/x\ny", ""},
        {"http://h/f/Z:name.txt", ""},  // a drive prefix would lead out of the folder
        {"C:name.txt", ""},
        {"http://h/f/a:b.txt", ""},
        {"http://h/f/c:", ""},
    };
    for (const Case& c : cases) {
        QString why;
        const QString target = HtmlDownload::TargetName("D:\\out\\", QString::fromLatin1(c.address), &why);
        EXPECT_EQ(target, QString::fromLatin1(c.target)) << c.address;
        EXPECT_EQ(why.isEmpty(), !target.isEmpty()) << c.address;  // a refused name says why
    }
}

TEST(HtmlDownloadRules, IndexPageLinksClimbOneLevel) {
    const QStringList page{
        R"(<a href="../data/a1.csv.zip">a1</a> <a href="../data/a2.csv.zip">a2</a>)",
        R"(<a href="/abs/b.csv.zip">no climb on this line</a> <a href="../c.csv.zip">c</a>)",
        R"(<a href="../data/a1.csv.zip">again</a><a href="../x.csv">not a zip</a>)",
        R"(<td>../far/day01.csv.zip"></td>)",
    };
    QStringList list{"P1/data/a1.csv.zip"};
    HtmlDownload::AddPageLinks("P1", page, list);
    // The second line's first link has no "../" before it, which ends that line.
    EXPECT_EQ(list, (QStringList{"P1/data/a1.csv.zip", "P1/data/a2.csv.zip", "P1/far/day01.csv.zip"}));
}

// The scan as the index pages are read: from ten characters before each
// ".csv.zip" + quote + ">" back to the nearest "../", one character at a time.
QStringList linksScannedBackwards(const QString& line) {
    QStringList links;
    for (qsizetype from = 0;;) {
        const qsizetype at = line.indexOf(QStringLiteral(".csv.zip\">"), from);
        if (at < 0) break;
        qsizetype i = at - 10;
        while (i >= 0 && line.mid(i, 3) != QLatin1String("../")) --i;
        if (i < 0) break;
        links << line.mid(i + 2, at + 8 - (i + 2));
        from = at + 5;
    }
    return links;
}

TEST(HtmlDownloadRules, LongLinesGiveTheLinksOfTheBackwardScan) {
    QStringList lines{
        "../top/ <a href=\"/a.csv.zip\">a</a> <a href=\"/bb.csv.zip\">b</a>",  // one "../" far before
        "<a href=\"../x.csv.zip\">x</a><a href=\"../y/longer-name.csv.zip\">y</a>",  // short names reach back
        "../../.csv.zip\">.csv.zip\">../.csv.zip\">",
        "",
    };
    // Lines of the pieces index pages are made of, in random order.
    const char* pieces[] = {"../", "..", "/", ".", "a", "dly-0-2000", ".csv.zip\">", ".csv.zip", "\"", ">", "<a href=\""};
    quint32 seed = 12345;
    for (int n = 0; n < 300; ++n) {
        QString line;
        for (int k = 0; k < 200; ++k) {
            seed = seed * 1103515245u + 12345u;
            line += QLatin1String(pieces[(seed >> 16) % std::size(pieces)]);
        }
        lines << line;
    }
    QString table;  // a whole table on one line, as some sites write it
    for (int i = 0; i < 3000; ++i)
        table += QStringLiteral("<tr><td><a href=\"../data/d-%1.csv.zip\">d-%1.csv.zip</a></td></tr>").arg(i);
    lines << table;
    qsizetype found = 0;
    for (const QString& line : lines) {
        const QStringList links = HtmlDownload::LinksOfLine(line);
        EXPECT_EQ(links, linksScannedBackwards(line)) << line.left(200).toStdString();
        found += links.size();
    }
    EXPECT_GT(found - 3000, 1000);  // the random lines give links too

    QStringList list;
    EXPECT_EQ(HtmlDownload::AddPageLinks("P", {table, table}, list), 0);
    EXPECT_EQ(list.size(), 3000);
    EXPECT_EQ(list.first(), "P/data/d-0.csv.zip");
}

// The peak of this process's resident memory, in KiB.
long PeakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').constFirst().toLong();
    return -1;
}

// A page whose one "../" is followed by 20,000 marks on one line of 400 KB:
// each mark's text reaches back to that "../", and together they would take
// gigabytes. The scan runs in a process of its own whose memory is limited,
// so that a scan that grows with the line ends there and not the machine.
TEST(HtmlDownloadRules, AHostilePageIsScannedInLittleMemory) {
    QString line = QStringLiteral("<a href=\"../data/");
    for (int i = 0; i < 20000; ++i) line += QStringLiteral("%1.csv.zip\">x</a>").arg(i % 100000, 5, 10, QLatin1Char('0'));
    ASSERT_GT(line.size(), 390000);
    // The links the scan finds all lie near the "../"; the backward scan
    // of the beginning of the line finds them.
    QStringList expected;
    for (const QString& link : linksScannedBackwards(line.left(9000)))
        if (link.size() <= HtmlDownload::MaxLinkLength) expected << u'P' + link;
    ASSERT_GT(expected.size(), 100);

    int pipeFds[2];
    // Not inherited by the servers of other tests should the child run on.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        // What the process maps now, and 512 MiB more.
        QFile status(QStringLiteral("/proc/self/statm"));
        status.open(QIODevice::ReadOnly);
        const rlim_t mapped = rlim_t(status.readAll().split(' ').constFirst().toLongLong()) * rlim_t(::sysconf(_SC_PAGESIZE));
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, mapped + (rlim_t(512) << 20));
        ::setrlimit(RLIMIT_AS, &limit);
        // The peak counts from here on.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        const bool cleared = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        const long before = PeakKiB();
        QStringList list;
        int leftOut = 0;
        try {
            leftOut = HtmlDownload::AddPageLinks("P", {line}, list);
        } catch (...) {
            ::_exit(3);  // out of memory
        }
        const QByteArray report = QStringLiteral("%1 %2 %3 %4\n")
                                      .arg(cleared ? PeakKiB() - before : 0)
                                      .arg(leftOut)
                                      .arg(list.size())
                                      .arg(list == expected)
                                      .toLatin1();
        (void)!::write(pipeFds[1], report.constData(), size_t(report.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray report;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    ::close(pipeFds[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the scan ended with " << status;
    const QList<QByteArray> numbers = report.trimmed().split(' ');
    ASSERT_EQ(numbers.size(), 4) << report.toStdString();
    EXPECT_LT(numbers[0].toLong(), 64 * 1024) << "KiB at the peak";
    EXPECT_EQ(numbers[1].toInt(), 20000 - expected.size());
    EXPECT_EQ(numbers[2].toInt(), expected.size());
    EXPECT_EQ(numbers[3], "1");
}

TEST_F(HtmlDownloadWindow, DownloadsTheListAndKeepsTheFailures) {
    setList({"f/1.bin", "redirect/f/2.bin", "f/missing.bin", "f/"});
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    w->BtnDownload->click();
    // The first failure says why, and so does the first name refused; the
    // list keeps the entries alone.
    EXPECT_EQ(prompts.Texts(), QStringList{"Download completed [2 files]. Errors=2\n"
                                           "f/missing.bin: The server answered with status 404\n"
                                           "f/: The address names no file"});
    EXPECT_EQ(out.read("1.bin"), site.read("f/1.bin"));
    EXPECT_EQ(out.read("2.bin"), site.read("f/2.bin"));
    EXPECT_EQ(out.read("ErrorList.txt"), "f/missing.bin\r\nf/\r\n");
    EXPECT_EQ(namesIn(out.path()), (QStringList{"1.bin", "2.bin", "ErrorList.txt"}));
    EXPECT_EQ(w->ListHTML->count(), 0);
    EXPECT_EQ(w->LabelCount->text(), "Count 0");
    EXPECT_FALSE(w->btnStop->isVisible());

    // An empty list fetches nothing and says so.
    prompts.Message(Prompt::IdOK);
    w->BtnDownload->click();
    EXPECT_EQ(prompts.Texts().last(), "Download completed [0 files]. Errors=0");
}

TEST_F(HtmlDownloadWindow, WithoutAFolderFilesGoIntoTheWorkDirectoryAndNoDriveComesFromTheAddress) {
    // The process's folder is an empty one of the test's, so that a file
    // saved under a relative name would show there.
    struct Scene {
        TestDir work, drive, cwd;
        QString oldWork = WorkDir, oldCwd = QDir::currentPath();
        Scene() {
            WorkDir = work.winPath();
            QDir::setCurrent(cwd.path());
            PathUnit::setDrive(u'Q', drive.path());
        }
        ~Scene() {
            WorkDir = oldWork;
            QDir::setCurrent(oldCwd);
            PathUnit::removeDrive(u'Q');
        }
    } scene;
    ShowHtmlDownload(QString());  // as the main window opens it
    w->EditWEB->setText(http.Base() + "/");
    setList({"f/1.bin", "f/Q:2.bin"});
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    w->BtnDownload->click();
    EXPECT_EQ(prompts.Texts(), QStringList{"Download completed [1 files]. Errors=1\n"
                                           "f/Q:2.bin: A name beginning with a drive (\"Q:\") would lead out of the folder"});
    EXPECT_EQ(w->EditDir->text(), scene.work.winPath());
    EXPECT_EQ(scene.work.read("1.bin"), site.read("f/1.bin"));
    EXPECT_EQ(scene.work.read("ErrorList.txt"), "f/Q:2.bin\r\n");
    EXPECT_EQ(namesIn(scene.work.path()), (QStringList{"1.bin", "ErrorList.txt"}));
    EXPECT_EQ(namesIn(scene.drive.path()), QStringList{});
    EXPECT_EQ(namesIn(scene.cwd.path()), QStringList{});

    // "Check files" looks where the download saves: a file on the drive the
    // address names does not count.
    scene.drive.write("3.bin", "elsewhere");
    w->EditDir->clear();
    setList({"f/1.bin", "f/Q:3.bin"});
    prompts.Message(Prompt::IdOK);
    w->btnCheckFiles->click();
    EXPECT_EQ(prompts.Texts().last(), "Total 1 missing files.");
    EXPECT_EQ(scene.work.read("MissingList.txt"), "f/Q:3.bin\r\n");
    EXPECT_EQ(namesIn(scene.cwd.path()), QStringList{});
}

TEST_F(HtmlDownloadWindow, ListsKeepEntriesInAnyScript) {
    // Names as servers in any language give them; none is on this server.
    const QStringList wide = Utf8List({"a/日本.zip", "c/čeština.zip"});
    const QStringList czech = Utf8List({"c/čeština.zip", "d/Łódź.zip"});
    const QByteArray czechBytes = "c/\xE8" "e\x9Atina.zip\r\nd/\xA3\xF3" "d\x9F.zip\r\n";
    // Slovak names that code page 1250 holds, but whose bytes are valid
    // UTF-8 that reads as other names ("c/Pč.zip"): UTF-8 with its mark.
    const QStringList slovak = Utf8List({"c/PÄŤ.zip", "c/SPÄŤ.zip"});
    ScriptedPrompts prompts;
    prompts.SaveFile(out.winFile("list.txt"));
    for (const QStringList& list : {wide, czech, slovak}) {
        setList(list);
        w->btnSaveListClick();
        prompts.Message(Prompt::IdOK);
        w->btnCheckFiles->click();
        prompts.Message(Prompt::IdOK);
        w->BtnDownload->click();
        EXPECT_TRUE(prompts.Texts().last().startsWith("Download completed [0 files]. Errors=2\n"));
        for (const char* file : {"list.txt", "ErrorList.txt", "MissingList.txt"}) {
            SCOPED_TRACE(file);
            EXPECT_EQ(TextFile::readLines(out.winFile(file)), list);
            // Code page 1250 while it holds every entry, also over a list
            // that needed more before.
            if (list == czech) EXPECT_EQ(out.read(file), czechBytes);
            else EXPECT_TRUE(out.read(file).startsWith("\xEF\xBB\xBF"));
        }
    }
    EXPECT_EQ(prompts.Pending(), 0);
}

TEST_F(HtmlDownloadWindow, FilesThatFailMidRunLeaveNoPartAndAreAllListed) {
    site.write("big.bin", bytesOf(200000, 7));
    // A server that drops the connection mid-file, a 404, a redirect, and a
    // file the disk will not take, between whole files.
    setList({"f/1.bin", "truncated", "f/2.bin", "status/404", "redirect/f/3.bin", "big.bin", "f/4.bin"});
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    {
        DiskFull full(100000);
        w->BtnDownload->click();
    }
    ASSERT_EQ(prompts.Texts().size(), 1);
    EXPECT_TRUE(prompts.Texts()[0].startsWith("Download completed [4 files]. Errors=3\ntruncated: The connection was cut ("))
        << prompts.Texts()[0].toStdString();
    EXPECT_EQ(out.read("ErrorList.txt"), "truncated\r\nstatus/404\r\nbig.bin\r\n");
    EXPECT_EQ(namesIn(out.path()), (QStringList{"1.bin", "2.bin", "3.bin", "4.bin", "ErrorList.txt"}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(out.read(QStringLiteral("%1.bin").arg(i)), site.read(QStringLiteral("f/%1.bin").arg(i))) << i;
}

TEST_F(HtmlDownloadWindow, AnExistingTargetIsReplacedOnlyWhenConfirmed) {
    out.write("1.bin", "old one");
    out.write("2.bin", "old two");
    setList({"f/1.bin", "f/2.bin", "f/3.bin"});
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdYes).Message(Prompt::IdNo).Message(Prompt::IdOK);
    w->BtnDownload->click();
    EXPECT_EQ(prompts.Texts(), (QStringList{"File " + out.file("1.bin") + " exists. Replace it?",
                                            "File " + out.file("2.bin") + " exists. Replace it?",
                                            "Download completed [2 files]. Errors=1\nf/2.bin: The file " +
                                                out.file("2.bin") + " exists"}));
    EXPECT_EQ(out.read("1.bin"), site.read("f/1.bin"));
    EXPECT_EQ(out.read("2.bin"), "old two");
    EXPECT_EQ(out.read("ErrorList.txt"), "f/2.bin\r\n");

    // The refused one is there, so only a file never fetched is missing.
    setList({"f/1.bin", "f/2.bin", "f/4.bin"});
    prompts.Message(Prompt::IdOK);
    w->btnCheckFiles->click();
    EXPECT_EQ(prompts.Texts().last(), "Total 1 missing files.");
    EXPECT_EQ(out.read("MissingList.txt"), "f/4.bin\r\n");
    setList({"f/1.bin", "f/2.bin"});
    prompts.Message(Prompt::IdOK);
    w->btnCheckFiles->click();
    EXPECT_EQ(prompts.Texts().last(), "All files found.");
}

TEST_F(HtmlDownloadWindow, AStopKeepsTheLastEntryFirstAndTheNextRunFetchesTheRest) {
    QStringList all;
    for (int i = 1; i <= 10; ++i) all << QStringLiteral("f/%1.bin").arg(i);
    setList(all);
    // "!" pressed while the third file is on its way.
    QObject::connect(w->ListHTML, &QListWidget::currentRowChanged, w, [this](int row) {
        if (row == 2 && w->btnStop->isVisible()) w->btnStop->click();
    });
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    w->BtnDownload->click();
    EXPECT_EQ(listOf(w->ListHTML), all.mid(2));
    EXPECT_EQ(namesIn(out.path()), (QStringList{"1.bin", "2.bin"}));
    EXPECT_FALSE(w->btnStop->isVisible());

    w->ListHTML->disconnect(w);
    prompts.Message(Prompt::IdOK);
    w->BtnDownload->click();
    EXPECT_EQ(prompts.Texts().last(), "Download completed [8 files]. Errors=0");
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(out.read(QStringLiteral("%1.bin").arg(i)), site.read(QStringLiteral("f/%1.bin").arg(i))) << i;
}

TEST_F(HtmlDownloadWindow, StopInsideALargeFileLeavesNoPartAndKeepsTheOldTarget) {
    out.write("52428800", "old target");
    setList({"slow/52428800", "f/1.bin"});
    bool repainted = false;
    QTimer::singleShot(300, w, [&] {
        repainted = w->ProgressBar->isVisible();
        w->btnStop->click();
    });
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    w->BtnDownload->click();
    EXPECT_TRUE(repainted);  // the event loop ran while the file came
    EXPECT_EQ(out.read("52428800"), "old target");
    EXPECT_EQ(namesIn(out.path()), QStringList{"52428800"});
    EXPECT_EQ(listOf(w->ListHTML), (QStringList{"slow/52428800", "f/1.bin"}));
}

// An https address, typed or reached through a plain one, is fetched only
// with "SSL use", and without it the closing message says that it needs
// it; no other scheme is fetched either way.
TEST_F(HtmlDownloadWindow, SslUseDecidesWhetherHttpsIsFetched) {
    LocalServer https;
    ASSERT_TRUE(https.StartHttp(site.path(), true));
    const QString secure = https.Base() + "/f/5.bin";
    const QString sentOn = "to/" + secure;  // a plain address the server sends on to it
    struct Case {
        QString base, entry;
        bool ssl;
        QString why;  // empty when the file comes
    } cases[] = {
        {https.Base() + "/", "f/5.bin", false, "f/5.bin: The address needs \"SSL use\": " + secure},
        {http.Base() + "/", sentOn, false, sentOn + ": The address leads to " + secure + ", which needs \"SSL use\""},
        {"HTTPS://" + https.Host() + "/", "f/5.bin", false,
         "f/5.bin: The address needs \"SSL use\": HTTPS://" + https.Host() + "/f/5.bin"},
        {"ftp://127.0.0.1/", "f/5.bin", false, "f/5.bin: Unsupported address: ftp://127.0.0.1/f/5.bin"},
        {"ftp://127.0.0.1/", "f/5.bin", true, "f/5.bin: Unsupported address: ftp://127.0.0.1/f/5.bin"},
        {https.Base() + "/", "f/5.bin", true, ""},
        {http.Base() + "/", sentOn, true, ""},
    };
    ScriptedPrompts prompts;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.base + c.entry).toStdString() + (c.ssl ? " with" : " without") + " SSL use");
        QFile::remove(out.file("5.bin"));
        w->cbSSL->setChecked(c.ssl);
        w->EditWEB->setText(c.base);
        setList({c.entry});
        prompts.Message(Prompt::IdOK);
        w->BtnDownload->click();
        EXPECT_EQ(prompts.Texts().last(), c.why.isEmpty() ? QStringLiteral("Download completed [1 files]. Errors=0")
                                                          : "Download completed [0 files]. Errors=1\n" + c.why);
        EXPECT_EQ(out.read("5.bin"), c.why.isEmpty() ? site.read("f/5.bin") : QByteArray());
        EXPECT_EQ(PathUnit::fileExists(out.winFile("5.bin")), c.why.isEmpty());
    }
    EXPECT_EQ(prompts.Pending(), 0);
}

TEST_F(HtmlDownloadWindow, CrawlsTwoLevelsOfTheSite) {
    LocalServer https;
    const QString root = QStringLiteral("files/portal/docs/meteo/ok/open_data/RDATA/");
    site.write(root + "T/HTML/day.html", R"(<a href="../data/t1.csv.zip">1</a><a href="../data/t2.csv.zip">2</a>)"
                                         "\n<a href=\"../data/t1.csv.zip\">again</a>\n");
    site.write(root + "T/HTML/month.html", R"(<p><a href="../month/m1.csv.zip">m</a></p>)");
    site.write(root + "T/data/t1.csv.zip", bytesOf(5000, 1));
    site.write(root + "T/data/t2.csv.zip", bytesOf(6000, 2));
    site.write(root + "T/month/m1.csv.zip", bytesOf(7000, 3));
    // A text too long for an address is no link; the run of its page says so.
    site.write(root + "R/HTML/day.html", R"(<a href="../data/r1.csv.zip">1</a>)"
                                         "\n<a href=\"../data/" + QByteArray(9000, 'x') + ".csv.zip\">long</a>\n");
    site.write(root + "R/data/r1.csv.zip", bytesOf(8000, 4));
    ASSERT_TRUE(https.StartHttp(site.path(), true));
    TestDir params;
    params.write("par1.txt", "T\r\nR\r\n");
    params.write("par2.txt", "day\r\nmonth\r\n");
    w->CrawlHost = https.Host();
    w->ParamDir = params.winPath();

    ScriptedPrompts prompts;
    for (int i = 0; i < 4; ++i) prompts.Message(Prompt::IdOK);
    w->btnCrawl->click();
    EXPECT_EQ(prompts.Texts(), (QStringList{"Download completed [2 files]. Errors=0",
                                            "Download completed [3 files]. Errors=0",
                                            "Download completed [1 files]. Errors=1\n"
                                            "R/HTML/month.html: The server answered with status 404",
                                            "Download completed [1 files]. Errors=0\n"
                                            "1 links longer than 8192 characters were left out."}));
    EXPECT_TRUE(w->cbSSL->isChecked());
    EXPECT_EQ(w->EditWEB->text(), "https://" + https.Host() + "/" + root);
    EXPECT_EQ(out.read("T/t1.csv.zip"), bytesOf(5000, 1));
    EXPECT_EQ(out.read("T/t2.csv.zip"), bytesOf(6000, 2));
    EXPECT_EQ(out.read("T/m1.csv.zip"), bytesOf(7000, 3));
    EXPECT_EQ(out.read("R/r1.csv.zip"), bytesOf(8000, 4));
    // The index pages are gone; R has no month page, which the error list names.
    EXPECT_EQ(namesIn(out.path()), QStringList{"ErrorList.txt"});
    EXPECT_EQ(out.read("ErrorList.txt"), "R/HTML/month.html\r\n");
    EXPECT_EQ(w->PageList, nullptr);

    // Without its parameter files the crawl says so and fetches nothing.
    w->ParamDir = out.winPath() + "none\\";
    prompts.Message(Prompt::IdOK);
    w->btnCrawl->click();
    EXPECT_TRUE(prompts.Texts().last().startsWith("Cannot open file " + out.file("none/par1.txt") + ". "))
        << prompts.Texts().last().toStdString();
}

// The folder typed the Linux way, with its "/" or without: the crawl's
// folders are made inside it, not beside it under names ending in "\\" or
// beginning with the folder's name.
TEST_F(HtmlDownloadWindow, CrawlsIntoAFolderTypedTheLinuxWay) {
    LocalServer https;
    const QString root = QStringLiteral("files/portal/docs/meteo/ok/open_data/RDATA/");
    site.write(root + "T/HTML/day.html", R"(<a href="../data/t1.csv.zip">1</a>)");
    site.write(root + "T/data/t1.csv.zip", bytesOf(5000, 1));
    ASSERT_TRUE(https.StartHttp(site.path(), true));
    TestDir params;
    params.write("par1.txt", "T\r\n");
    params.write("par2.txt", "day\r\n");
    w->CrawlHost = https.Host();
    w->ParamDir = params.winPath();
    for (const QString& separator : {QStringLiteral("/"), QString()}) {
        SCOPED_TRACE(separator.toStdString());
        TestDir base;
        base.mkdir("typed");
        w->EditDir->setText(base.file("typed") + separator);
        ScriptedPrompts prompts;
        prompts.Message(Prompt::IdOK).Message(Prompt::IdOK);
        w->btnCrawl->click();
        EXPECT_EQ(prompts.Texts(), (QStringList{"Download completed [1 files]. Errors=0",
                                                "Download completed [1 files]. Errors=0"}));
        EXPECT_EQ(base.read("typed/T/t1.csv.zip"), bytesOf(5000, 1));
        EXPECT_EQ(QDir(base.file("typed")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"T"});
        EXPECT_EQ(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"typed"});
    }
}

// A folder as users type or paste it, with its separator or without: the
// files, the error list and the missing list go inside it.
TEST_F(HtmlDownloadWindow, ATypedFolderIsAFolderWithOrWithoutItsSeparator) {
    TestDir base;
    const QString dl = base.mkdir("dl");
    const QString stored = base.winPath() + "dl";
    const QString forms[] = {dl, dl + "/", " " + dl + "\n", stored, stored + "\\", "file://" + dl};
    ScriptedPrompts prompts;
    for (const QString& typed : forms) {
        SCOPED_TRACE(typed.toStdString());
        for (const QString& name : namesIn(dl)) QFile::remove(dl + u'/' + name);
        w->EditDir->setText(typed);
        setList({"f/1.bin", "f/missing.bin", "f/3.bin"});
        prompts.Message(Prompt::IdOK);
        w->BtnDownload->click();
        EXPECT_TRUE(prompts.Texts().last().startsWith("Download completed [2 files]. Errors=1\n"));
        EXPECT_EQ(namesIn(dl), (QStringList{"1.bin", "3.bin", "ErrorList.txt"}));
        EXPECT_EQ(base.read("dl/3.bin"), site.read("f/3.bin"));
        setList({"f/1.bin", "f/2.bin"});
        prompts.Message(Prompt::IdOK);
        w->btnCheckFiles->click();
        EXPECT_EQ(prompts.Texts().last(), "Total 1 missing files.");
        EXPECT_EQ(base.read("dl/MissingList.txt"), "f/2.bin\r\n");
        EXPECT_EQ(namesIn(base.path()), QStringList{});
    }
    // A folder whose name holds "\" beside one that the name would lead to:
    // refused by name, and nothing is fetched into either.
    const QString other = base.mkdir("in/box");
    w->EditDir->setText(base.path() + "/in\\box");
    setList({"f/1.bin"});
    prompts.Message(Prompt::IdOK);
    w->BtnDownload->click();
    EXPECT_TRUE(prompts.Texts().last().contains("in\\box\" holds \"\\\""));
    prompts.Message(Prompt::IdOK);
    w->btnCheckFiles->click();
    EXPECT_TRUE(prompts.Texts().last().contains("in\\box\" holds"));
    EXPECT_EQ(namesIn(other), QStringList{});
    EXPECT_EQ(prompts.Pending(), 0);
}

// Servers name files by their time; only a name that begins with a drive is
// refused, and the closing message says why.
TEST_F(HtmlDownloadWindow, NamesHoldingAColonAreFetchedAndARefusedNameSaysWhy) {
    site.write("data/2023-05-01T10:30:00.csv", "time,value\r\n");
    site.write("data/10:30.jpg", bytesOf(3000, 5));
    setList({"data/2023-05-01T10:30:00.csv", "data/10:30.jpg", "f/missing.bin", "data/C:x.csv", "f/1.bin"});
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    w->BtnDownload->click();
    EXPECT_EQ(prompts.Texts(),
              QStringList{"Download completed [3 files]. Errors=2\n"
                          "f/missing.bin: The server answered with status 404\n"
                          "data/C:x.csv: A name beginning with a drive (\"C:\") would lead out of the folder"});
    EXPECT_EQ(out.read("2023-05-01T10:30:00.csv"), "time,value\r\n");
    EXPECT_EQ(out.read("10:30.jpg"), bytesOf(3000, 5));
    EXPECT_EQ(out.read("ErrorList.txt"), "f/missing.bin\r\ndata/C:x.csv\r\n");

    setList({"data/2023-05-01T10:30:00.csv", "data/C:x.csv"});
    prompts.Message(Prompt::IdOK);
    w->btnCheckFiles->click();
    EXPECT_EQ(prompts.Texts().last(), "Total 1 missing files.");
    EXPECT_EQ(out.read("MissingList.txt"), "data/C:x.csv\r\n");
}

// A folder that will not take the error list or the missing list: the
// message names the list as this machine names it, not in the drive form
// the folder is kept in.
TEST_F(HtmlDownloadWindow, AListTheFolderWillNotTakeIsNamedByItsLinuxPath) {
    ASSERT_EQ(w->EditDir->text(), out.winPath());
    ASSERT_FALSE(out.winPath().startsWith(u'/'));
    ScriptedPrompts prompts;
    // The list's message and then the run's closing message, with the disk
    // full while the button's run writes.
    const auto runOnAFullDisk = [&](QAbstractButton* button) {
        setList({"f/missing.bin"});
        prompts.Message(Prompt::IdOK).Message(Prompt::IdOK);
        const qsizetype before = prompts.Texts().size();
        {
            DiskFull full(0);
            button->click();
        }
        return prompts.Texts().mid(before);
    };
    const QStringList download = runOnAFullDisk(w->BtnDownload);
    ASSERT_EQ(download.size(), 2);
    EXPECT_TRUE(download[0].startsWith("Cannot write file " + out.file("ErrorList.txt") + ". "))
        << download[0].toStdString();
    EXPECT_TRUE(download[1].startsWith("Download completed [0 files]. Errors=1\n"));

    const QStringList check = runOnAFullDisk(w->btnCheckFiles);
    ASSERT_EQ(check.size(), 2);
    EXPECT_TRUE(check[0].startsWith("Cannot write file " + out.file("MissingList.txt") + ". "))
        << check[0].toStdString();
    EXPECT_EQ(check[1], "Total 1 missing files.");
    EXPECT_EQ(namesIn(out.path()), QStringList{});
}

// Every file of a run failing for one cause: the closing message names the
// cause of the first, and the list still holds the entries alone.
TEST_F(HtmlDownloadWindow, AFailedRunNamesTheFirstFailuresReason) {
    LocalServer https;
    ASSERT_TRUE(https.StartHttp(site.path(), true));
    NetTransfer::settings().caFile.clear();  // the system's store does not know the test certificate
    w->cbSSL->setChecked(true);
    const QStringList five{"f/1.bin", "f/2.bin", "f/3.bin", "f/4.bin", "f/5.bin"};
    struct Case {
        QString base;
        QStringList entries, failed;
        QString reason;  // the beginning of the second line
    } cases[] = {
        {https.Base() + "/", five, five, "f/1.bin: The server's certificate is not trusted ("},
        {http.Base() + "/", {"status/404", "f/1.bin"}, {"status/404"}, "status/404: The server answered with status 404"},
        {http.Base() + "/", {"status/500"}, {"status/500"}, "status/500: The server answered with status 500"},
        {http.Base() + "/", {"f/2.bin", "truncated"}, {"truncated"}, "truncated: The connection was cut ("},
        {"http://127.0.0.1:1/", {"f/1.bin"}, {"f/1.bin"}, "f/1.bin: The server cannot be reached ("},
    };
    ScriptedPrompts prompts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        QFile::remove(out.file("ErrorList.txt"));
        w->EditWEB->setText(c.base);
        setList(c.entries);
        prompts.Message(Prompt::IdOK);
        w->BtnDownload->click();
        const QStringList lines = prompts.Texts().last().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << prompts.Texts().last().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Download completed [%1 files]. Errors=%2")
                                .arg(c.entries.size() - c.failed.size())
                                .arg(c.failed.size()));
        EXPECT_TRUE(lines[1].startsWith(c.reason)) << lines[1].toStdString();
        EXPECT_EQ(TextFile::readLines(out.winFile("ErrorList.txt")), c.failed);
    }
}


TEST_F(HtmlDownloadWindow, ListCommandsAndShowResetTheWindow) {
    ScriptedPrompts prompts;
    prompts.Input("f/1.bin").InputKeep();
    w->BtnAddClick();
    w->BtnAddClick();  // "html://" left as offered adds nothing
    EXPECT_EQ(listOf(w->ListHTML), QStringList{"f/1.bin"});
    EXPECT_EQ(w->LabelCount->text(), "Count 1");
    prompts.SaveFile(out.winFile("list.txt"));
    w->btnSaveListClick();
    EXPECT_EQ(out.read("list.txt"), "f/1.bin\r\n");
    out.write("other.txt", "a\r\nb\r\nc\r\n");
    prompts.OpenFile(out.winFile("other.txt"));
    w->BtnOpenClick();
    EXPECT_EQ(listOf(w->ListHTML), (QStringList{"a", "b", "c"}));
    w->ListHTML->setCurrentRow(1);
    w->BtnDelClick();
    w->btnSaveListClick();  // into the file it came from, without asking
    EXPECT_EQ(out.read("other.txt"), "a\r\nc\r\n");
    prompts.Folder(out.winPath() + "sub");
    w->BtnDirClick();
    EXPECT_EQ(w->EditDir->text(), out.winPath() + "sub\\");

    ShowHtmlDownload(QString());
    EXPECT_EQ(FormHTMLdownload, w);
    EXPECT_TRUE(w->EditWEB->text().isEmpty());
    EXPECT_TRUE(w->EditDir->text().isEmpty());
    EXPECT_EQ(w->ListHTML->count(), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(prompts.Pending(), 0);
}

// What killed runs left in the folder: the partial file of a killed fetch
// goes when a run or a check takes the folder; that of a run under way in
// a second process stays, and so does every file of the user's, also one
// named as the list copies and partial files of earlier versions were.
TEST_F(HtmlDownloadWindow, ARunRemovesWhatKilledRunsLeftButNeverTheUsersFiles) {
    const QStringList users{".1.bin.part-3kd9x", "ErrorList.txt.Ab12Cd", "MissingList.txt.x9Y8z7", "ErrorList.txt.bak",
                            "ErrorList.txt.backup", "errorlist.txt.Copy01", "MissingList.txt.2024v1"};
    for (const QString& name : users) out.write(name, "the user's");
    const auto partOf = [this](const QStringList& others) {
        QString found;
        SettleUntil(20000, [&] {
            for (const QString& part : QDir(out.path()).entryList({".lv-part-*"}, QDir::Files | QDir::Hidden))
                if (!others.contains(part)) found = part;
            return !found.isEmpty();
        });
        return found;
    };
    const pid_t killed = FetchInChild(http.Base() + "/slow/52428800", out.winFile("k.bin"));
    const QString killedPart = partOf({});
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    ASSERT_FALSE(killedPart.isEmpty());
    // The other run is held still (SIGSTOP) while its file comes.
    const pid_t other = FetchInChild(http.Base() + "/slow/4194304", out.winFile("big.bin"));
    const QString otherPart = partOf({killedPart});
    ::kill(other, otherPart.isEmpty() ? SIGKILL : SIGSTOP);
    ASSERT_FALSE(otherPart.isEmpty());
    ScriptedPrompts prompts;
    setList({"f/1.bin", "f/missing.bin"});
    prompts.Message(Prompt::IdOK);
    w->BtnDownload->click();
    QStringList left = users + QStringList{otherPart, "1.bin", "ErrorList.txt"};
    left.sort();
    EXPECT_EQ(namesIn(out.path()), left);
    ::kill(other, SIGCONT);
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    setList({"f/2.bin"});
    prompts.Message(Prompt::IdOK);
    w->btnCheckFiles->click();
    left = users + QStringList{"1.bin", "ErrorList.txt", "MissingList.txt", "big.bin"};
    left.sort();
    EXPECT_EQ(namesIn(out.path()), left);
    for (const QString& name : users) EXPECT_EQ(out.read(name), "the user's") << name.toStdString();
    EXPECT_EQ(QFileInfo(out.file("big.bin")).size(), 4194304);
}

// A name longer than the folder takes fails for its entry alone, with the
// system's reason, and the run goes on; a long name that the folder takes
// is fetched. A watchdog ends a run that never ends.
TEST_F(HtmlDownloadWindow, ANameTooLongForTheFolderFailsAloneWithItsReason) {
    const QString fits = QString(250, u'a') + ".jpg";  // 254 bytes
    const QString tooLong = QString(300, u'b') + ".jpg";
    site.write("f/" + fits, bytesOf(3000, 9));
    setList({"f/1.bin", "f/" + tooLong, "f/" + fits, "f/2.bin"});
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    {
        const Watchdog guard(120, "the download");
        w->BtnDownload->click();
    }
    EXPECT_EQ(prompts.Texts(), QStringList{"Download completed [3 files]. Errors=1\nf/" + tooLong + ": " +
                                           QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))});
    EXPECT_EQ(namesIn(out.path()), (QStringList{"1.bin", "2.bin", "ErrorList.txt", fits}));
    EXPECT_EQ(out.read(fits), bytesOf(3000, 9));
    EXPECT_EQ(out.read("2.bin"), site.read("f/2.bin"));
    EXPECT_EQ(TextFile::readLines(out.winFile("ErrorList.txt")), QStringList{"f/" + tooLong});
}

// The crawl's kept links with long names: one the folder takes is fetched,
// one too long fails alone with its reason, and the crawl ends.
TEST_F(HtmlDownloadWindow, ACrawlOfLinksWithLongNamesEnds) {
    LocalServer https;
    const QString root = QStringLiteral("files/portal/docs/meteo/ok/open_data/RDATA/");
    const QString fits = QString(242, u'a') + ".csv.zip";  // 250 bytes
    const QString tooLong = QString(300, u'b') + ".csv.zip";
    site.write(root + "T/HTML/day.html", ("<a href=\"../data/" + fits + "\">1</a><a href=\"../data/" + tooLong +
                                          "\">2</a><a href=\"../data/t3.csv.zip\">3</a>\n").toUtf8());
    site.write(root + "T/data/" + fits, bytesOf(5000, 1));
    site.write(root + "T/data/t3.csv.zip", bytesOf(6000, 2));
    ASSERT_TRUE(https.StartHttp(site.path(), true));
    TestDir params;
    params.write("par1.txt", "T\r\n");
    params.write("par2.txt", "day\r\n");
    w->CrawlHost = https.Host();
    w->ParamDir = params.winPath();
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK).Message(Prompt::IdOK);
    {
        const Watchdog guard(120, "the crawl");
        w->btnCrawl->click();
    }
    EXPECT_EQ(prompts.Texts(), (QStringList{"Download completed [1 files]. Errors=0",
                                            "Download completed [2 files]. Errors=1\nT/data/" + tooLong + ": " +
                                                QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))}));
    EXPECT_EQ(out.read("T/" + fits), bytesOf(5000, 1));
    EXPECT_EQ(out.read("T/t3.csv.zip"), bytesOf(6000, 2));
    EXPECT_EQ(TextFile::readLines(out.winFile("T\\ErrorList.txt")), QStringList{"T/data/" + tooLong});
}
