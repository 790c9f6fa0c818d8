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

// Code page 1250 text can be valid UTF-8 by chance, and then shows marks
// of its own: "Úžina" (DA 9E) reads as an Arabic letter at the start of a
// Latin word, "KÓŁKO" (D3 A3) as a Cyrillic letter inside one, "VÝŠKA"
// (DD 8A) as a Syriac sign, "PÍŠE" (CD 8A) as a combining mark that no
// Latin letter carries. Each such character stands alone among Latin
// letters, and its bytes are letters of the code page. Real UTF-8 shows
// other scripts in words of their own ("基于CNN的方法", "محمد"), marks that
// writing puts on letters ("C̆vancara", decomposed), and bytes the code
// page leaves undefined or holds signs for that never stand in a word
// ("Ä‡" is UTF-8's "ć"); the rule goes by these marks, not by the
// presence of a script.
bool isLatinLetter(char32_t c) { return QChar::isLetter(c) && QChar::script(c) == QChar::Script_Latin; }

// A character of a script that is neither Latin nor shared by all.
bool isForeign(char32_t c) {
    switch (QChar::script(c)) {
        case QChar::Script_Latin:
        case QChar::Script_Common:
        case QChar::Script_Inherited: return false;
        default: return true;
    }
}

// The UTF-8 bytes of c, read in code page 1250, are letters only.
bool readsAsCp1250Letters(char32_t c) {
    const QString as1250 = Cp1250::decode(QString::fromUcs4(&c, 1).toUtf8());
    return std::all_of(as1250.cbegin(), as1250.cend(), [](QChar l) { return l.isLetter(); });
}

// Bytes that a code page 1250 text could not hold inside a UTF-8 sequence:
// those the code page leaves undefined and the signs † ‡ ‰ ™ ¤ ¦ ¨ ¬ ¶ ¸
// and the spacing accents, which never follow a letter without a blank.
bool isUtf8Only(unsigned char b) {
    switch (b) {
        case 0x81: case 0x83: case 0x88: case 0x90: case 0x98:
        case 0x86: case 0x87: case 0x89: case 0x99:
        case 0xA1: case 0xA2: case 0xA4: case 0xA6: case 0xA8: case 0xAC:
        case 0xB2: case 0xB4: case 0xB6: case 0xB8: case 0xBD: return true;
        default: return false;
    }
}

// The diacritics that Latin orthographies and transliterations put on
// letters, in the block of combining marks.
bool isLatinDiacritic(char32_t m) {
    return (m >= 0x0300 && m <= 0x030C) || m == 0x030F || m == 0x0311 || m == 0x031B ||
           (m >= 0x0323 && m <= 0x0328) || m == 0x032D || m == 0x032E || m == 0x0330 || m == 0x0331;
}

// A mark that a Latin letter cannot carry as writing does, or one whose
// bytes are two letters of the code page ("ĚŠ" is U+030A).
bool strayMarkOnLatin(char32_t m) {
    if (m >= 0x0300 && m <= 0x036F && !isLatinDiacritic(m)) return true;
    return readsAsCp1250Letters(m);
}

bool plausibleText(const QByteArray& bytes, const QString& text) {
    if (std::any_of(bytes.cbegin(), bytes.cend(), [](char b) { return isUtf8Only(static_cast<unsigned char>(b)); }))
        return true;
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
    bool suspect = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = cps[i];
        if (c < 0x80) continue;
        switch (QChar::category(c)) {
            case QChar::Other_Control:
            case QChar::Other_NotAssigned:
            case QChar::Other_PrivateUse:
            case QChar::Other_Surrogate: suspect = true; continue;
            default: break;
        }
        const char32_t before = i > 0 ? cps[i - 1] : 0, after = i + 1 < n ? cps[i + 1] : 0;
        if (isForeign(c)) {
            // A word of another script.
            if (isForeign(before) || isForeign(after)) return true;
            // The letters of the Greek alphabet stand as symbols ("5 μm",
            // "Cα"); archaic letters and signs do not.
            if (QChar::script(c) == QChar::Script_Greek && c >= 0x0386 && c <= 0x03CE) continue;
            // Two bytes are an upper-case letter and one more: a short
            // word of the code page ("Úľ") is one letter of these scripts.
            const bool shortWord = c < 0x0800 && QChar::script(c) != QChar::Script_Greek &&
                                   QChar::script(c) != QChar::Script_Cyrillic;
            if ((shortWord || isLatinLetter(before) || isLatinLetter(after)) && readsAsCp1250Letters(c))
                suspect = true;
            continue;
        }
        if (QChar::script(c) != QChar::Script_Inherited) continue;
        // Combining marks and the letter or sign they stand on.
        qsizetype end = i;
        while (end < n && QChar::script(cps[end]) == QChar::Script_Inherited) ++end;
        const char32_t base = before;
        if (isLatinLetter(base)) {
            QString cluster;
            for (qsizetype k = i - 1; k < end; ++k) cluster += QString::fromUcs4(&cps[k], 1);
            if (cluster.normalized(QString::NormalizationForm_C).size() != 1)
                for (qsizetype k = i; k < end; ++k)
                    if (strayMarkOnLatin(cps[k])) suspect = true;
        } else if (base == 0 || !(QChar::isLetterOrNumber(base) || QChar::isSymbol(base))) {
            suspect = true;  // a mark on no letter
        }
        i = end - 1;
    }
    return !suspect;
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
        if (!(hasHighByte(bytes) && validUtf8(bytes, &text) && plausibleText(bytes, text))) text = Cp1250::decode(bytes);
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
