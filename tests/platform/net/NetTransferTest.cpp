// HTTP(S) and FTP transfers against real servers on 127.0.0.1: whole files
// or none, old targets kept, stops, time-outs and lost connections.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "LocalServers.h"
#include "NetTransfer.h"
#include "PathUnit.h"
#include "TestSupport.h"
#include "TextFile.h"

namespace {

QByteArray patternBytes(int n) {
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i) b.append(char(i % 251));
    return b;
}

// The names in a folder (links, FIFOs and devices too), the dot entries
// left out.
QStringList namesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The partial file of a fetch into dir once some of it came, other than
// those given.
QString PartIn(const QString& dir, const QStringList& others = {}) {
    QString found;
    SettleUntil(20000, [&] {
        for (const QFileInfo& part : QDir(dir).entryInfoList({".lv-part-*"}, QDir::Files | QDir::Hidden))
            if (part.size() > 0 && !others.contains(part.fileName())) found = part.fileName();
        return !found.isEmpty();
    });
    return found;
}

// A temporary file of kind ("tmp", "copy", ...) made in dir as the program
// makes its own (".lv-tmp-2kq", created exclusively, locked), by a process
// of its own that holds it until it is killed. Its pid and the file's name.
std::pair<pid_t, QString> HeldInChild(const QString& dir, const char* kind) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, {}};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const QByteArray name = QByteArray(".lv-") + kind + '-' + QByteArray::number(::getpid(), 36);
        const int fd = ::open(QFile::encodeName(dir + u'/' + QString::fromLatin1(name)).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(fd, "half written", 12) != 12) ::_exit(1);
        (void)!::write(fds[1], name.constData(), size_t(name.size()));
        ::close(fds[1]);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char buffer[64] = {};
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    return {pid, n > 0 ? QString::fromLatin1(buffer, n) : QString()};
}

void KillAndWait(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

struct FastFailures {
    NetTransfer::Settings saved = NetTransfer::settings();
    FastFailures() {
        NetTransfer::settings().connectTimeoutMs = 2000;
        NetTransfer::settings().lowSpeedTimeSec = 1;
    }
    ~FastFailures() { NetTransfer::settings() = saved; }
};

}  // namespace

TEST(NetTransfer, HttpFetchesWholeFilesOrLeavesTheOldTarget) {
    FastFailures fast;
    TestDir site, out;
    const QByteArray body = patternBytes(300000);
    site.write("files/a.bin", body);
    LocalServer http;
    ASSERT_TRUE(http.StartHttp(site.path()));

    struct Case {
        const char* path;
        bool allowHttps;
        bool ok;
    };
    const Case cases[] = {
        {"/files/a.bin", false, true},
        {"/redirect/files/a.bin", false, true},
        {"/files/missing.bin", true, false},  // 404
        {"/status/500", true, false},
        {"/truncated", true, false},      // the server closes mid-body
        {"/hang", true, false},           // never answers: the low-speed limit ends it
        {"/to-ftp", true, false},         // redirects go to http(s) only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        out.write("t.bin", "old");
        NetTransfer::HttpGet get;
        get.url = http.Base() + QLatin1String(c.path);
        get.allowHttps = c.allowHttps;
        get.replace = true;
        const NetTransfer::Result r = NetTransfer::Get(get, out.winFile("t.bin"));
        EXPECT_EQ(r.ok(), c.ok) << r.error.toStdString();
        EXPECT_EQ(out.read("t.bin"), c.ok ? body : QByteArray("old"));
        EXPECT_EQ(namesIn(out.path()), QStringList{"t.bin"});  // no part file left behind
    }

    // An existing target that may not be replaced stays as it is.
    NetTransfer::HttpGet get;
    get.url = http.Base() + "/files/a.bin";
    EXPECT_FALSE(NetTransfer::Get(get, out.winFile("t.bin")).ok());
    EXPECT_EQ(out.read("t.bin"), "old");
    // A target without a file name is refused.
    EXPECT_FALSE(NetTransfer::Get(get, out.winPath()).ok());
    EXPECT_EQ(namesIn(out.path()), QStringList{"t.bin"});
}

