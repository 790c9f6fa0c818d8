#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QVariant>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProcessState.h"
#include "TextFile.h"

namespace {

struct Value {
    RegistryKey::Kind kind = RegistryKey::Kind::None;
    QString name;  // as first written
    QString text;
    int number = 0;
};

// Which version of a root's file was read: every write replaces the file,
// so another program's write shows as another file.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp stampOf(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
    return FileStamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// One root: its keys by lower-cased path, each with its values by
// lower-cased name. Read again whenever another program (another instance
// of this one) has written the file since, so that a write of ours keeps
// theirs, as each value of the registry stands on its own.
struct Hive {
    bool loaded = false;
    QString dir;
    FileStamp stamp;
    QMap<QString, QString> keyNames;  // lower-cased path to its spelling
    QMap<QString, QMap<QString, Value>> keys;
};

Hive& hive(RegistryKey::Root root) {
    static Hive hives[2];
    return hives[root];
}

// A new process reads both stores afresh from their usual places.
const ProcessState::Resetter resetHives([] {
    hive(RegistryKey::LocalMachine) = Hive{};
    hive(RegistryKey::CurrentUser) = Hive{};
});

QString defaultDir(RegistryKey::Root root) {
    if (root == RegistryKey::LocalMachine) {
        const QByteArray env = qgetenv("LUMIVARDEX_MACHINE_SETTINGS");
        return env.isEmpty() ? QStringLiteral("/etc/QRX") : QString::fromLocal8Bit(env);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QRX");
}

QString fileOf(const Hive& h) { return h.dir + QStringLiteral("/registry.reg"); }

QString normalisedPath(const QString& path) {
    QStringList parts = QString(path).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

QString quote(const QString& s) {
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == u'\\' || c == u'"') out += u'\\';
        if (c == u'\n') {
            out += QLatin1String("\\n");
            continue;
        }
        if (c == u'\r') {
            out += QLatin1String("\\r");
            continue;
        }
        out += c;
    }
    return out + u'"';
}

// Reads a quoted text starting at pos (on the opening quote); pos ends after
// the closing quote.
bool unquote(const QString& line, qsizetype& pos, QString& out) {
    if (pos >= line.size() || line[pos] != u'"') return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return true;
        }
        if (c == u'\\' && pos + 1 < line.size()) {
            const QChar n = line[++pos];
            out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
        } else {
            out += c;
        }
    }
    return false;
}

void load(Hive& h, RegistryKey::Root root) {
    if (h.loaded) return;
    h.loaded = true;
    if (h.dir.isEmpty()) h.dir = defaultDir(root);
    h.keys.clear();
    h.keyNames.clear();
    // Taken before reading: a write that comes between is read next time.
    h.stamp = stampOf(fileOf(h));
    const TextFile::ReadResult r = TextFile::read(fileOf(h));
    if (!r.ok) return;
    QString current;
    for (const QString& line : r.lines) {
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString path = normalisedPath(line.mid(1, line.size() - 2));
            current = path.toLower();
            h.keyNames.insert(current, path);
            h.keys[current];
            continue;
        }
        if (current.isEmpty() && !h.keyNames.contains(current)) continue;
        qsizetype pos = 0;
        Value v;
        if (!unquote(line, pos, v.name) || pos >= line.size() || line[pos] != u'=') continue;
        ++pos;
        if (line.mid(pos).startsWith(QLatin1String("dword:"))) {
            bool ok = false;
            v.number = static_cast<int>(line.mid(pos + 6).toUInt(&ok, 16));
            if (!ok) continue;
            v.kind = RegistryKey::Kind::Integer;
        } else if (unquote(line, pos, v.text)) {
            v.kind = RegistryKey::Kind::String;
        } else {
            continue;
        }
        h.keys[current].insert(v.name.toLower(), v);
    }
}

bool save(Hive& h, QString& error) {
    QStringList lines;
    lines << QStringLiteral("Lumivardex settings store 1");
    for (auto it = h.keys.constBegin(); it != h.keys.constEnd(); ++it) {
        lines << QString() << u'[' + h.keyNames.value(it.key()) + u']';
        for (const Value& v : it.value()) {
            if (v.kind == RegistryKey::Kind::Integer)
                lines << quote(v.name) + QStringLiteral("=dword:") +
                             QStringLiteral("%1").arg(static_cast<quint32>(v.number), 8, 16, QChar(u'0'));
            else
                lines << quote(v.name) + u'=' + quote(v.text);
        }
    }
    if (!QDir().mkpath(h.dir)) {
        error = QStringLiteral("Cannot create ") + h.dir;
        return false;
    }
    if (!TextFile::writeLines(fileOf(h), lines, &error, TextFile::Encoding::Utf8, true)) return false;
    h.stamp = stampOf(fileOf(h));
    return true;
}

// The root as its file holds it now.
Hive& current(RegistryKey::Root root) {
    Hive& h = hive(root);
    if (h.loaded && !(stampOf(fileOf(h)) == h.stamp)) h.loaded = false;
    load(h, root);
    return h;
}

// The values of an open key, which another program may have dropped.
QMap<QString, Value>& valuesOf(Hive& h, const QString& path) {
    const QString lower = path.toLower();
    if (!h.keyNames.contains(lower)) h.keyNames.insert(lower, path);
    return h.keys[lower];
}

