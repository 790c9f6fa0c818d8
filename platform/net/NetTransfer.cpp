#include "NetTransfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QUrl>

#include "PathUnit.h"

namespace NetTransfer {

Settings& settings() {
    static Settings s;
    return s;
}

namespace {

void ensureGlobalInit() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

struct Slist {
    curl_slist* list = nullptr;
    ~Slist() { curl_slist_free_all(list); }
    void add(const QString& line) { list = curl_slist_append(list, line.toUtf8().constData()); }
};

struct Transfer {
    StopCheck stop;
    Progress progress;
    char error[CURL_ERROR_SIZE] = {};
};

int xferInfo(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->progress) t->progress(qint64(done), qint64(total));
    return t->stop && t->stop() ? 1 : 0;
}

size_t writeToBytes(char* data, size_t size, size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

struct FileSink {
    PathUnit::HeldFile part;  // held until it has the target's name
    QFile file;               // writes into part
    bool failed = false;
    qint64 written = 0;
    qint64 flushedTo = 0;  // the bytes whose writing to the disk has begun
};

// A large file is sent towards the disk while it comes, so that the flush
// that makes it whole before it takes the target's name has little to do.
constexpr qint64 WritebackStep = 8 << 20;

size_t writeToFile(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    const qint64 n = qint64(size * count);
    if (sink->file.write(data, n) != n) {
        sink->failed = true;
        return 0;
    }
    sink->written += n;
    if (sink->written - sink->flushedTo >= WritebackStep && sink->file.flush()) {
        ::sync_file_range(sink->file.handle(), sink->flushedTo, sink->written - sink->flushedTo, SYNC_FILE_RANGE_WRITE);
        sink->flushedTo = sink->written;
    }
    return size * count;
}

size_t readFromFile(char* buffer, size_t size, size_t count, void* user) {
    const qint64 n = static_cast<QFile*>(user)->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

void commonOptions(CURL* easy, Transfer& t) {
    const Settings& s = settings();
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(s.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, s.lowSpeedLimit);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(s.lowSpeedTimeSec));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, QFile::encodeName(PathUnit::toNative(s.caFile)).constData());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, xferInfo);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
}

// Runs one transfer to its end while the event loop keeps turning, at most
// once every pumpMs on the clock (which a batch keeps from file to file, so
// that a run of small files does not repaint after each of them).
CURLcode runOn(CURLM* multi, CURL* easy, Transfer& t, bool& stopped, QElapsedTimer& sincePump, int pumpMs = 15) {
    stopped = false;
    curl_multi_add_handle(multi, easy);
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &queued))
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                code = m->data.result;
                done = true;
            }
        if (done) break;
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        if (sincePump.isValid() && sincePump.elapsed() < pumpMs) {
            if (t.stop && t.stop()) {
                code = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            continue;
        }
        sincePump.start();
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (t.stop && t.stop()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
    }
    curl_multi_remove_handle(multi, easy);
    if (code == CURLE_ABORTED_BY_CALLBACK && t.stop && t.stop()) stopped = true;
    return code;
}

bool isConnectionLoss(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_LOGIN_DENIED:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return true;
    default:
        return false;
    }
}

Result resultOf(CURLcode code, const Transfer& t, bool stopped) {
    Result r;
    if (stopped) {
        r.status = Status::Stopped;
        r.error = QStringLiteral("The transfer was stopped");
        return r;
    }
    if (code == CURLE_OK) {
        r.status = Status::Done;
        return r;
    }
    r.error = t.error[0] ? QString::fromUtf8(t.error).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
    r.connectionLost = isConnectionLoss(code);
    return r;
}

Result failed(const QString& error) {
    Result r;
    r.error = error;
    return r;
}

// A failed fetch as the user is told of it: the cause in plain words, with
// the client's message, which tells the kind (an expired certificate, a
// name that does not match) to whoever can mend it.
QString plainReason(CURLcode code, const QString& message, long status) {
    const auto with = [&message](const char* cause) { return QLatin1String(cause) + QStringLiteral(" (") + message + u')'; };
    switch (code) {
    case CURLE_HTTP_RETURNED_ERROR: return QStringLiteral("The server answered with status %1").arg(status);
    case CURLE_PEER_FAILED_VERIFICATION: return with("The server's certificate is not trusted");
    case CURLE_SSL_CONNECT_ERROR: return with("No secure connection could be made");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: return with("The server cannot be reached");
    case CURLE_OPERATION_TIMEDOUT: return with("The server stopped answering");
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: return with("The connection was cut");
    default: return message;
    }
}

