#include "ParadoxFile.h"

extern "C" {
#include <paradox.h>
}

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

// Writes a new Paradox file at tablePath; false with the reason. The file
// is flushed to the disk. No memo file is written: pxlib cannot read back
// the memo files it makes, so memo texts go into alpha fields.
bool ParadoxWriteNew(const QString& tablePath, const QString& blobPath, const QString& tableName, const QList<Dbf::FieldDef>& fields,
                     const QVector<QVector<QVariant>>& records, bool& wroteBlob, QString* error) {
    auto fail = [&](const QString& m) {
        if (error) *error = m;
        return false;
    };
    wroteBlob = false;
    FILE* fp = fopen(QFile::encodeName(tablePath).constData(), "w+");
    if (!fp) return fail(QStringLiteral("%1 cannot be created: %2").arg(tablePath, QString::fromLocal8Bit(strerror(errno))));
    // The document is closed before its file.
    struct FileGuard {
        FILE* fp;
        ~FileGuard() {
            if (fp) fclose(fp);
        }
    } guard{fp};
    Doc d;
    d.doc = PX_new2(Quiet, nullptr, nullptr, nullptr);
    if (!d.doc) return fail(QStringLiteral("%1 cannot be written").arg(tablePath));
    const int n = static_cast<int>(fields.size());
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
    if (PX_create_fp(d.doc, pf, n, fp, pxfFileTypNonIndexDB) < 0)
        return fail(QStringLiteral("The Paradox table %1 cannot be created").arg(tablePath));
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
        if (PX_put_record(d.doc, data.data()) < 0)
            return fail(QStringLiteral("Record %1 cannot be written to %2").arg(r + 1).arg(tablePath));
    }
    PX_close(d.doc);
    PX_delete(d.doc);
    d.doc = nullptr;
    if (fflush(fp) != 0 || fsync(fileno(fp)) != 0)
        return fail(QStringLiteral("%1 cannot be written: %2").arg(tablePath, QString::fromLocal8Bit(strerror(errno))));
    Q_UNUSED(blobPath);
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
    const QString newTable = PathUnit::unusedName(dir, QStringLiteral(".lv-px-"));
    const QString newBlob = newTable + QStringLiteral(".mb");
    bool wroteBlob = false;
    auto cleanup = [&] {
        QFile::remove(newTable);
        QFile::remove(newBlob);
    };
    if (!ParadoxWriteNew(newTable, newBlob, fi.completeBaseName(), fields, records, wroteBlob, error)) {
        cleanup();
        return false;
    }
    // Read back what reached the disk before the old table goes.
    QList<Dbf::FieldDef> back;
    QVector<QVector<QVariant>> rows;
    if (!ReadTable(newTable, back, rows, error) || rows.size() != records.size()) {
        if (error && error->isEmpty()) *error = QStringLiteral("The new table %1 does not read back").arg(path);
        cleanup();
        return false;
    }
    // A memo file of the old table no longer belongs to the new one; it is
    // kept aside until the table is in place.
    const QString keepBlob = QFileInfo::exists(blobPath) ? PathUnit::unusedName(dir, QStringLiteral(".lv-mb-")) : QString();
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
    if (PX_open_file(d.doc, QFile::encodeName(path).constData()) < 0)
        return fail(QStringLiteral("The Paradox table %1 is damaged or cannot be read").arg(path));
    const QFileInfo fi(path);
    const QString mb = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".mb");
    bool blobs = QFileInfo::exists(mb) && PX_set_blob_file(d.doc, QFile::encodeName(mb).constData()) == 0;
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
                    if (!blobs) break;
                    char* s = nullptr;
                    int mod = 0, size = 0;
                    if (PX_get_data_blob(d.doc, at, len, &mod, &size, &s) > 0 && s) {
                        values[i] = Cp1250::decode(QByteArray(s, size));
                        d.doc->free(d.doc, s);
                    }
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