bool writable(const Hive& h) {
    QFileInfo dir(h.dir);
    if (!dir.exists()) {
        // The nearest existing ancestor must let us create the missing
        // directories (a new user has no configuration directory yet).
        QString probe = QFileInfo(h.dir).absoluteFilePath();
        while (!QFileInfo::exists(probe)) {
            const QString parent = QFileInfo(probe).path();
            if (parent == probe) return false;
            probe = parent;
        }
        const QFileInfo ancestor(probe);
        return ancestor.isDir() && ancestor.isWritable();
    }
    const QFileInfo file(fileOf(h));
    return dir.isWritable() && (!file.exists() || file.isWritable());
}

// An advisory lock on the root, held while its file is read, changed and
// written, so that two programs writing at once both keep their values.
// It lies on a file of its own, as every write replaces the store's file.
class HiveLock {
public:
    explicit HiveLock(RegistryKey::Root root) {
        Hive& h = hive(root);
        if (h.dir.isEmpty()) h.dir = defaultDir(root);
        if (!QDir().mkpath(h.dir)) return;
        fd_ = ::open(QFile::encodeName(h.dir + QStringLiteral("/registry.lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~HiveLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

private:
    int fd_ = -1;
};

// The root read afresh under its lock, for a change that is then saved.
Hive& lockedCurrent(RegistryKey::Root root) {
    Hive& h = hive(root);
    h.loaded = false;
    load(h, root);
    return h;
}

}  // namespace

void RegistryKey::SetRootDirectory(Root root, const QString& nativeDir) {
    Hive& h = hive(root);
    h = Hive{};
    h.dir = nativeDir;
}

QString RegistryKey::RootDirectory(Root root) {
    Hive& h = hive(root);
    return h.dir.isEmpty() ? defaultDir(root) : h.dir;
}

bool RegistryKey::Open(Root root, const QString& keyPath, bool create) {
    Close();
    Hive& h = current(root);
    const QString path = normalisedPath(keyPath);
    const QString lower = path.toLower();
    if (!writable(h)) {
        error_ = QStringLiteral("Access is denied");
        return false;
    }
    if (!h.keys.contains(lower)) {
        if (!create) {
            error_ = QStringLiteral("The key does not exist");
            return false;
        }
        HiveLock lock(root);
        lockedCurrent(root);
        h.keyNames.insert(lower, path);
        h.keys[lower];
        if (!save(h, error_)) {
            h.keys.remove(lower);
            h.keyNames.remove(lower);
            return false;
        }
    }
    open_ = true;
    root_ = root;
    path_ = path;
    return true;
}

void RegistryKey::Close() {
    open_ = false;
    path_.clear();
}

RegistryKey::Kind RegistryKey::ValueKind(const QString& name) const {
    if (!open_) return Kind::None;
    const Hive& h = current(root_);
    const auto key = h.keys.constFind(path_.toLower());
    if (key == h.keys.constEnd()) return Kind::None;
    const auto v = key->constFind(name.toLower());
    return v == key->constEnd() ? Kind::None : v->kind;
}

bool RegistryKey::ReadString(const QString& name, QString& value) const {
    if (ValueKind(name) != Kind::String) return false;
    value = hive(root_).keys.value(path_.toLower()).value(name.toLower()).text;
    return true;
}

bool RegistryKey::ReadInteger(const QString& name, int& value) const {
    if (ValueKind(name) != Kind::Integer) return false;
    value = hive(root_).keys.value(path_.toLower()).value(name.toLower()).number;
    return true;
}

namespace {

bool writeValue(RegistryKey::Root root, const QString& path, const Value& v, QString& error) {
    HiveLock lock(root);
    Hive& h = lockedCurrent(root);
    auto& values = valuesOf(h, path);
    const QString lower = v.name.toLower();
    const bool had = values.contains(lower);
    const Value old = values.value(lower);
    Value nv = v;
    if (had) nv.name = old.name;
    values.insert(lower, nv);
    if (save(h, error)) return true;
    if (had) values.insert(lower, old);
    else values.remove(lower);
    return false;
}

}  // namespace

bool RegistryKey::WriteString(const QString& name, const QString& value) {
    if (!open_) return false;
    Value v;
    v.kind = Kind::String;
    v.name = name;
    v.text = value;
    return writeValue(root_, path_, v, error_);
}

bool RegistryKey::WriteInteger(const QString& name, int value) {
    if (!open_) return false;
    Value v;
    v.kind = Kind::Integer;
    v.name = name;
    v.number = value;
    return writeValue(root_, path_, v, error_);
}

bool RegistryKey::DeleteValue(const QString& name) {
    if (!open_) return false;
    HiveLock lock(root_);
    Hive& h = lockedCurrent(root_);
    auto& values = valuesOf(h, path_);
    const QString lower = name.toLower();
    if (!values.contains(lower)) return false;
    const Value old = values.take(lower);
    if (save(h, error_)) return true;
    values.insert(lower, old);
    return false;
}

QStringList RegistryKey::ValueNames() const {
    QStringList names;
    if (!open_) return names;
    for (const Value& v : current(root_).keys.value(path_.toLower())) names << v.name;
    return names;
}