bool isSecure(const QString& lowerAddress) { return lowerAddress.startsWith(QLatin1String("https://")); }

// "SSL use" is where the web download allows secure connections.
QString needsSslUse(const QString& address) {
    return QStringLiteral("The address needs \"SSL use\": ") + address;
}

// The partial file beside a target (native the path it resolves to) that
// a fetch streams into. A target whose name the folder cannot take (too
// long, a folder that cannot be searched) fails here, before any byte
// comes, with the system's reason.
bool openSink(const QString& target, const QString& native, FileSink& sink, QString& error) {
    if (native.isEmpty()) {
        error = QStringLiteral("The drive is not available");
        return false;
    }
    const QFileInfo info(native);
    const QString name = info.fileName();
    if (name.isEmpty() || name == u'.' || name == QLatin1String("..") || info.isDir()) {
        error = QStringLiteral("No file name in ") + target;
        return false;
    }
    struct stat st {};
    if (::lstat(QFile::encodeName(native).constData(), &st) != 0 && errno != ENOENT) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!sink.part.Create(info.absolutePath(), PathUnit::HeldFile::Kind::Fetch, &error)) return false;
    if (!sink.file.open(sink.part.Handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        error = sink.file.errorString();
        sink.part.Remove();
        return false;
    }
    return true;
}

// Gives a whole file in a folder a new name there, never replacing a file
// (a file system without the no-replace flag gets a test first).
bool renameNew(const QString& from, const QString& to, QString* error) {
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    int err = 0;
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) != 0) {
        err = errno;
        if (err == EINVAL) {
            struct stat st {};
            err = ::lstat(dst.constData(), &st) == 0 ? EEXIST : ::rename(src.constData(), dst.constData()) == 0 ? 0 : errno;
        }
    }
    if (err == 0) return true;
    *error = err == EEXIST ? QStringLiteral("Cannot create a file when that file already exists")
                           : QString::fromLocal8Bit(std::strerror(err));
    return false;
}

// Gives the temporary file the target's name once it came whole. A file
// that replaces another is on the disk first; so is a new one unless its
// sync is deferred (a batch makes it durable later).
Result finishSink(FileSink& sink, const QString& native, bool replace, Result r,
                  const std::function<bool(const QString&)>& mayReplace = {}, bool* deferredSync = nullptr) {
    const QString tmp = sink.part.Path();
    // A file the disk would not take ended the transfer: that is the reason.
    if (sink.failed && r.status != Status::Stopped) r = failed(sink.file.errorString());
    if (r.ok() && !sink.file.flush()) r = failed(sink.file.errorString());
    const bool exists = r.ok() && QFileInfo::exists(native);
    if (exists && !replace && mayReplace) replace = mayReplace(native);
    if (exists && !replace) r = failed(QStringLiteral("The file ") + native + QStringLiteral(" exists"));
    if (r.ok() && (exists || !deferredSync) && ::fsync(sink.part.Handle()) != 0)
        r = failed(QString::fromLocal8Bit(std::strerror(errno)));
    // Still held while it is renamed: a sweep of the folder leaves it.
    if (r.ok()) {
        QString error;
        if (!(exists ? PathUnit::replaceFile(tmp, native, &error) : renameNew(tmp, native, &error))) r = failed(error);
    }
    sink.file.close();
    if (deferredSync) *deferredSync = r.ok() && !exists;
    if (!r.ok()) sink.part.Remove();
    sink.part.Close();
    return r;
}

}  // namespace

// ---- What killed transfers leave behind

FolderHold::FolderHold(const QString& dir) {
    QString native = PathUnit::isNativePath(dir) ? dir : PathUnit::toNative(dir);
    while (native.size() > 1 && native.endsWith(u'/')) native.chop(1);
    if (native.isEmpty()) return;
    fd_ = ::open(QFile::encodeName(native).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) PathUnit::sweepLeftovers(native);
}

