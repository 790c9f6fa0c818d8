#include "ParadoxFile.h"

extern "C" {
#include <paradox.h>
}

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include "Cp1250.h"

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

}  // namespace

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