TEST(NetTransfer, ABatchKeepsFilesWholeAcrossFailuresAndFindsNamesInAnyCase) {
    FastFailures fast;
    TestDir site, out;
    const QByteArray a = patternBytes(300000), b = patternBytes(1000);
    site.write("a.bin", a);
    site.write("b.bin", b);
    LocalServer http;
    ASSERT_TRUE(http.StartHttp(site.path()));
    out.write("Old.BIN", "old");

    NetTransfer::HttpBatch batch;
    QStringList asked;
    struct Case {
        const char* path;
        const char* target;
        bool replace;  // the answer to the replace question
        bool ok;
    };
    // The failures drop or refuse a kept connection; the next file still comes.
    const Case cases[] = {
        {"/a.bin", "a.bin", false, true},
        {"/truncated", "t.bin", false, false},
        {"/b.bin", "b.bin", false, true},
        {"/status/404", "n.bin", false, false},
        {"/redirect/a.bin", "c.bin", false, true},
        {"/b.bin", "old.bin", false, false},  // Windows names ignore case: Old.BIN is asked about
        {"/b.bin", "OLD.bin", true, true},
        {"/b.bin", "A.BIN", false, false},  // a file of this run is found too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NetTransfer::HttpGet get;
        get.url = http.Base() + QLatin1String(c.path);
        get.mayReplace = [&asked, &c](const QString& native) {
            asked << QFileInfo(native).fileName();
            return c.replace;
        };
        const NetTransfer::Result r = batch.Get(get, out.winFile(QLatin1String(c.target)));
        EXPECT_EQ(r.ok(), c.ok) << r.error.toStdString();
    }
    EXPECT_EQ(batch.Sync(), QStringList{});
    EXPECT_EQ(asked, (QStringList{"Old.BIN", "Old.BIN", "a.bin"}));
    EXPECT_EQ(namesIn(out.path()), (QStringList{"Old.BIN", "a.bin", "b.bin", "c.bin"}));
    EXPECT_EQ(out.read("a.bin"), a);
    EXPECT_EQ(out.read("c.bin"), a);
    EXPECT_EQ(out.read("Old.BIN"), b);
}

TEST(NetTransfer, ABatchFetchesAListOverOneConnection) {
    FastFailures fast;
    NetTransfer::settings().caFile = LocalServer::CertificateFile();
    TestDir site;
    for (int i = 0; i < 5; ++i) site.write(QStringLiteral("f%1.bin").arg(i), patternBytes(20000 + i));
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        LocalServer server;
        ASSERT_TRUE(server.StartHttp(site.path(), tls));
        TestDir out;
        NetTransfer::HttpBatch batch;
        for (const QString& name : QStringList{"f0.bin", "f1.bin", "f2.bin", "f3.bin", "f4.bin", "connections"}) {
            NetTransfer::HttpGet get;
            get.url = server.Base() + u'/' + name;
            EXPECT_TRUE(batch.Get(get, out.winFile(name)).ok()) << name.toStdString();
        }
        EXPECT_EQ(batch.Sync(), QStringList{});
        EXPECT_EQ(out.read("connections"), "1");
        EXPECT_EQ(out.read("f4.bin"), patternBytes(20004));
    }
}