FolderHold::~FolderHold() {
    if (fd_ >= 0) ::close(fd_);
}

// ---- HTTP(S)

struct HttpBatch::Impl {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    QElapsedTimer sincePump;
    // A folder's native path, and its names by their folded case: a target
    // is looked up as PathUnit does, without listing the folder per file.
    QHash<QString, QString> nativeDirs;
    QHash<QString, QHash<QString, QString>> names;
    // The files of the run not yet durable, and the folders they are in,
    // each held open from the run's start so that syncing it reports any
    // write error of the run.
    struct Fetched {
        QString target, native;
    };
    QList<Fetched> unsynced;
    std::map<QString, std::unique_ptr<FolderHold>> folders;
    ~Impl() {
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
    }

    int holdFolder(const QString& dir) {
        auto it = folders.find(dir);
        if (it == folders.end()) it = folders.emplace(dir, std::make_unique<FolderHold>(dir)).first;
        return it->second->Handle();
    }

    QHash<QString, QString>& namesOf(const QString& dir) {
        auto it = names.find(dir);
        if (it != names.end()) return *it;
        QHash<QString, QString> folded;
        const QStringList entries =
            QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& e : entries) {
            QString& first = folded[e.toCaseFolded()];
            if (first.isEmpty() || e < first) first = e;
        }
        return *names.insert(dir, folded);
    }

    // The native path of a target; its folder is resolved once per run.
    QString nativeOf(const QString& target) {
        const qsizetype cut = std::max(target.lastIndexOf(u'\\'), target.lastIndexOf(u'/'));
        const QString name = target.mid(cut + 1);
        if (cut < 0 || name.isEmpty() || name == u'.' || name == QLatin1String("..")) return PathUnit::toNative(target);
        const QString dirPart = target.left(cut + 1);
        auto it = nativeDirs.find(dirPart);
        if (it == nativeDirs.end()) {
            QString dir = PathUnit::toNative(dirPart);
            while (dir.size() > 1 && dir.endsWith(u'/')) dir.chop(1);
            it = nativeDirs.insert(dirPart, dir);
            if (!dir.isEmpty()) holdFolder(dir);
        }
        if (it->isEmpty()) return {};
        const QString dir = it->endsWith(u'/') ? *it : *it + u'/';
        if (QFileInfo::exists(dir + name)) return dir + name;
        const QString spelt = namesOf(*it).value(name.toCaseFolded());
        return dir + (spelt.isEmpty() ? name : spelt);
    }

    // A file of this run joins its folder's names.
    void named(const QString& native) {
        const QFileInfo info(native);
        auto it = names.find(info.path());
        if (it != names.end()) {
            QString& first = (*it)[info.fileName().toCaseFolded()];
            if (first.isEmpty() || info.fileName() < first) first = info.fileName();
        }
    }
};

HttpBatch::HttpBatch() {
    ensureGlobalInit();
    d = std::make_unique<Impl>();
}

HttpBatch::~HttpBatch() { Sync(); }

Result HttpBatch::Get(const HttpGet& request, const QString& target) {
    const QString lower = request.url.trimmed().toLower();
    if (isSecure(lower) && !request.allowHttps) return failed(needsSslUse(request.url.trimmed()));
    if (!lower.startsWith(QLatin1String("http://")) && !isSecure(lower))
        return failed(QStringLiteral("Unsupported address: ") + request.url);

    FileSink sink;
    QString error;
    const QString native = d->nativeOf(target);
    if (!openSink(target, native, sink, error)) return failed(error);

    // Options are set anew for each file; the handle keeps its connections.
    CURL* easy = d->easy;
    curl_easy_reset(easy);
    Transfer t;
    t.stop = request.stop;
    t.progress = request.progress;
    commonOptions(easy, t);
    const char* schemes = request.allowHttps ? "http,https" : "http";
    curl_easy_setopt(easy, CURLOPT_URL, request.url.trimmed().toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, schemes);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, schemes);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Lumivardex");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    bool stopped = false;
    const CURLcode code = runOn(d->multi, easy, t, stopped, d->sincePump, 100);
    Result r = resultOf(code, t, stopped);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    if (r.status == Status::Failed) r.error = plainReason(code, r.error, r.responseCode);
    if (code == CURLE_UNSUPPORTED_PROTOCOL && !request.allowHttps) {
        // A plain address that the server sends on to a secure one.
        const char* followed = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &followed);
        const QString to = QString::fromUtf8(followed ? followed : "");
        if (isSecure(to.toLower()))
            r.error = QStringLiteral("The address leads to ") + to + QStringLiteral(", which needs \"SSL use\"");
    }
    if (r.ok() && r.responseCode >= 400)
        r = failed(QStringLiteral("The server answered with status %1").arg(r.responseCode));
    bool deferred = false;
    r = finishSink(sink, native, request.replace, r, request.mayReplace, &deferred);
    if (r.ok()) d->named(native);
    if (deferred) d->unsynced.append({target, native});
    return r;
}

