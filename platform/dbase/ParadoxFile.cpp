#include "ParadoxFile.h"

extern "C" {
#include <paradox.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Cp1250.h"
#include "PathUnit.h"

namespace Paradox {

namespace {

void Quiet(pxdoc_t*, int, const char*, void*) {}

struct Doc {
    pxdoc_t* doc = nullptr;
    ~Doc() {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
    }
};

// A growing image of a file in memory. pxlib seeks, reads back and
// rewrites a block's head and the file's header, field by field, for every
// record it puts: on a file that is hundreds of system calls a record, and
// through stdio still a slow path each. The table is made on a stdio stream
// over the image (pxlib creates only on a FILE) and its records then go
// through the document's stream functions straight to the image; the image
// is written to the disk once, every byte checked.
struct ParadoxImage {
    QByteArray bytes;
    qint64 at = 0;
    bool failed = false;

    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto* m = static_cast<ParadoxImage*>(cookie);
        const qint64 left = qMax<qint64>(0, m->bytes.size() - m->at);
        const qint64 n = qMin<qint64>(left, static_cast<qint64>(size));
        if (n > 0) std::memcpy(buffer, m->bytes.constData() + m->at, static_cast<size_t>(n));
        m->at += n;
        return static_cast<ssize_t>(n);
    }
    static ssize_t Write(void* cookie, const char* buffer, size_t size) {
        auto* m = static_cast<ParadoxImage*>(cookie);
        const qint64 end = m->at + static_cast<qint64>(size);
        if (end > (qint64(1) << 31)) {  // beyond what a Paradox table can be
            m->failed = true;
            errno = EFBIG;
            return -1;
        }
        // A write past the end leaves zeros between, as a file does.
        if (end > m->bytes.size()) {
            const qsizetype old = m->bytes.size();
            if (end > m->bytes.capacity()) m->bytes.reserve(qMax<qsizetype>(end, 2 * m->bytes.capacity()));
            m->bytes.resize(end);
            std::memset(m->bytes.data() + old, 0, static_cast<size_t>(end - old));
        }
        std::memcpy(m->bytes.data() + m->at, buffer, size);
        m->at = end;
        return static_cast<ssize_t>(size);
    }
    static int Seek(void* cookie, off64_t* offset, int whence) {
        auto* m = static_cast<ParadoxImage*>(cookie);
        const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->bytes.size();
        const qint64 to = base + *offset;
        if (to < 0) {
            errno = EINVAL;
            return -1;
        }
        m->at = to;
        *offset = to;
        return 0;
    }

    // The same for the document's stream; the image is the document's
    // opaque data.
    static ParadoxImage* Of(pxdoc_t* p) { return static_cast<ParadoxImage*>(PX_get_opaque(p)); }
    static size_t DocRead(pxdoc_t* p, pxstream_t*, size_t size, void* buffer) {
        const ssize_t n = Read(Of(p), static_cast<char*>(buffer), size);
        return n < 0 ? 0 : static_cast<size_t>(n);
    }
    static int DocSeek(pxdoc_t* p, pxstream_t*, long offset, int whence) {
        off64_t at = offset;
        return Seek(Of(p), &at, whence);
    }
    static long DocTell(pxdoc_t* p, pxstream_t*) { return static_cast<long>(Of(p)->at); }
    static size_t DocWrite(pxdoc_t* p, pxstream_t*, size_t size, void* buffer) {
        const ssize_t n = Write(Of(p), static_cast<const char*>(buffer), size);
        return n < 0 ? 0 : static_cast<size_t>(n);
    }
};

// Writes every byte into the new file open as fd (path its name) and
// flushes it to the disk; false with the reason.
bool ParadoxWriteFile(int fd, const QString& path, const QByteArray& bytes, QString* error) {
    int err = fd < 0 ? EBADF : 0;
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (!err && left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (err && error) *error = QStringLiteral("%1 cannot be written: %2").arg(path, QString::fromLocal8Bit(strerror(err)));
    return !err;
}

// Writes a new Paradox file into the empty file tablePath, open as fd;
// false with the reason. The file is
// flushed to the disk. No memo file is written: pxlib cannot read back the
// memo files it makes, so memo texts go into alpha fields.
bool ParadoxWriteNew(const QString& tablePath, const QString& blobPath, const QString& tableName, const QList<Dbf::FieldDef>& fields,
                     const QVector<QVector<QVariant>>& records, int fd, bool& wroteBlob, QString* error) {
    auto fail = [&](const QString& m) {
        if (error) *error = m;
        return false;
    };
    wroteBlob = false;
    ParadoxImage image;
    const int n = static_cast<int>(fields.size());
    // The record length bounds the image: pxlib adds a block of 2 kB at
    // most per record, after a header of a few.
    int recordLength = 0;
    for (const Dbf::FieldDef& f : fields) recordLength += qBound(1, f.length, 255);
    image.bytes.reserve(static_cast<qsizetype>(qMin<qint64>(64 << 20, 8192 + qint64(records.size()) * (recordLength + 16))));
    FILE* fp = fopencookie(&image, "w+", {ParadoxImage::Read, ParadoxImage::Write, ParadoxImage::Seek, nullptr});
    if (!fp) return fail(QStringLiteral("%1 cannot be written: %2").arg(tablePath, QString::fromLocal8Bit(strerror(errno))));
    // pxlib reads a few bytes after each seek: a stdio buffer would copy
    // a whole one for each.
    setvbuf(fp, nullptr, _IONBF, 0);
    // The document is closed before its stream.
    struct FileGuard {
        FILE* fp;
        ~FileGuard() {
            if (fp) fclose(fp);
        }
    } guard{fp};
    Doc d;
    d.doc = PX_new3(Quiet, nullptr, nullptr, nullptr, &image);
    if (!d.doc) return fail(QStringLiteral("%1 cannot be written").arg(tablePath));
    auto* pf = static_cast<pxfield_t*>(calloc(static_cast<size_t>(qMax(n, 1)), sizeof(pxfield_t)));
    for (int i = 0; i < n; ++i) {
        const Dbf::FieldDef& f = fields[i];
        pf[i].px_fname = PX_strdup(d.doc, Cp1250::encode(f.name).constData());
        switch (f.type) {
            case 'C': pf[i].px_ftype = pxfAlpha, pf[i].px_flen = qBound(1, f.length, 255); break;
            case 'I': pf[i].px_ftype = pxfLong, pf[i].px_flen = 4; break;
            case 'N': pf[i].px_ftype = pxfNumber, pf[i].px_flen = 8; break;
            case 'D': pf[i].px_ftype = pxfDate, pf[i].px_flen = 4; break;
            case 'L': pf[i].px_ftype = pxfLogical, pf[i].px_flen = 1; break;
            default: pf[i].px_ftype = pxfAlpha, pf[i].px_flen = qBound(1, f.length, 255); break;
        }
    }
    if (PX_create_fp(d.doc, pf, n, fp, pxfFileTypNonIndexDB) < 0 || !d.doc->px_stream || image.failed)
        return fail(QStringLiteral("The Paradox table %1 cannot be created").arg(tablePath));
    // The stream stands where the header ended: the image's place is the
    // stream's from here on.
    pxstream_t* stream = d.doc->px_stream;
    stream->read = ParadoxImage::DocRead;
    stream->seek = ParadoxImage::DocSeek;
    stream->tell = ParadoxImage::DocTell;
    stream->write = ParadoxImage::DocWrite;
    PX_set_tablename(d.doc, Cp1250::encode(tableName.isEmpty() ? QStringLiteral("TABLE") : tableName).constData());
    QByteArray data(d.doc->px_head->px_recordsize, '\0');
    for (int r = 0; r < records.size(); ++r) {
        data.fill('\0');
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            char* at = data.data() + offset;
            const int len = pf[i].px_flen;
            offset += len;
            const QVariant& v = records[r].value(i);
            if (v.isNull()) continue;
            switch (pf[i].px_ftype) {
                case pxfAlpha: {
                    QByteArray b = Cp1250::encode(v.toString());
                    if (b.size() > len) return fail(QStringLiteral("Record %1: the value of %2 is too long").arg(r + 1).arg(fields[i].name));
                    PX_put_data_alpha(d.doc, at, len, b.data());
                    break;
                }
                case pxfLong: PX_put_data_long(d.doc, at, len, static_cast<int>(v.toLongLong())); break;
                case pxfNumber: PX_put_data_double(d.doc, at, len, v.toDouble()); break;
                case pxfDate: {
                    const QDate day = v.toDate();
                    PX_put_data_long(d.doc, at, len, static_cast<int>(PX_GregorianToSdn(day.year(), day.month(), day.day()) - 1721425));
                    break;
                }
                case pxfLogical: PX_put_data_byte(d.doc, at, len, v.toBool() ? 1 : 0); break;
                default: break;
            }
        }
        if (PX_put_record(d.doc, data.data()) < 0 || image.failed)
            return fail(QStringLiteral("Record %1 cannot be written to %2").arg(r + 1).arg(tablePath));
    }
    PX_close(d.doc);
    PX_delete(d.doc);
    d.doc = nullptr;
    if (fflush(fp) != 0 || image.failed)
        return fail(QStringLiteral("%1 cannot be written: %2").arg(tablePath, QString::fromLocal8Bit(strerror(errno))));
    Q_UNUSED(blobPath);
    return ParadoxWriteFile(fd, tablePath, image.bytes, error);
}

quint32 ParadoxLe32(const char* at) {
    const auto* u = reinterpret_cast<const unsigned char*>(at);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

int ParadoxLe16(const char* at) {
    const auto* u = reinterpret_cast<const unsigned char*>(at);
    return int(u[0]) | int(u[1]) << 8;
}

// The length a field of this type takes in the record, from the size its
// descriptor gives; -1 for a type or size no Paradox table has. pxlib
// copies fixed-size fields into buffers of the type's size, whatever the
// descriptor says.
int ParadoxFieldLength(int type, int size) {
    switch (type) {
        case pxfAlpha:
        case pxfBytes: return size >= 1 ? size : -1;
        case pxfDate:
        case pxfLong:
        case pxfTime:
        case pxfAutoInc: return size == 4 ? 4 : -1;
        case pxfShort: return size == 2 ? 2 : -1;
        case pxfCurrency:
        case pxfNumber:
        case pxfTimestamp: return size == 8 ? 8 : -1;
        case pxfLogical: return size == 1 ? 1 : -1;
        // The ten bytes that lead to the ".mb" and what the record keeps
        // of the text.
        case pxfMemoBLOb:
        case pxfBLOb:
        case pxfFmtMemoBLOb:
        case pxfOLE:
        case pxfGraphic: return size >= 10 ? size : -1;
        // The size is the number of decimals; the value takes 17 bytes.
        case pxfBCD: return size <= 32 ? 17 : -1;
        default: return -1;
    }
}

// Why pxlib must not be given the table, or empty; encrypted is set for
// a table under a password. pxlib trusts the header: a field size beyond
// its type overruns its buffers, an unended table name runs past its
// stack, and a chain of data blocks that comes back to itself is walked
// for ever as the file is opened. An encrypted table's blocks cannot be
// checked before they are decrypted, and a wrong key makes any chain.
QString ParadoxFault(const QString& path, bool& encrypted, qint64* count = nullptr) {
    encrypted = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("it cannot be read: %1").arg(f.errorString());
    const qint64 size = f.size();
    constexpr int kHead = 0x58, kDataHead = 0x20, kBlockHead = 6;
    QByteArray head = f.read(kHead);
    if (head.size() < kHead) return QStringLiteral("it is shorter than a Paradox header");
    const char* h = head.constData();
    const int recordSize = ParadoxLe16(h);
    const int headerSize = ParadoxLe16(h + 0x02);
    const int fileType = static_cast<unsigned char>(h[0x04]);
    const int blockSize = static_cast<unsigned char>(h[0x05]) * 0x400;
    const quint32 recordCount = ParadoxLe32(h + 0x06);
    const int fileBlocks = ParadoxLe16(h + 0x0C);
    const int firstBlock = ParadoxLe16(h + 0x0E);
    const int fieldCount = ParadoxLe16(h + 0x21);
    const quint32 encryption = ParadoxLe32(h + 0x25);
    const int version = static_cast<unsigned char>(h[0x39]);
    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
        return QStringLiteral("its file type %1 is not that of a table").arg(fileType);
    if (version < 3 || version > 15) return QStringLiteral("its version %1 is not known").arg(version);
    if (blockSize == 0 || blockSize > 32 * 0x400) return QStringLiteral("its block size is not known");
    // pxlib reads these sizes as signed 16-bit numbers.
    if (headerSize >= 0x8000 || headerSize > size)
        return QStringLiteral("its header length %1 is beyond the file's end").arg(headerSize);
    if (recordSize == 0 || recordSize > blockSize - kBlockHead)
        return QStringLiteral("its record length %1 does not fit its blocks").arg(recordSize);
    if (fieldCount == 0 || fieldCount > 255) return QStringLiteral("its field count %1 is not possible").arg(fieldCount);
    if (fileBlocks >= 0x8000) return QStringLiteral("its block count %1 is not possible").arg(fileBlocks);
    // Versions from 4.0 on keep a second header with the key; the table
    // name is longer from 7.0 on.
    const bool dataHead = version >= 5 && version <= 12;
    const int nameLength = version == 12 ? 261 : 79;
    const auto locked = [&] {
        encrypted = true;
        return QStringLiteral("it is protected by a password");
    };
    if (encryption != 0 && (encryption != 0xFF00FF00u || !dataHead)) return locked();
    f.seek(0);
    head = f.read(headerSize);
    if (head.size() < headerSize) return QStringLiteral("its header cannot be read");
    h = head.constData();
    if (dataHead && headerSize >= kHead + kDataHead && ParadoxLe32(h + kHead + 4) != 0)
        return locked();
    qint64 at = kHead + (dataHead ? kDataHead : 0);
    const qint64 namesAt = at + fieldCount * 2 + 4 + fieldCount * 4;
    if (namesAt + nameLength > headerSize) return QStringLiteral("its field descriptors run past its header");
    int sum = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const int type = static_cast<unsigned char>(h[at + i * 2]);
        const int fieldSize = static_cast<unsigned char>(h[at + i * 2 + 1]);
        const int length = ParadoxFieldLength(type, fieldSize);
        if (length < 0)
            return QStringLiteral("field %1 has the type 0x%2 with the size %3, which Paradox does not write")
                .arg(i + 1)
                .arg(type, 2, 16, QLatin1Char('0'))
                .arg(fieldSize);
        sum += length;
    }
    if (sum != recordSize)
        return QStringLiteral("its record length %1 does not match its fields (%2)").arg(recordSize).arg(sum);
    if (qstrnlen(h + namesAt, nameLength) == size_t(nameLength)) return QStringLiteral("its table name is not terminated");
    at = namesAt + nameLength;
    for (int i = 0; i < fieldCount; ++i) {
        const qint64 end = head.indexOf('\0', at);
        if (end < 0) return QStringLiteral("the name of field %1 runs past its header").arg(i + 1);
        at = end + 1;
    }
    // The chain of data blocks from the first: each block once, each inside
    // the file with the records it holds.
    QVector<bool> seen(fileBlocks + 1, false);
    qint64 records = 0;
    for (int block = firstBlock; block != 0;) {
        if (block < 0 || block > fileBlocks) return QStringLiteral("its data block %1 is beyond its %2 blocks").arg(block).arg(fileBlocks);
        if (seen[block]) return QStringLiteral("its chain of data blocks comes back to block %1").arg(block);
        seen[block] = true;
        const qint64 pos = headerSize + qint64(block - 1) * blockSize;
        char blockHead[kBlockHead];
        if (!f.seek(pos) || f.read(blockHead, kBlockHead) != kBlockHead)
            return QStringLiteral("its data block %1 is beyond the file's end").arg(block);
        const int used = qint16(ParadoxLe16(blockHead + 4));
        // A block whose records are all deleted says minus one record.
        if (used < 0 && used != -recordSize)
            return QStringLiteral("its data block %1 claims %2 bytes of records").arg(block).arg(used + recordSize);
        if (used >= 0) {
            if (used + recordSize > blockSize - kBlockHead || used % recordSize != 0)
                return QStringLiteral("its data block %1 claims %2 bytes of records").arg(block).arg(used + recordSize);
            if (pos + kBlockHead + used + recordSize > size)
                return QStringLiteral("its data block %1 is cut short").arg(block);
            records += used / recordSize + 1;
        }
        block = ParadoxLe16(blockHead);
    }
    if (records != recordCount)
        return QStringLiteral("its header counts %1 records, its data blocks hold %2").arg(recordCount).arg(records);
    if (count) *count = records;
    return QString();
}

// The text of a memo field from its last ten bytes (where in the ".mb" it
// lies, its length, its modification number) and the leading bytes the
// record keeps. The ".mb" is read here, not through pxlib's blob reader:
// the one Debian ships overruns its stack as it opens the file.
// False when the pointer leads nowhere sensible or the field does not lie
// inside the record.
bool ParadoxMemo(const QByteArray& record, int offset, int len, const QByteArray& mb, QByteArray& text) {
    text.clear();
    const int leader = len - 10;
    if (leader < 0 || offset < 0 || qint64(offset) + len > record.size()) return false;
    const char* field = record.constData() + offset;
    const quint32 size = ParadoxLe32(field + leader + 4);
    if (size == 0) return true;
    if (size <= quint32(leader)) {
        text = QByteArray(field, int(size));
        return true;
    }
    const quint32 pointer = ParadoxLe32(field + leader);
    const qint64 block = pointer & 0xFFFFFF00u;
    const int index = int(pointer & 0xFF);
    // Block 0 is the file's header; every block is 4 kB, but pxlib ends
    // the file with the last blob's bytes, not with its block.
    if (block == 0 || block + 9 > mb.size()) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(mb.constData() + block);
    qint64 start = 0;
    if (b[0] == 2) {
        // A blob of its own blocks: a nine-byte head with its length.
        if (index != 0xFF || ParadoxLe32(mb.constData() + block + 3) != size) return false;
        start = block + 9;
    } else if (b[0] == 3) {
        // Up to 64 small blobs in one block, each by an entry of five bytes:
        // start and length in 16-byte units, modification number, length
        // in the last unit.
        if (index >= 64 || block + 12 + (index + 1) * 5 > mb.size()) return false;
        const unsigned char* entry = b + 12 + index * 5;
        if (entry[0] == 0 || entry[1] == 0 || quint32((entry[1] - 1) * 16 + entry[4]) != size) return false;
        start = block + entry[0] * 16;
        if (start + size > block + 4096) return false;
    } else {
        return false;
    }
    if (start + qint64(size) > mb.size()) return false;
    text = mb.mid(start, size);
    return true;
}

}  // namespace

bool ReplaceTable(const QString& path, const QList<Dbf::FieldDef>& fields, const QVector<QVector<QVariant>>& records,
                  QString* error) {
    static const bool booted = (PX_boot(), true);
    Q_UNUSED(booted);
    const QFileInfo fi(path);
    const QString dir = fi.path();
    const QString blobPath = dir + u'/' + fi.completeBaseName() + QStringLiteral(".mb");
    // Held while it is written, so that no sweep takes it; what killed
    // writes left goes.
    PathUnit::sweepLeftovers(dir);
    PathUnit::HeldFile held;
    QString why;
    if (!held.Create(dir, PathUnit::HeldFile::Kind::ParadoxTable, &why)) {
        if (error) *error = QStringLiteral("%1 cannot be written: %2").arg(path, why);
        return false;
    }
    const QString newTable = held.Path();
    const QString newBlob = newTable + QStringLiteral(".mb");
    bool wroteBlob = false;
    // Only the files made here go: a name taken meanwhile is not ours.
    auto cleanup = [&] {
        held.Remove();
        if (wroteBlob) QFile::remove(newBlob);
    };
    if (!ParadoxWriteNew(newTable, newBlob, fi.completeBaseName(), fields, records, held.Handle(), wroteBlob, error)) {
        cleanup();
        return false;
    }
    // Every byte was checked as it was written and synced: what reached the
    // disk is read back as far as its header, its chain of blocks and its
    // count of records before the old table goes, so that a copy is not
    // read twice.
    bool encrypted = false;
    qint64 count = -1;
    const QString fault = ParadoxFault(newTable, encrypted, &count);
    if (!fault.isEmpty() || count != records.size()) {
        if (error)
            *error = QStringLiteral("The new table %1 does not read back: %2")
                         .arg(path, fault.isEmpty() ? QStringLiteral("its records are not all there") : fault);
        cleanup();
        return false;
    }
    // A memo file of the old table no longer belongs to the new one; it is
    // kept aside until the table is in place.
    const QString keepBlob = QFileInfo::exists(blobPath) ? PathUnit::unusedName(dir, QStringLiteral(".lv-mb-"), &why) : QString();
    if (QFileInfo::exists(blobPath) && keepBlob.isEmpty()) {
        if (error) *error = QStringLiteral("%1 cannot be written: %2").arg(path, why);
        cleanup();
        return false;
    }
    if (!keepBlob.isEmpty() && !PathUnit::replaceFile(blobPath, keepBlob, error)) {
        cleanup();
        return false;
    }
    auto restore = [&] {
        if (!keepBlob.isEmpty()) PathUnit::replaceFile(keepBlob, blobPath);
        else QFile::remove(blobPath);
        cleanup();
    };
    if ((wroteBlob && !PathUnit::replaceFile(newBlob, blobPath, error)) || !PathUnit::replaceFile(newTable, path, error)) {
        restore();
        return false;
    }
    if (!keepBlob.isEmpty()) QFile::remove(keepBlob);
    return true;
}

bool ReadTable(const QString& path, QList<Dbf::FieldDef>& fields, QVector<QVector<QVariant>>& records,
               QString* error) {
    auto fail = [&](const QString& m) {
        if (error) *error = m;
        return false;
    };
    static const bool booted = (PX_boot(), true);
    Q_UNUSED(booted);
    Doc d;
    d.doc = PX_new2(Quiet, nullptr, nullptr, nullptr);
    if (!d.doc) return fail(QStringLiteral("%1 cannot be read").arg(path));
    bool encrypted = false;
    const QString fault = ParadoxFault(path, encrypted);
    if (encrypted) return fail(QStringLiteral("The Paradox table %1 is protected by a password and cannot be read").arg(path));
    if (!fault.isEmpty()) return fail(QStringLiteral("The table %1 is damaged: %2").arg(path, fault));
    if (PX_open_file(d.doc, QFile::encodeName(path).constData()) < 0)
        return fail(QStringLiteral("The Paradox table %1 is damaged or cannot be read").arg(path));
    const QFileInfo fi(path);
    const QString mbName = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".mb");
    QByteArray mb;
    if (QFileInfo::exists(mbName)) {
        QFile f(mbName);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("The memo file %1 cannot be read: %2").arg(mbName, f.errorString()));
        mb = f.readAll();
    }
    const int n = PX_get_num_fields(d.doc);
    pxfield_t* pf = PX_get_fields(d.doc);
    fields.clear();
    for (int i = 0; i < n; ++i) {
        Dbf::FieldDef f;
        f.name = QString::fromLatin1(pf[i].px_fname).toUpper();
        f.length = pf[i].px_flen;
        switch (pf[i].px_ftype) {
            case pxfAlpha: f.type = 'C'; break;
            case pxfDate: f.type = 'D', f.length = 8; break;
            case pxfShort:
            case pxfLong:
            case pxfAutoInc: f.type = 'N', f.length = 11; break;
            case pxfNumber:
            case pxfCurrency: f.type = 'N', f.length = 20, f.decimals = 4; break;
            case pxfLogical: f.type = 'L', f.length = 1; break;
            case pxfMemoBLOb:
            case pxfFmtMemoBLOb: f.type = 'M', f.length = 10; break;
            default: f.type = 0; break;  // not shown
        }
        fields << f;
    }
    const int count = PX_get_num_records(d.doc);
    QByteArray data(d.doc->px_head->px_recordsize, '\0');
    records.clear();
    records.reserve(count);
    for (int r = 0; r < count; ++r) {
        if (!PX_get_record(d.doc, r, data.data()))
            return fail(QStringLiteral("Record %1 of the Paradox table %2 cannot be read").arg(r + 1).arg(path));
        QVector<QVariant> values(n);
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            char* at = data.data() + offset;
            const int len = pf[i].px_flen;
            offset += len;
            switch (pf[i].px_ftype) {
                case pxfAlpha: {
                    char* s = nullptr;
                    if (PX_get_data_alpha(d.doc, at, len, &s) > 0 && s) {
                        values[i] = Cp1250::decode(QByteArray(s));
                        d.doc->free(d.doc, s);
                    }
                    break;
                }
                case pxfDate: {
                    long v = 0;
                    if (PX_get_data_long(d.doc, at, len, &v) > 0) {
                        int y, m, dd;
                        PX_SdnToGregorian(v + 1721425, &y, &m, &dd);
                        values[i] = QDate(y, m, dd);
                    }
                    break;
                }
                case pxfShort: {
                    short v = 0;
                    if (PX_get_data_short(d.doc, at, len, &v) > 0) values[i] = qint64(v);
                    break;
                }
                case pxfLong:
                case pxfAutoInc: {
                    long v = 0;
                    if (PX_get_data_long(d.doc, at, len, &v) > 0) values[i] = qint64(v);
                    break;
                }
                case pxfNumber:
                case pxfCurrency: {
                    double v = 0;
                    if (PX_get_data_double(d.doc, at, len, &v) > 0) values[i] = v;
                    break;
                }
                case pxfLogical: {
                    char v = 0;
                    if (PX_get_data_byte(d.doc, at, len, &v) > 0) values[i] = v != 0;
                    break;
                }
                case pxfMemoBLOb:
                case pxfFmtMemoBLOb: {
                    QByteArray text;
                    if (!ParadoxMemo(data, offset - len, len, mb, text))
                        return fail(QStringLiteral("The memo %1 of record %2 of the Paradox table %3 is damaged "
                                                   "or its memo file %4 is missing")
                                        .arg(fields[i].name)
                                        .arg(r + 1)
                                        .arg(path, mbName));
                    if (!text.isEmpty()) values[i] = Cp1250::decode(text);
                    break;
                }
                default: break;
            }
        }
        records << values;
    }
    // Fields of types shown nowhere are left out.
    for (int i = static_cast<int>(fields.size()) - 1; i >= 0; --i)
        if (fields[i].type == 0) {
            fields.removeAt(i);
            for (auto& rec : records) rec.remove(i);
        }
    return true;
}

}  // namespace Paradox
