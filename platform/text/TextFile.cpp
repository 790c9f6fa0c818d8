#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cp1250.h"
#include "Log.h"
#include "PathUnit.h"

namespace TextFile {

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

namespace {

bool hasHighByte(const QByteArray& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
}

bool validUtf8(const QByteArray& bytes, QString* text) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = dec.decode(bytes);
    return !dec.hasError();
}

// Code page 1250 text can be valid UTF-8 by chance: "Úžina" (DA 9E) reads
// as an Arabic letter, "KÓŁKO" (D3 A3) as a Cyrillic one inside a Latin
// word, "PÍŠE" (CD 8A) as a combining mark that belongs to no letter. Real
// UTF-8 texts of the collections are Latin, Greek or Cyrillic with
// punctuation and symbols; decomposed letters compose again.
bool isLatinLetter(char32_t c) { return QChar::isLetter(c) && QChar::script(c) == QChar::Script_Latin; }

bool plausibleText(const QString& text) {
    QList<char32_t> cps;
    cps.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cps.append(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            cps.append(c.unicode());
        }
    }
    const qsizetype n = cps.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = cps[i];
        if (c < 0x80) continue;
        switch (QChar::category(c)) {
            case QChar::Other_Control:
            case QChar::Other_NotAssigned:
            case QChar::Other_PrivateUse:
            case QChar::Other_Surrogate: return false;
            default: break;
        }
        const bool beside = (i > 0 && isLatinLetter(cps[i - 1])) || (i + 1 < n && isLatinLetter(cps[i + 1]));
        switch (QChar::script(c)) {
            case QChar::Script_Latin:
            case QChar::Script_Common: break;
            case QChar::Script_Greek:
                // The letters of the alphabet stand as symbols ("5 μm");
                // archaic letters and signs do not.
                if (beside && !(c >= 0x0386 && c <= 0x03CE)) return false;
                break;
            case QChar::Script_Cyrillic:
                if (beside) return false;
                break;
            case QChar::Script_Inherited: {
                // Combining marks after their letter, which they form one
                // character with.
                if (i == 0) return false;
                qsizetype end = i;
                while (end < n && QChar::script(cps[end]) == QChar::Script_Inherited) ++end;
                QString cluster;
                for (qsizetype k = i - 1; k < end; ++k) cluster += QString::fromUcs4(&cps[k], 1);
                if (cluster.normalized(QString::NormalizationForm_C).size() != 1) return false;
                i = end - 1;
                break;
            }
            default: return false;
        }
    }
    return true;
}

QString decodeUtf16(const QByteArray& bytes, bool bigEndian) {
    QStringDecoder dec(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE);
    return dec.decode(bytes);
}

}  // namespace

QString decode(const QByteArray& bytes, Encoding* encoding, bool* bom) {
    Encoding e = Encoding::Cp1250;
    bool mark = true;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        e = Encoding::Utf8;
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        e = Encoding::Utf16LE;
        text = decodeUtf16(bytes.mid(2), false);
    } else if (bytes.startsWith("\xFE\xFF")) {
        e = Encoding::Utf16BE;
        text = decodeUtf16(bytes.mid(2), true);
    } else {
        mark = false;
        if (!(hasHighByte(bytes) && validUtf8(bytes, &text) && plausibleText(text))) text = Cp1250::decode(bytes);
        else e = Encoding::Utf8;
    }
    if (encoding) *encoding = e;
    if (bom) *bom = mark;
    return text;
}

ReadResult read(const QString& path) {
    ReadResult r;
    QFile f(PathUnit::toNative(path));
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        // Many callers take a missing file as an empty one.
        qCDebug(lcFiles).noquote() << "read" << path << r.error;
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.error = f.errorString();
        return r;
    }
    r.lines = splitLines(decode(bytes, &r.encoding, &r.bom));
    r.ok = true;
    return r;
}

QStringList readLines(const QString& path) { return read(path).lines; }

namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Writes all of bytes to fd, or gives the error number.
int writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        p += n;
        left -= n;
    }
    return 0;
}

// Copies of a file that a killed program left beside it while writing
// (the file's name and six characters) are removed at the next write.
// Only old ones: another program may be writing its copy right now.
void removeStaleTemporaries(const QString& dir, const QString& name) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-600);
    const QString prefix = name + u'.';
    const QFileInfoList found =
        QDir(dir).entryInfoList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : found) {
        const QString rest = f.fileName().mid(prefix.size());
        const bool ours = f.fileName().startsWith(prefix) && rest.size() == 6 &&
                          std::all_of(rest.cbegin(), rest.cend(), [](QChar c) {
                              return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
                          });
        if (ours && f.lastModified() < before) QFile::remove(f.absoluteFilePath());
    }
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// The bytes go to a new file beside the target, written unbuffered and
// synced, and only a whole copy replaces the target. The target keeps its
// permissions; a link is followed, so the file it names is replaced.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QString target = PathUnit::toNative(path);
    const QFileInfo info(target);
    if (info.isSymLink()) target = info.symLinkTarget();
    const QByteArray targetName = QFile::encodeName(target);
    const QString dir = QFileInfo(target).absolutePath();
    const QByteArray tmpName = QFile::encodeName(dir + u'/' + QFileInfo(target).fileName()) + ".XXXXXX";
    std::string tmp(tmpName.constData(), static_cast<size_t>(tmpName.size()));
    auto fail = [&](int err, bool created) {
        if (created) ::unlink(tmp.c_str());
        qCWarning(lcFiles).noquote() << "write" << path << systemError(err);
        if (error) *error = systemError(err);
        return false;
    };
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno, false);
    struct stat st {};
    const mode_t mode = ::stat(targetName.constData(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
    int err = writeAll(fd, bytes);
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (err) return fail(err, true);
    if (::rename(tmp.c_str(), targetName.constData()) != 0) return fail(errno, true);
    removeStaleTemporaries(dir, QFileInfo(target).fileName());
    // The new name itself is made durable with its directory.
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {

QByteArray encodeText(const QString& text, Encoding encoding, bool withBom) {
    QByteArray bytes;
    switch (encoding) {
        case Encoding::Cp1250: return Cp1250::encode(text);
        case Encoding::Utf8:
            if (withBom) bytes = "\xEF\xBB\xBF";
            return bytes + text.toUtf8();
        case Encoding::Utf16LE:
        case Encoding::Utf16BE: {
            QStringEncoder enc(encoding == Encoding::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
            return enc.encode(text);
        }
    }
    return bytes;
}

}  // namespace

bool writeLines(const QString& path, const QStringList& lines, QString* error, Encoding encoding,
                bool withBom) {
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    return writeBytes(path, encodeText(text, encoding, withBom), error);
}

bool writeLinesLossless(const QString& path, const QStringList& lines, QString* error) {
    Encoding encoding = Encoding::Cp1250;
    bool bom = false;
    QFile old(PathUnit::toNative(path));
    if (old.open(QIODevice::ReadOnly)) decode(old.readAll(), &encoding, &bom);
    if (encoding != Encoding::Cp1250) return writeLines(path, lines, error, encoding, bom);
    const bool fits = std::all_of(lines.begin(), lines.end(), [](const QString& l) { return Cp1250::canEncode(l); });
    return fits ? writeLines(path, lines, error) : writeLines(path, lines, error, Encoding::Utf8, true);
}

}  // namespace TextFile
