// HTTP(S) and FTP transfers against real servers on 127.0.0.1: whole files
// or none, old targets kept, stops, time-outs and lost connections.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "LocalServers.h"
#include "NetTransfer.h"
#include "TestSupport.h"

namespace {

QByteArray patternBytes(int n) {
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i) b.append(char(i % 251));
    return b;
}

// The names in a folder, the dot entries left out.
QStringList namesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The hidden partial file of a fetch of name once some of it came.
QString PartOf(const QString& dir, const QString& name) {
    QString found;
    SettleUntil(20000, [&] {
        const QFileInfoList parts = QDir(dir).entryInfoList({u'.' + name + ".part-*"}, QDir::Files | QDir::Hidden);
        found = !parts.isEmpty() && parts.first().size() > 0 ? parts.first().fileName() : QString();
        return !found.isEmpty();
    });
    return found;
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
    local.write(".p001.jpg.part-2kq", "what a killed session left");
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

TEST(NetTransfer, AFetchSweepsWhatKilledFetchesLeftButNotWhatRunningOnesHold) {
    TestDir site, out;
    site.write("f.bin", patternBytes(5000));
    LocalServer http;
    ASSERT_TRUE(http.StartHttp(site.path()));
    // Names that only look like partial files stay.
    const QStringList kept{"x.bin.part-1", ".part-1", ".x.bin.part-", ".x.bin.part-1A", ".x.bin.part-1.jpg", ".hidden"};
    for (const QString& name : kept) out.write(name, "a file of the user's");
    out.write(".y.bin.part-3c", "left by a run killed long ago");

    // One run killed while its file comes, one held still (SIGSTOP) while
    // its file comes.
    const pid_t killed = FetchInChild(http.Base() + "/slow/52428800", out.winFile("k.bin"));
    const QString killedPart = PartOf(out.path(), "k.bin");
    ASSERT_FALSE(killedPart.isEmpty());
    ::kill(killed, SIGKILL);
    ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
    const pid_t running = FetchInChild(http.Base() + "/slow/4194304", out.winFile("r.bin"));
    const QString runningPart = PartOf(out.path(), "r.bin");
    ::kill(running, runningPart.isEmpty() ? SIGKILL : SIGSTOP);
    ASSERT_FALSE(runningPart.isEmpty());

    NetTransfer::HttpGet get;
    get.url = http.Base() + "/f.bin";
    ASSERT_TRUE(NetTransfer::Get(get, out.winFile("f.bin")).ok());
    QStringList left = kept + QStringList{runningPart, "f.bin"};
    left.sort();
    EXPECT_EQ(namesIn(out.path()), left);
    // The running fetch ends as if nothing had happened.
    ::kill(running, SIGCONT);
    int status = -1;
    ASSERT_EQ(::waitpid(running, &status, 0), running);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    QByteArray served(4194304, 0);  // the server's bytes count 0 to 255 over and over
    for (qsizetype i = 0; i < served.size(); ++i) served[i] = char(i % 256);
    EXPECT_TRUE(out.read("r.bin") == served);
}