QStringList HttpBatch::Sync() {
    // One sync of each folder's file system writes the run's files and
    // commits their names with a single flush of the disk; a flush per file
    // would cost a run of small files more than fetching them. Only when
    // that reports an error is each file synced alone, to find the lost.
    QHash<QString, QList<qsizetype>> byFolder;
    for (qsizetype i = 0; i < d->unsynced.size(); ++i) byFolder[QFileInfo(d->unsynced[i].native).path()] << i;
    QStringList lost;
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        const int folder = d->holdFolder(it.key());
        if (folder >= 0 && ::syncfs(folder) == 0) continue;
        for (qsizetype i : it.value()) {
            const Impl::Fetched& f = d->unsynced[i];
            const int fd = ::open(QFile::encodeName(f.native).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                lost << f.target;
                continue;
            }
            const bool synced = ::fsync(fd) == 0;
            ::close(fd);
            if (!synced) {
                QFile::remove(f.native);
                lost << f.target;
            }
        }
        const bool named = folder >= 0 && ::fsync(folder) == 0;
        if (!named)
            for (qsizetype i : it.value())
                if (!lost.contains(d->unsynced[i].target)) lost << d->unsynced[i].target;
    }
    d->unsynced.clear();
    return lost;
}

Result Get(const HttpGet& request, const QString& target) {
    HttpBatch batch;
    Result r = batch.Get(request, target);
    if (r.ok() && !batch.Sync().isEmpty())
        r = failed(QStringLiteral("The file ") + target + QStringLiteral(" could not be written to the disk"));
    return r;
}

// ---- FTP

struct FtpClient::Handles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    Handles() : easy(curl_easy_init()), multi(curl_multi_init()) {}
    ~Handles() {
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
    }
};

FtpClient::FtpClient() { ensureGlobalInit(); }
FtpClient::~FtpClient() = default;

bool IsSafeRemoteName(const QString& name) {
    if (name.isEmpty() || name == u'.' || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127) return false;
    return true;
}

bool IsValidHost(const QString& host) {
    if (host.isEmpty()) return false;
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u':' && c != u'[' &&
            c != u']')
            return false;
    return true;
}

QString FtpClient::url(const QStringList& dir, const QString& name) const {
    QString address = QStringLiteral("ftp://") + account_.host + u'/';
    for (const QString& folder : dir) address += QString::fromLatin1(QUrl::toPercentEncoding(folder)) + u'/';
    return address + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

Result FtpClient::run(const QString& address, const std::function<void(void*)>& setup) {
    if (busy_) return failed(QStringLiteral("Another FTP transfer is in progress"));
    if (!handles_) handles_ = std::make_unique<Handles>();
    CURL* easy = handles_->easy;
    curl_easy_reset(easy);
    Transfer t;
    t.stop = stop;
    commonOptions(easy, t);
    curl_easy_setopt(easy, CURLOPT_URL, address.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, account_.user.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, account_.password.toUtf8().constData());
    if (!account_.passive) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
    setup(easy);
    bool stopped = false;
    busy_ = true;
    QElapsedTimer sincePump;
    const CURLcode code = runOn(handles_->multi, easy, t, stopped, sincePump);
    busy_ = false;
    Result r = resultOf(code, t, stopped);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    if (r.connectionLost || disconnectPending_) Disconnect();
    return r;
}

Result FtpClient::Connect(const Account& account) {
    Disconnect();
    if (!IsValidHost(account.host)) return failed(QStringLiteral("Invalid host name: ") + account.host);
    account_ = account;
    QStringList names;
    connected_ = true;
    const Result r = NameList({}, names);
    connected_ = r.ok();
    if (!connected_) handles_.reset();
    return r;
}

void FtpClient::Disconnect() {
    connected_ = false;
    if (busy_) {
        disconnectPending_ = true;
        return;
    }
    disconnectPending_ = false;
    handles_.reset();
    holds_.clear();
}

Result FtpClient::NameList(const QStringList& dir, QStringList& names) {
    names.clear();
    if (!connected_) return failed(QStringLiteral("Not connected"));
    QByteArray bytes;
    const Result r = run(url(dir, {}), [&](void* easy) {
        curl_easy_setopt(easy, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bytes);
    });
    if (!r.ok()) return r;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString name = QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
        if (!name.isEmpty()) names << name;
    }
    return r;
}

