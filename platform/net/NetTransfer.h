// HTTP(S) and FTP transfers over libcurl, for the web download and the FTP
// image sessions.
//
// A fetched file is streamed into a temporary file beside its target and
// given the target's name only when it came whole, so a stopped or failed
// transfer leaves no half file and keeps an old target. A transfer runs on
// the calling (window) thread through libcurl's multi interface and keeps
// the event loop turning, so windows repaint and a stop button works; the
// stop check aborts the transfer in flight. Credentials travel only as
// libcurl options, never inside an address or a log line. Secure
// connections use libcurl's TLS defaults with the peer and its host name
// verified.
//
// Paths are in the stored Windows form or native; both go through PathUnit.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace NetTransfer {

// Program-wide transfer settings.
struct Settings {
    int connectTimeoutMs = 30000;
    // A transfer slower than lowSpeedLimit bytes a second for lowSpeedTimeSec
    // seconds is given up (a server that stops answering).
    long lowSpeedLimit = 1;
    int lowSpeedTimeSec = 60;
    // Certificates to trust instead of the system's store; empty for the store.
    QString caFile;
};
Settings& settings();

// Looked at while a transfer runs; true aborts it.
using StopCheck = std::function<bool()>;
// Bytes done and expected (0 when unknown).
using Progress = std::function<void(qint64 done, qint64 total)>;

enum class Status { Done, Failed, Stopped };

struct Result {
    Status status = Status::Failed;
    QString error;       // the client's message when not done
    long responseCode = 0;
    // The connection could not be made or was lost (FTP sessions end then).
    bool connectionLost = false;
    bool ok() const { return status == Status::Done; }
};

// ---- What killed transfers leave behind
//
// A fetch streams into a partial file beside its target (a
// PathUnit::HeldFile, ".lv-part-1a2b") and holds it until the file has its
// name. A run holds the folders it writes into; taking a hold sweeps what
// killed runs left there (PathUnit::sweepLeftovers): the program's own
// files that no one holds, never a file of the user's, whatever its name.
class FolderHold {
public:
    // dir in the stored form or native.
    explicit FolderHold(const QString& dir);
    ~FolderHold();
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;
    // The folder opened for reading; -1 when it could not be opened.
    int Handle() const { return fd_; }

private:
    int fd_ = -1;
};

// ---- HTTP(S)

struct HttpGet {
    QString url;
    // Without https only plain http is fetched, and redirects follow the
    // same rule; no other scheme is ever fetched or followed. An https
    // address, or a redirect to one, refused for want of it fails with a
    // message naming the download's option "SSL use"; another scheme with
    // "Unsupported address: " and the address.
    bool allowHttps = true;
    // An existing target is replaced only when set, or when mayReplace,
    // asked once the file came whole, agrees; else the fetch fails.
    bool replace = false;
    std::function<bool(const QString& target)> mayReplace;
    StopCheck stop;
    Progress progress;
};

// Fetches the address into target. A status of 400 or above fails. A
// failure's error names its cause in plain words (the certificate not
// trusted, the server's status, a cut connection) with the client's message.
Result Get(const HttpGet& request, const QString& target);

// A run of fetches over a list, as the web download makes one: a server's
// connection (and its TLS session) is kept from file to file, and the
// fetched files are made durable together by Sync, which the run calls
// before it reports. Each file still takes its target's name only when it
// came whole, and a file that replaces an older one is on the disk before
// the older one goes. The window is kept alive a few times a second.
class HttpBatch {
public:
    HttpBatch();
    ~HttpBatch();  // syncs what was fetched since the last Sync
    HttpBatch(const HttpBatch&) = delete;
    HttpBatch& operator=(const HttpBatch&) = delete;

    Result Get(const HttpGet& request, const QString& target);
    // Makes the files fetched since the last call durable. A file that the
    // disk would not take is removed, as it may not be whole, and its
    // target is given back, as is one that went missing meanwhile.
    QStringList Sync();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- FTP

// One FTP account, logged in by the first request and kept while the
// client lives (libcurl keeps the control connection between requests).
// Remote folders are given as lists of folder names below the login
// folder; names are sent as they are, so callers check them first
// (IsSafeRemoteName).
class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    struct Account {
        QString host;  // a host name or address, optionally with ":port"
        QString user;
        QString password;
        bool passive = true;
    };

    // Logs in and reads the login folder's names.
    Result Connect(const Account& account);
    void Disconnect();
    bool Connected() const { return connected_; }

    // The names of one folder (NLST), in the server's order.
    Result NameList(const QStringList& dir, QStringList& names);
    // The server's detailed listing of one entry (LIST name).
    Result Detail(const QStringList& dir, const QString& name, QString& text);
    // Fetches a file into target, replacing an old target only when whole.
    Result GetFile(const QStringList& dir, const QString& name, const QString& target);
    // Sends a file under a temporary remote name and then gives it its own
    // name, so that a failed send never costs the remote file.
    Result PutFile(const QString& source, const QStringList& dir, const QString& name);
    Result DeleteFile(const QStringList& dir, const QString& name);

    StopCheck stop;

private:
    struct Handles;
    QString url(const QStringList& dir, const QString& name) const;
    Result run(const QString& address, const std::function<void(void*)>& setup);
    // Sends commands in the folder dir, whichever folder the connection is in.
    Result inFolder(const QStringList& dir, const QStringList& commands);
    std::unique_ptr<Handles> handles_;
    // The folders files were fetched into during the session.
    std::map<QString, std::unique_ptr<FolderHold>> holds_;
    Account account_;
    bool connected_ = false;
    // A request runs while the event loop turns: a second one asked for
    // meanwhile is refused, and a disconnect waits for its end.
    bool busy_ = false;
    bool disconnectPending_ = false;
};

// A name given by a server that may be used as a local or remote file name:
// not empty, not "." or "..", no "/", "\" or control characters.
bool IsSafeRemoteName(const QString& name);
// A host field as the FTP client takes it: a name or address, an optional
// port; nothing that would change the address's meaning.
bool IsValidHost(const QString& host);

}  // namespace NetTransfer
