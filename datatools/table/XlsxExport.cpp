/*
 * Writes a data set to an Excel workbook through libxlsxwriter. The field names go in row 0 and
 * record r in row r + 1, each value as a typed cell or skipped. The workbook is built in a held
 * file in the target's directory and gets the target's name only after it is closed and synced.
 * Every early exit restores the data set's row window, and every exit after the held file exists
 * either removes it or renames it into place.
 */
#include "XlsxExport.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <unistd.h>

#include "DataSet.h"
#include "PathUnit.h"

namespace XlsxExport {

namespace {

// Whole numbers beyond this lose digits as a spreadsheet's numbers: they go as text.
constexpr double kXlsxExactLimit = 9007199254740992.0;
constexpr int kXlsxMaxText = 32767;

lxw_datetime XlsxDateTime(const QDate& d, const QTime& t) {
    lxw_datetime dt{};
    dt.year = d.year();
    dt.month = d.month();
    dt.day = d.day();
    dt.hour = t.hour();
    dt.min = t.minute();
    // Milliseconds become a fraction of a second, e.g. 12 s 345 ms gives 12.345.
    dt.sec = t.second() + t.msec() / 1000.0;
    return dt;
}

}  // namespace

bool WriteDataSet(TDataSet* ds, const QString& nativePath, const std::function<bool(int, int)>& progress, QString* error,
                  bool* cancelled) {
    // Reset first, so a caller's flag is only true after an actual cancel.
    if (cancelled) *cancelled = false;
    auto fail = [&](const QString& m) {
        if (error) *error = m;
        return false;
    };
    if (!ds || !ds->Active()) return fail(QStringLiteral("The data set is not open"));
    const QFileInfo fi(nativePath);
    // Held while it is written, so that no sweep takes it; what killed
    // writes left goes.
    PathUnit::sweepLeftovers(fi.path());
    // Created after the sweep, so this run's own file is not swept away.
    PathUnit::HeldFile held;
    QString why;
    if (!held.Create(fi.path(), PathUnit::HeldFile::Kind::Workbook, &why))
        return fail(QStringLiteral("%1 cannot be written: %2").arg(nativePath, why));
    const QString temp = held.Path();
    // Kept alive for the whole function, since their raw pointers are handed to libxlsxwriter.
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray tmpDir = QFile::encodeName(fi.path());

    lxw_workbook_options options{};
    // Constant-memory mode flushes each row as it goes, so rows must be written in ascending
    // order, as the loop does; its scratch files go in the target's directory.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb) return fail(QStringLiteral("%1 cannot be created").arg(nativePath));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* dateTimeFormat = workbook_add_format(wb);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    // An abandoned workbook still has to be closed to free it; its file goes.
    auto abandon = [&](const QString& m) {
        workbook_close(wb);
        held.Remove();
        return fail(m);
    };

    const int fields = ds->FieldCount();
    for (int c = 0; c < fields; ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), ds->Field(c)->FieldName().toUtf8().constData(), nullptr);
    const int total = ds->RecordCount();
    const int oldWindow = ds->WindowRows();
    // Reads in blocks of 64 rows during the copy; the old window is put back on every path out
    // below.
    ds->SetWindowRows(64);
    for (int r = 0; r < total; ++r) {
        const lxw_row_t row = static_cast<lxw_row_t>(r + 1);
        for (int c = 0; c < fields; ++c) {
            const QVariant v = ds->RowValue(r, c);
            // Null or invalid values are left as blank cells.
            if (!v.isValid() || v.isNull()) continue;
            const lxw_col_t col = static_cast<lxw_col_t>(c);
            lxw_error rc = LXW_NO_ERROR;
            switch (v.typeId()) {
                case QMetaType::Bool: rc = worksheet_write_boolean(ws, row, col, v.toBool(), nullptr); break;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Double: {
                    const double d = v.toDouble();
                    // Doubles are written as numbers whenever finite; integers only up to the
                    // exact limit, so a LongLong of 10^17 goes as the text "100000000000000000".
                    // Infinite or NaN values also go as text.
                    if (std::isfinite(d) && (v.typeId() == QMetaType::Double || std::fabs(d) <= kXlsxExactLimit))
                        rc = worksheet_write_number(ws, row, col, d, nullptr);
                    else
                        rc = worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
                    break;
                }
                case QMetaType::QDate: {
                    // A plain date is written as midnight with a date-only format.
                    lxw_datetime dt = XlsxDateTime(v.toDate(), QTime(0, 0));
                    rc = worksheet_write_datetime(ws, row, col, &dt, dateFormat);
                    break;
                }
                case QMetaType::QDateTime: {
                    const QDateTime t = v.toDateTime();
                    lxw_datetime dt = XlsxDateTime(t.date(), t.time());
                    rc = worksheet_write_datetime(ws, row, col, &dt, dateTimeFormat);
                    break;
                }
                case QMetaType::QByteArray: break;  // binary values have no cell
                default: {
                    const QString text = v.toString();
                    // Empty text leaves the cell blank.
                    if (text.isEmpty()) break;
                    // Size counts UTF-16 units; one over-long value abandons the whole copy rather
                    // than cutting it.
                    if (text.size() > kXlsxMaxText) {
                        ds->SetWindowRows(oldWindow);
                        return abandon(QStringLiteral("Record %1: the text of %2 is longer than the %3 characters of a cell")
                                           .arg(r + 1)
                                           .arg(ds->Field(c)->FieldName())
                                           .arg(kXlsxMaxText));
                    }
                    rc = worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr);
                    break;
                }
            }
            if (rc != LXW_NO_ERROR) {
                ds->SetWindowRows(oldWindow);
                return abandon(QStringLiteral("Record %1: %2").arg(r + 1).arg(QString::fromUtf8(lxw_strerror(rc))));
            }
        }
        // Reports every 256 rows and on the last one, e.g. 600 rows give calls at 256, 512 and
        // 600; with no rows there is no call.
        if (progress && ((r + 1) % 256 == 0 || r + 1 == total) && !progress(r + 1, total)) {
            ds->SetWindowRows(oldWindow);
            if (cancelled) *cancelled = true;
            return abandon(QStringLiteral("The copy was cancelled"));
        }
    }
    ds->SetWindowRows(oldWindow);
    // Closing is what actually writes the file, so its error is checked separately.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        held.Remove();
        return fail(QStringLiteral("%1 cannot be written: %2").arg(nativePath, QString::fromUtf8(lxw_strerror(rc))));
    }
    {
        QFile f(temp);
        // Syncing before the rename means the target name never points at unwritten data.
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0) {
            held.Remove();
            return fail(QStringLiteral("%1 cannot be written").arg(nativePath));
        }
    }
    // Only now is an existing target replaced; before this it is untouched.
    if (!PathUnit::replaceFile(temp, nativePath, &why)) {
        held.Remove();
        return fail(QStringLiteral("%1 cannot be written: %2").arg(nativePath, why));
    }
    return true;
}

}  // namespace XlsxExport