Result FtpClient::Detail(const QStringList& dir, const QString& name, QString& text) {
    text.clear();
    if (!connected_) return failed(QStringLiteral("Not connected"));
    QByteArray bytes;
    const Result r = run(url(dir, {}), [&](void* easy) {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, (QStringLiteral("LIST ") + name).toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bytes);
    });
    if (r.ok()) text = QString::fromUtf8(bytes);
    return r;
}

Result FtpClient::GetFile(const QStringList& dir, const QString& name, const QString& target) {
    if (!connected_) return failed(QStringLiteral("Not connected"));
    FileSink sink;
    QString error;
    const QString native = PathUnit::toNative(target);
    if (!native.isEmpty()) {
        const QString folder = QFileInfo(native).absolutePath();
        if (!holds_.count(folder)) holds_.emplace(folder, std::make_unique<FolderHold>(folder));
    }
    if (!openSink(target, native, sink, error)) return failed(error);
    const Result r = run(url(dir, name), [&](void* easy) {
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    });
    return finishSink(sink, native, true, r);
}

Result FtpClient::PutFile(const QString& source, const QStringList& dir, const QString& name) {
    if (!connected_) return failed(QStringLiteral("Not connected"));
    QFile file(PathUnit::toNative(source));
    if (!file.open(QIODevice::ReadOnly)) return failed(file.errorString());
    const QString temporary =
        QStringLiteral(".~") + QString::number(QRandomGenerator::global()->generate(), 36) + u'~' + name;
    Slist rename;
    rename.add(QStringLiteral("RNFR ") + temporary);
    rename.add(QStringLiteral("RNTO ") + name);
    Result r = run(url(dir, temporary), [&](void* easy) {
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, readFromFile);
        curl_easy_setopt(easy, CURLOPT_READDATA, &file);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
        curl_easy_setopt(easy, CURLOPT_POSTQUOTE, rename.list);
    });
    if (r.ok() || r.connectionLost || !connected_) return r;
    if (r.status == Status::Failed) {
        // A server that will not rename onto an existing file: the old
        // file goes only now that the new one is whole beside it.
        const Result second = inFolder(dir, {QStringLiteral("DELE ") + name, QStringLiteral("RNFR ") + temporary,
                                             QStringLiteral("RNTO ") + name});
        if (second.ok()) return second;
        if (!connected_) return r;
    }
    inFolder(dir, {QStringLiteral("*DELE ") + temporary});
    return r;
}

Result FtpClient::DeleteFile(const QStringList& dir, const QString& name) {
    if (!connected_) return failed(QStringLiteral("Not connected"));
    return inFolder(dir, {QStringLiteral("DELE ") + name});
}

Result FtpClient::inFolder(const QStringList& dir, const QStringList& commands) {
    // Commands sent before a request (CURLOPT_QUOTE) run in whatever folder
    // the connection's last request left; those sent after it run where the
    // request changed to, so a request that only enters the folder carries
    // them there.
    Slist list;
    for (const QString& command : commands) list.add(command);
    return run(url(dir, {}), [&](void* easy) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTQUOTE, list.list);
    });
}

}  // namespace NetTransfer