TEST(NetTransfer, HttpsVerifiesThePeerAndHttpOnlyRefusesIt) {
    FastFailures fast;
    TestDir site, out;
    site.write("s.txt", "secure body");
    LocalServer https;
    ASSERT_TRUE(https.StartHttp(site.path(), true));
    NetTransfer::HttpGet get;
    get.url = https.Base() + "/s.txt";
    get.replace = true;

    EXPECT_FALSE(NetTransfer::Get(get, out.winFile("s.txt")).ok());  // an unknown certificate
    NetTransfer::settings().caFile = LocalServer::CertificateFile();
    get.allowHttps = false;
    EXPECT_FALSE(NetTransfer::Get(get, out.winFile("s.txt")).ok());
    get.allowHttps = true;
    const NetTransfer::Result r = NetTransfer::Get(get, out.winFile("s.txt"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(out.read("s.txt"), "secure body");
    EXPECT_EQ(namesIn(out.path()), QStringList{"s.txt"});
}

TEST(NetTransfer, AStopAbortsTheFileInFlight) {
    TestDir site, out;
    LocalServer http;
    ASSERT_TRUE(http.StartHttp(site.path()));
    out.write("big.bin", "old");
    qint64 seen = 0;
    NetTransfer::HttpGet get;
    get.url = http.Base() + "/slow/52428800";
    get.replace = true;
    get.progress = [&](qint64 done, qint64) { seen = done; };
    get.stop = [&] { return seen > 1000000; };
    const NetTransfer::Result r = NetTransfer::Get(get, out.winFile("big.bin"));
    EXPECT_EQ(r.status, NetTransfer::Status::Stopped);
    EXPECT_EQ(out.read("big.bin"), "old");
    EXPECT_EQ(namesIn(out.path()), QStringList{"big.bin"});
}

TEST(NetTransfer, FtpListsFetchesSendsAndDeletes) {
    FastFailures fast;
    TestDir root, local;
    root.write("pages/p001.jpg", "page one");
    root.write("pages/images.dbf", "table");
    root.mkdir("pages/sub.dir");
    LocalServer ftp;
    ASSERT_TRUE(ftp.StartFtp(root.path()));

    NetTransfer::FtpClient client;
    EXPECT_FALSE(client.Connect({ftp.Host(), "user", "wrong", true}).ok());
    EXPECT_FALSE(client.Connected());
    ASSERT_TRUE(client.Connect({ftp.Host(), "user", "secret", true}).ok());

    QStringList names;
    ASSERT_TRUE(client.NameList({}, names).ok());
    EXPECT_EQ(names, QStringList{"pages"});
    ASSERT_TRUE(client.NameList({"pages"}, names).ok());
    names.sort();
    EXPECT_EQ(names, (QStringList{"images.dbf", "p001.jpg", "sub.dir"}));
    EXPECT_FALSE(client.NameList({"nowhere"}, names).ok());
    EXPECT_TRUE(client.Connected());

    QString detail;
    ASSERT_TRUE(client.Detail({"pages"}, "p001.jpg", detail).ok());
    EXPECT_TRUE(detail.contains("p001.jpg")) << detail.toStdString();

    local.write("p001.jpg", "stale");
    local.write(".lv-part-2kq", "what a killed session left");
    ASSERT_TRUE(client.GetFile({"pages"}, "p001.jpg", local.winFile("p001.jpg")).ok());
    EXPECT_EQ(local.read("p001.jpg"), "page one");
    EXPECT_FALSE(client.GetFile({"pages"}, "none.jpg", local.winFile("none.jpg")).ok());
    EXPECT_EQ(namesIn(local.path()), QStringList{"p001.jpg"});

    // Sending onto an existing remote file replaces it and leaves no temporary name.
    local.write("images.dbf", "changed table");
    ASSERT_TRUE(client.PutFile(local.winFile("images.dbf"), {"pages"}, "images.dbf").ok());
    EXPECT_EQ(root.read("pages/images.dbf"), "changed table");
    local.write("p001.txt", "text");
    ASSERT_TRUE(client.PutFile(local.winFile("p001.txt"), {"pages"}, "p001.txt").ok());
    EXPECT_EQ(namesIn(root.file("pages")), (QStringList{"images.dbf", "p001.jpg", "p001.txt", "sub.dir"}));

    ASSERT_TRUE(client.DeleteFile({"pages"}, "p001.txt").ok());
    EXPECT_FALSE(QFile::exists(root.file("pages/p001.txt")));
    EXPECT_FALSE(client.DeleteFile({"pages"}, "p001.txt").ok());
    EXPECT_TRUE(client.Connected());

    // A delete goes to the folder it names, whichever folder the last
    // request stood in: a deeper one, or the login folder.
    root.write("top.txt", "top");
    root.write("pages/sub.dir/deep.txt", "deep");
    ASSERT_TRUE(client.NameList({"pages", "sub.dir"}, names).ok());
    const NetTransfer::Result top = client.DeleteFile({}, "top.txt");
    EXPECT_TRUE(top.ok()) << top.error.toStdString();
    ASSERT_TRUE(client.NameList({}, names).ok());
    const NetTransfer::Result deep = client.DeleteFile({"pages", "sub.dir"}, "deep.txt");
    EXPECT_TRUE(deep.ok()) << deep.error.toStdString();
    EXPECT_EQ(namesIn(root.path()), QStringList{"pages"});
    EXPECT_EQ(namesIn(root.file("pages/sub.dir")), QStringList{});

    // While a file comes the event loop turns: a second request asked for
    // then is refused, and a disconnect waits for the file's end.
    root.write("pages/big.bin", QByteArray(20000000, 'b'));
    NetTransfer::Result nested;
    QTimer::singleShot(0, [&] {
        QStringList during;
        nested = client.NameList({}, during);
        client.Disconnect();
    });
    EXPECT_TRUE(client.GetFile({"pages"}, "big.bin", local.winFile("big.bin")).ok());
    EXPECT_TRUE(nested.error.contains("in progress")) << nested.error.toStdString();
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(QFileInfo(local.file("big.bin")).size(), 20000000);
    ASSERT_TRUE(client.Connect({ftp.Host(), "user", "secret", true}).ok());

    // A server that goes away ends the session with the client's message.
    ftp.Stop();
    const NetTransfer::Result lost = client.NameList({"pages"}, names);
    EXPECT_FALSE(lost.ok());
    EXPECT_TRUE(lost.connectionLost);
    EXPECT_FALSE(lost.error.isEmpty());
    EXPECT_FALSE(client.Connected());
}

// A server that will not rename onto an existing file, as some Windows
// servers: a file sent onto another still replaces it in the folder named,
// whichever folder the last request stood in, and leaves no temporary name.
TEST(NetTransfer, FtpReplacesFilesOnAServerThatWillNotRenameOntoThem) {
    FastFailures fast;
    TestDir root, local;
    root.write("images.dbf", "top table");
    root.write("pages/images.dbf", "table");
    root.mkdir("pages/sub");
    LocalServer ftp;
    ASSERT_TRUE(ftp.StartFtp(root.path(), {"--no-rename-over"}));
    NetTransfer::FtpClient client;
    ASSERT_TRUE(client.Connect({ftp.Host(), "user", "secret", true}).ok());
    const struct {
        QStringList listed, target;
    } cases[] = {
        {{"pages", "sub"}, {"pages"}},
        {{}, {"pages"}},
        {{"pages"}, {}},
        {{"pages", "sub"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed.join('/').toStdString() + " then " + c.target.join('/').toStdString());
        const QByteArray bytes = "table v" + QByteArray::number(++n);
        local.write("images.dbf", bytes);
        QStringList names;
        ASSERT_TRUE(client.NameList(c.listed, names).ok());
        const NetTransfer::Result r = client.PutFile(local.winFile("images.dbf"), c.target, "images.dbf");
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        const QString folder = c.target.isEmpty() ? QString() : c.target.join('/') + '/';
        EXPECT_EQ(root.read(folder + "images.dbf"), bytes);
        EXPECT_EQ(namesIn(root.path()), (QStringList{"images.dbf", "pages"}));
        EXPECT_EQ(namesIn(root.file("pages")), (QStringList{"images.dbf", "sub"}));
        EXPECT_EQ(namesIn(root.file("pages/sub")), QStringList{});
    }
}

TEST(NetTransfer, ServerNamesAndHostsThatWouldChangeAPathOrAddressAreRefused) {
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\nb", "a\rb", "\t"})
        EXPECT_FALSE(NetTransfer::IsSafeRemoteName(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"p001.jpg", "..a", "a..b", "images.lck", "sub.dir", ".hidden"})
        EXPECT_TRUE(NetTransfer::IsSafeRemoteName(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "user@host", "host/x", "host?x", "host#x", "host x", "a\nb"})
        EXPECT_FALSE(NetTransfer::IsValidHost(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"ftp.example.org", "127.0.0.1:2121", "[::1]:21"})
        EXPECT_TRUE(NetTransfer::IsValidHost(QString::fromLatin1(good))) << good;
}

// A folder where a fetch, a settings or list write and a copy sweep what
// killed runs of the program left: only the program's own temporary files
// (".lv-" and a kind) that no running process holds go. Files of the
// user's with names like those of partial files, list or settings copies
// (also those that earlier versions of the program left, which no one can
// tell from a user's), another program's partial file open without a lock,
// links, a hard link's second name, a FIFO, a device and a folder stay.
TEST(NetTransfer, SweepsRemoveOnlyWhatKilledRunsOfTheProgramLeft) {
    FastFailures fast;
    TestDir site;
    site.write("f.bin", patternBytes(5000));
    LocalServer http, ftp;
    ASSERT_TRUE(http.StartHttp(site.path()));
    ASSERT_TRUE(ftp.StartFtp(site.path()));
    NetTransfer::FtpClient client;
    ASSERT_TRUE(client.Connect({ftp.Host(), "user", "secret", true}).ok());
    const QString source = site.file("f.bin");

    struct Sweeper {
        const char* what;
        const char* made;  // the file it writes
        std::function<bool(const TestDir&)> run;
    };
    const Sweeper sweepers[] = {
        {"a fetch", "f.bin",
         [&](const TestDir& out) {
             NetTransfer::HttpGet get;
             get.url = http.Base() + "/f.bin";
             return NetTransfer::Get(get, out.winFile("f.bin")).ok();
         }},
        {"an FTP fetch", "f.bin",
         [&](const TestDir& out) { return client.GetFile({}, "f.bin", out.winFile("f.bin")).ok(); }},
        {"a settings write", "Lumivardex.ini",
         [](const TestDir& out) { return TextFile::writeLines(out.winFile("Lumivardex.ini"), {"[Main]", "Lang=1"}); }},
        {"a list write", "ErrorList.txt",
         [](const TestDir& out) { return TextFile::writeLinesReadable(out.winFile("ErrorList.txt"), {"f/1.bin"}); }},
        {"a copy", "f.bin",
         [&](const TestDir& out) { return PathUnit::copyFileNoReplace(source, out.winFile("f.bin")); }},
    };
    // The user's files named like partial files and copies of lists and
    // settings (some as earlier versions of the program named theirs), and
    // near misses of the program's own names.
    const QStringList users{".notes.txt.part-1", ".thesis.docx.part-2a", ".photo.jpg.part-1", ".f.bin.part-3kd9x",
                            "ErrorList.txt.backup", "MissingList.txt.2024v1", "MissingList.txt.before",
                            "errorlist.txt.OLDONE", "errorlist.txt.Copy01", "Lumivardex.ini.backup",
                            "Lumivardex.ini.a1B2c3", ".lv-tmp-", ".lv-tmp-2A", ".LV-TMP-2a", ".lv-temp-2a", ".lv-keep",
                            "linked.txt", "hard.txt"};
    for (const Sweeper& sweeper : sweepers) {
        SCOPED_TRACE(sweeper.what);
        TestDir out;
        // Written long ago, as a sweep by age would take them.
        const QDateTime old = QDateTime::currentDateTime().addYears(-1);
        for (const QString& name : users) {
            QFile f(out.write(name, "the user's " + name.toUtf8()));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // Another program writes its partial file, open without a lock.
        QFile writing(out.file(".video.mp4.part-9"));
        ASSERT_TRUE(writing.open(QIODevice::WriteOnly) && writing.write("being written") > 0 && writing.flush());
        // Names of the program's own kind that are no files of its own.
        ASSERT_TRUE(QFile::link(out.file("linked.txt"), out.file(".lv-tmp-1l")));
        ASSERT_TRUE(QFile::link(out.file("nowhere"), out.file(".lv-part-2l")));
        ASSERT_EQ(::link(QFile::encodeName(out.file("hard.txt")).constData(),
                         QFile::encodeName(out.file(".lv-copy-3h")).constData()), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(out.file(".lv-part-4f")).constData(), 0600), 0);
        out.mkdir(".lv-tmp-5d");
        // A device, where this process may make one.
        (void)::mknod(QFile::encodeName(out.file(".lv-tmp-6c")).constData(), S_IFCHR | 0600, makedev(1, 3));
        // What killed writers left, and a temporary file a running one holds.
        QStringList killed;
        for (const char* kind : {"tmp", "part", "copy", "px", "xlsx"}) {
            const auto [pid, name] = HeldInChild(out.path(), kind);
            ASSERT_FALSE(name.isEmpty()) << kind;
            KillAndWait(pid);
            killed << name;
        }
        const auto [holder, held] = HeldInChild(out.path(), "tmp");
        ASSERT_FALSE(held.isEmpty());
        const QStringList before = namesIn(out.path());

        EXPECT_TRUE(sweeper.run(out));
        QStringList left = before;
        for (const QString& name : killed) left.removeAll(name);
        if (!left.contains(QLatin1String(sweeper.made))) left << QLatin1String(sweeper.made);
        left.sort();
        EXPECT_EQ(namesIn(out.path()), left);
        for (const QString& name : users)
            EXPECT_EQ(out.read(name), "the user's " + name.toUtf8()) << name.toStdString();
        EXPECT_EQ(out.read(".lv-tmp-1l"), "the user's linked.txt");
        EXPECT_EQ(out.read(".lv-copy-3h"), "the user's hard.txt");
        EXPECT_TRUE(writing.write(" and on") > 0 && writing.flush());
        EXPECT_EQ(out.read(".video.mp4.part-9"), "being written and on");
        KillAndWait(holder);
    }
}

// A fetch sweeps the partial file of a fetch killed while its file came,
// and leaves that of one under way (held still by SIGSTOP meanwhile),
// which ends as if nothing had happened.
TEST(NetTransfer, AFetchSweepsWhatKilledFetchesLeftButNotWhatRunningOnesHold) {
    TestDir site, out;
    site.write("f.bin", patternBytes(5000));
    LocalServer http;
    ASSERT_TRUE(http.StartHttp(site.path()));

    const pid_t killed = FetchInChild(http.Base() + "/slow/52428800", out.winFile("k.bin"));
    const QString killedPart = PartIn(out.path());
    ASSERT_FALSE(killedPart.isEmpty());
    KillAndWait(killed);
    const pid_t running = FetchInChild(http.Base() + "/slow/4194304", out.winFile("r.bin"));
    const QString runningPart = PartIn(out.path(), {killedPart});
    ::kill(running, runningPart.isEmpty() ? SIGKILL : SIGSTOP);
    ASSERT_FALSE(runningPart.isEmpty());

    NetTransfer::HttpGet get;
    get.url = http.Base() + "/f.bin";
    ASSERT_TRUE(NetTransfer::Get(get, out.winFile("f.bin")).ok());
    EXPECT_EQ(namesIn(out.path()), (QStringList{runningPart, "f.bin"}));
    ::kill(running, SIGCONT);
    int status = -1;
    ASSERT_EQ(::waitpid(running, &status, 0), running);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    QByteArray served(4194304, 0);  // the server's bytes count 0 to 255 over and over
    for (qsizetype i = 0; i < served.size(); ++i) served[i] = char(i % 256);
    EXPECT_TRUE(out.read("r.bin") == served);
    EXPECT_EQ(namesIn(out.path()), (QStringList{"f.bin", "r.bin"}));
}
