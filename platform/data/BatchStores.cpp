/*
 * Opens a table file as a batch destination chosen by its file extension, with one store for each
 * kind: dBase, Paradox, text described by a schema file, and SQLite. The three file stores share
 * NamedFieldStore, which fits source field names to each format and plans field types. They fill
 * TRowsDestination's hooks: Define turns source fields into the table's fields, Load reads the
 * whole existing table into rows plus a deleted flag per row, Check returns a message for a value
 * the file cannot keep, and Save writes every row back at once. The SQLite store instead edits
 * rows in place inside one transaction that Begin opens and Commit or Rollback ends, with Locate
 * choosing the row that UpdateRow and DeleteRow act on.
 */
#include "BatchStores.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "Cp1250.h"
#include "DbfFile.h"
#include "DbfRebuild.h"
#include "ParadoxFile.h"
#include "PathUnit.h"
#include "SqliteStatement.h"
#include "TextFile.h"

namespace BatchStores {

namespace {

// A field name in the letters a store accepts, at most maxLength long.
QString FittedFieldName(QString name, int maxLength, bool dbase) {
    // dBase names are upper-cased, and anything outside A-Z, 0-9 and underscore becomes an
    // underscore. A name that does not start with a letter gets an F in front. Example with 10
    // letters: "2nd amount" becomes "2ND_AMOUNT", then "F2ND_AMOUNT", then "F2ND_AMOUN" after the
    // cut below.
    if (dbase) {
        name = name.toUpper();
        for (QChar& c : name)
            if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')) c = u'_';
        if (name.isEmpty() || !(name[0] >= u'A' && name[0] <= u'Z')) name.prepend(u'F');
    } else {
        // Other stores keep case and most characters; only a comma, a quote, an equals sign,
        // brackets and control characters are replaced, since those would break the text schema's
        // field lines or the table's syntax.
        for (QChar& c : name)
            if (c == u',' || c == u'"' || c == u'=' || c == u'[' || c == u']' || c < u' ') c = u'_';
        if (name.isEmpty()) name = QStringLiteral("F");
    }
    // The cut comes after the fixes, so a prepended F can push the last character out.
    return name.left(maxLength);
}

// A fitted name not yet used: a clash gets a number at its end.
QString StoreFieldName(const QString& name, int maxLength, bool dbase, QStringList& used) {
    const QString fitted = FittedFieldName(name, maxLength, dbase);
    QString made = fitted;
    // Each try starts again from the fitted name and makes room for the number by cutting its end,
    // so the result never passes maxLength. Example with 10 letters: a clash on "CUSTOMER_N" gives
    // "CUSTOMER_1", and the tenth try gives "CUSTOMER10". The comparison ignores case, as the
    // stores do.
    for (int n = 1; used.contains(made, Qt::CaseInsensitive); ++n) {
        const QString tail = QString::number(n);
        made = fitted.left(maxLength - static_cast<int>(tail.size())) + tail;
    }
    // Recorded so later calls in the same pass see it: the first source field with a given fitted
    // name keeps the plain form, and later ones are numbered.
    used << made;
    return made;
}

// Whether StoreFieldName can have made the field name from the source name:
// its fitted form, or that form cut for a number at its end.
bool StoreNameFits(const QString& sourceName, const QString& fieldName, int maxLength, bool dbase) {
    const QString fitted = FittedFieldName(sourceName, maxLength, dbase);
    // A plain match, case ignored, covers a name that needed no number.
    if (fieldName.compare(fitted, Qt::CaseInsensitive) == 0) return true;
    const int size = static_cast<int>(fieldName.size());
    // A name longer than the limit cannot have come from StoreFieldName.
    if (size > maxLength) return false;
    // Tries every run of trailing digits, shortest first, and always keeps at least one character
    // in front. Example: source "customer name", dBase, fitted "CUSTOMER_N", field "CUSTOMER12".
    // One digit compares "CUSTOMER1" with "CUSTOMER_" and fails; two digits compare "CUSTOMER"
    // with "CUSTOMER" and match.
    for (int digits = 1; digits < size && fieldName[size - digits] >= u'0' && fieldName[size - digits] <= u'9'; ++digits) {
        if (fieldName[size - digits] == u'0') continue;  // numbers are written without a leading zero
        if (QStringView(fieldName).left(size - digits).compare(QStringView(fitted).left(maxLength - digits), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Decimals a set of floating-point values needs (at most max).
int StoreDecimals(const QVector<QVector<QVariant>>& rows, int field, int max) {
    // Nulls are skipped, so a field with no values needs 0 decimals.
    int dec = 0;
    for (const auto& r : rows) {
        const QVariant& v = r[field];
        if (v.isNull()) continue;
        // Fifteen significant digits drop binary noise: 3.25 gives "3.25", whose dot at index 1 in
        // a string of size 4 means 2 decimals. An exponent form such as "1e-07" cannot be counted
        // this way and asks for the maximum.
        const QString s = QString::number(v.toDouble(), 'g', 15);
        if (s.contains(u'e')) return max;
        const int dot = static_cast<int>(s.indexOf(u'.'));
        if (dot >= 0) dec = qMax(dec, static_cast<int>(s.size()) - dot - 1);
        // Stops early once the limit is reached, since no later row can raise the result.
        if (dec >= max) return max;
    }
    return dec;
}

// Characters of the whole part, a minus sign included, and at least 1. Example: -12.7 truncates to
// -12 and needs 3. For -0.5 the truncation is 0, which prints with no sign, so 1 is added to give
// 2.
int StoreIntegerDigits(const QVector<QVector<QVariant>>& rows, int field) {
    int w = 1;
    for (const auto& r : rows) {
        const QVariant& v = r[field];
        if (v.isNull()) continue;
        const double d = v.toDouble();
        w = qMax(w, static_cast<int>(QString::number(static_cast<qint64>(std::trunc(d))).size()) + (d < 0 && d > -1 ? 1 : 0));
    }
    return w;
}

// Counts QString characters, not encoded bytes, and is at least 1 so that no field gets a zero
// width. Nulls are skipped.
int StoreTextWidth(const QVector<QVector<QVariant>>& rows, int field) {
    int w = 1;
    for (const auto& r : rows)
        if (!r[field].isNull()) w = qMax(w, static_cast<int>(r[field].toString().size()));
    return w;
}

// Always 19 characters, which is the width that the dBase, Paradox and text stores give a DateTime
// field. A null stays a null string.
QString StoreDateTimeText(const QVariant& v) {
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// ---------------------------------------------------------------- dBase

// A file store whose field names are made from the source's names, fitted
// to the store's length and letters; a text longer than longestText (0: no
// limit) becomes a memo.
class NamedFieldStore : public TRowsDestination {
public:
    // nameLength and dbase choose how names are fitted, and longestText chooses when a text
    // becomes a memo.
    NamedFieldStore(const QString& path, int nameLength, bool dbase, int longestText)
        : TRowsDestination(path), nameLength_(nameLength), dbase_(dbase), longestText_(longestText) {}

    // Fitted in the source's order, a clash numbered: the same names for the
    // same source whether the table is made now or was made by a copy.
    QStringList FieldNamesFor(const QList<TFieldDef>& sourceFields) const override {
        // Blob fields get an empty name and use no slot in used, so they neither take nor shift
        // the names of other fields. Define then leaves them out.
        QStringList used, names;
        for (const TFieldDef& s : sourceFields)
            names << (s.type == TFieldType::Blob ? QString() : StoreFieldName(s.name, nameLength_, dbase_, used));
        return names;
    }
    // Lets the caller decide whether a field of an existing table belongs to a source field,
    // including one that was numbered because of a clash.
    bool FieldFits(const QString& sourceName, const QString& fieldName) const override {
        return StoreNameFits(sourceName, fieldName, nameLength_, dbase_);
    }

protected:
    // Keeps the source order minus the blob fields. An unknown type becomes a memo, and only
    // string fields keep a size. Example for the dBase store (254): a String of size 300 becomes a
    // Memo of size 0. The text store passes 0, so its texts are never turned into memos.
    QList<TFieldDef> Define(const QList<TFieldDef>& sourceFields) override {
        const QStringList names = FieldNamesFor(sourceFields);
        QList<TFieldDef> defs;
        for (int i = 0; i < sourceFields.size(); ++i) {
            const TFieldDef& s = sourceFields[i];
            if (names[i].isEmpty()) continue;
            TFieldDef d;
            d.name = names[i];
            d.type = s.type == TFieldType::Unknown ? TFieldType::Memo : s.type;
            d.size = s.type == TFieldType::String ? s.size : 0;
            if (longestText_ > 0 && d.type == TFieldType::String && d.size > longestText_) d.type = TFieldType::Memo, d.size = 0;
            defs << d;
        }
        return defs;
    }

private:
    // Names are cut to this many characters.
    const int nameLength_;
    // True selects the dBase letter rules in FittedFieldName.
    const bool dbase_;
    // Longest String kept as text; 0 means no limit.
    const int longestText_;
};

class DbfStore : public NamedFieldStore {
public:
    // dBase names are at most 10 upper-case characters, and texts over 254 characters become
    // memos.
    explicit DbfStore(const QString& path) : NamedFieldStore(path, 10, true, 254) {}

    bool Begin(bool create, const QList<TFieldDef>& sourceFields) override {
        // A lock left by an earlier move is let go first, so each Begin starts unlocked.
        lock_.Release();
        QString error;
        // Only a file that is already there is locked, because a new file has nothing to lock yet.
        // A failed lock stops the move before any reading.
        if (FileExists() && !lock_.Acquire(Path(), true, &error)) return Fail(error);
        // If the base Begin fails, the lock taken above is released, so a failed Begin holds
        // nothing.
        if (TRowsDestination::Begin(create, sourceFields)) return true;
        lock_.Release();
        return false;
    }
    bool Commit() override {
        // The lock is released whether or not the commit worked.
        const bool ok = TRowsDestination::Commit();
        lock_.Release();
        return ok;
    }
    void Rollback() override {
        TRowsDestination::Rollback();
        lock_.Release();
    }

protected:
    QList<TFieldDef> Define(const QList<TFieldDef>& sourceFields) override {
        // A table defined now has no loaded layout, so Check skips the width test and Save builds
        // fresh fields instead of reusing the layout of a table read earlier.
        dbf_.clear();
        return NamedFieldStore::Define(sourceFields);
    }

    // Reads every record, and keeps the dBase layout in dbf_ for Check and Save. Type letters map
    // as follows: C is a sized String, N and F are Integer without decimals and Float with them, D
    // is Date, L is Boolean, and any other letter is Memo.
    bool Load(QList<TFieldDef>& defs, QVector<QVector<QVariant>>& rows, QVector<bool>& dropped) override {
        Dbf::Table t;
        if (!t.Open(Path(), false)) return Fail(t.Error());
        dbf_ = t.Fields();
        for (const Dbf::FieldDef& f : dbf_) {
            TFieldDef d;
            d.name = f.name;
            switch (f.type) {
                case 'C': d.type = TFieldType::String, d.size = f.length; break;
                case 'N':
                case 'F': d.type = f.decimals == 0 ? TFieldType::Integer : TFieldType::Float; break;
                case 'D': d.type = TFieldType::Date; break;
                case 'L': d.type = TFieldType::Boolean; break;
                default: d.type = TFieldType::Memo; break;
            }
            defs << d;
        }
        const int n = t.RecordCount();
        rows.reserve(n);
        dropped.reserve(n);
        QVector<QVariant> v;
        for (int r = 0; r < n; ++r) {
            bool del = false;
            // del reports the record's deleted mark. It goes into dropped so that Save writes it
            // back instead of losing the mark. The first unreadable record fails the whole load.
            if (!t.Read(r, v, &del)) return Fail(t.Error());
            rows << v;
            dropped << del;
        }
        return true;
    }

    QString Check(const TFieldDef& def, const QVariant& value) const override {
        // String and Memo values must fit code page 1250.
        if (def.type == TFieldType::String || def.type == TFieldType::Memo) {
            if (!Cp1250::canEncode(value.toString()))
                return QStringLiteral("The value of %1 holds characters that a dBase table cannot keep").arg(def.name);
            return QString();
        }
        // Width is tested only against a loaded layout and only for numbers. A new table sizes its
        // fields from the values in Save.
        if (dbf_.isEmpty() || (def.type != TFieldType::Integer && def.type != TFieldType::Float)) return QString();
        const int i = FieldIndexOf(def.name);
        // A name that is not in the loaded layout passes unchecked.
        if (i < 0 || i >= dbf_.size()) return QString();
        const Dbf::FieldDef& f = dbf_[i];
        if (f.type == 'N' || f.type == 'F') {
            // The value is written as dBase would store it and measured. Example: an N field of
            // length 5 with 2 decimals and the value 123.456 gives "123.46", 6 characters, which
            // is too wide. With no decimals, 123456 gives 6 characters against 5.
            const QString text = f.decimals == 0 ? QString::number(value.toLongLong())
                                                 : QString::number(value.toDouble(), 'f', f.decimals);
            if (text.size() > f.length)
                return QStringLiteral("%1 is too wide for the field %2").arg(text, def.name);
        }
        return QString();
    }

    bool Save(const QList<TFieldDef>& defs, QVector<QVector<QVariant>>& rows, const QVector<bool>& dropped,
              bool created) override {
        // The loaded layout is reused when the field count matches, so widths and decimals of an
        // existing table stay as they were.
        QList<Dbf::FieldDef> fields = dbf_;
        if (created || fields.size() != defs.size()) {
            fields.clear();
            for (int i = 0; i < defs.size(); ++i) {
                Dbf::FieldDef f;
                f.name = defs[i].name;
                switch (defs[i].type) {
                    case TFieldType::String: {
                        int w = defs[i].size;
                        // An unsized text is as wide as its longest value in code page 1250 bytes,
                        // and at least 1.
                        if (w <= 0) {
                            w = 1;
                            for (const auto& r : rows)
                                if (!r[i].isNull()) w = qMax(w, static_cast<int>(Cp1250::encode(r[i].toString()).size()));
                        }
                        // Wider than the 254 that a character field holds, so it is stored as a
                        // memo, which takes a 10-character block reference.
                        if (w > 254) f.type = 'M', f.length = 10;
                        else f.type = 'C', f.length = w;
                        break;
                    }
                    case TFieldType::Integer:
                        // The width is the digits the values need, kept between 11 and 20.
                        // Example: values of at most 3 digits give 11, and 25 digits give 20.
                        f.type = 'N', f.length = qBound(11, StoreIntegerDigits(rows, i), 20);
                        break;
                    case TFieldType::Float: {
                        const int whole = StoreIntegerDigits(rows, i);
                        f.type = 'N', f.length = 20;
                        // At most 8 decimals, and no more than leave room in 20 characters for the
                        // whole part plus 2 more. Example: a 15-digit whole part leaves min(5, 3)
                        // = 3 decimals when 5 are wanted. A whole part of 19 digits or more gives
                        // 0 decimals.
                        f.decimals = qMax(0, qMin(StoreDecimals(rows, i, 8), 20 - 2 - whole));
                        break;
                    }
                    case TFieldType::Boolean: f.type = 'L', f.length = 1; break;
                    case TFieldType::Date: f.type = 'D', f.length = 8; break;
                    // dBase has no timestamp type, so a DateTime is kept as its 19-character text.
                    case TFieldType::DateTime: f.type = 'C', f.length = 19; break;
                    default: f.type = 'M', f.length = 10; break;
                }
                fields << f;
            }
        }
        // The values in the dBase forms, in place.
        for (auto& r : rows) {
            // The caller's rows change here, because rows is taken by reference.
            for (int i = 0; i < r.size() && i < defs.size(); ++i) {
                QVariant& v = r[i];
                if (v.isNull()) continue;
                switch (defs[i].type) {
                    case TFieldType::DateTime: v = StoreDateTimeText(v); break;
                    case TFieldType::Integer:
                        // An integer bound for a reused field with decimals is written as a
                        // double.
                        if (fields[i].decimals != 0) v = v.toDouble();
                        break;
                    case TFieldType::Float:
                        // A float bound for a reused field without decimals is rounded, half away
                        // from zero: 2.5 becomes 3 and -2.5 becomes -3.
                        if (fields[i].decimals == 0) v = qint64(std::llround(v.toDouble()));
                        break;
                    default: break;
                }
            }
        }
        QString error;
        // The whole file is written again from the layout, the rows and the deleted flags.
        if (!Dbf::ReplaceTable(Path(), fields, rows, dropped, &error)) return Fail(error);
        return true;
    }

private:
    // The first field whose name matches with case ignored, or -1.
    int FieldIndexOf(const QString& name) const {
        for (int i = 0; i < dbf_.size(); ++i)
            if (dbf_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    // The layout of the table as loaded. It is empty after Define or before any load.
    QList<Dbf::FieldDef> dbf_;
    // Held from Begin until Commit or Rollback.
    Dbf::FileLock lock_;
};

// ---------------------------------------------------------------- Paradox

class ParadoxStore : public NamedFieldStore {
public:
    // Paradox names keep case and are at most 25 characters. Texts over 255 characters become
    // memos at Define, and Save then fails on them because it writes no memo file.
    explicit ParadoxStore(const QString& path) : NamedFieldStore(path, 25, false, 255) {}

protected:
    bool Load(QList<TFieldDef>& defs, QVector<QVector<QVariant>>& rows, QVector<bool>& dropped) override {
        QList<Dbf::FieldDef> fields;
        QString error;
        // The Paradox reader gives its layout in the same Dbf::FieldDef form, so the letters are
        // mapped as in the dBase store.
        if (!Paradox::ReadTable(Path(), fields, rows, &error)) return Fail(error);
        for (const Dbf::FieldDef& f : fields) {
            TFieldDef d;
            d.name = f.name;
            switch (f.type) {
                case 'C': d.type = TFieldType::String, d.size = f.length; break;
                case 'N': d.type = f.decimals == 0 ? TFieldType::Integer : TFieldType::Float; break;
                case 'D': d.type = TFieldType::Date; break;
                case 'L': d.type = TFieldType::Boolean; break;
                default: d.type = TFieldType::Memo; break;
            }
            defs << d;
        }
        // Every row is marked as kept, since the reader reports no deleted flag.
        dropped.fill(false, rows.size());
        return true;
    }

    QString Check(const TFieldDef& def, const QVariant& value) const override {
        // Only the code page is checked. Field widths are settled by Save from the values
        // themselves.
        if ((def.type == TFieldType::String || def.type == TFieldType::Memo) && !Cp1250::canEncode(value.toString()))
            return QStringLiteral("The value of %1 holds characters that a Paradox table cannot keep").arg(def.name);
        return QString();
    }

    bool Save(const QList<TFieldDef>& defs, QVector<QVector<QVariant>>& rows, const QVector<bool>& dropped,
              bool created) override {
        // The layout is built again from defs on every save, whether or not the table is new.
        Q_UNUSED(created);
        QList<Dbf::FieldDef> fields;
        for (int i = 0; i < defs.size(); ++i) {
            Dbf::FieldDef f;
            f.name = defs[i].name;
            switch (defs[i].type) {
                case TFieldType::String:
                case TFieldType::Memo:
                case TFieldType::Unknown: {
                    // No memo file is written: texts live in alpha fields.
                    int w = defs[i].type == TFieldType::String && defs[i].size > 0 ? defs[i].size : 1;
                    for (const auto& r : rows)
                        if (!r[i].isNull()) w = qMax(w, static_cast<int>(Cp1250::encode(r[i].toString()).size()));
                    // One text that is too long fails the whole save before anything is written.
                    if (w > 255)
                        return Fail(QStringLiteral("%1 holds texts longer than the 255 characters of a Paradox field")
                                        .arg(defs[i].name));
                    f.type = 'C', f.length = w;
                    break;
                }
                case TFieldType::Integer: {
                    // 'I' is a 4-byte integer, used only when every value lies within ±2147483647.
                    // A single value outside that range, -2147483648 included, makes the field an
                    // 8-byte 'N'.
                    bool small = true;
                    for (const auto& r : rows)
                        if (!r[i].isNull() && (r[i].toLongLong() > 2147483647LL || r[i].toLongLong() < -2147483647LL))
                            small = false;
                    f.type = small ? 'I' : 'N', f.length = small ? 4 : 8;
                    break;
                }
                case TFieldType::Float: f.type = 'N', f.length = 8; break;
                case TFieldType::Boolean: f.type = 'L', f.length = 1; break;
                case TFieldType::Date: f.type = 'D', f.length = 4; break;
                // A DateTime, like any other type not listed, goes into a 19-character alpha field
                // as text.
                default: f.type = 'C', f.length = 19; break;
            }
            fields << f;
        }
        // Unlike the dBase store, this works on copies, so the caller's rows stay unchanged.
        QVector<QVector<QVariant>> records;
        records.reserve(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            if (dropped.value(r)) continue;  // a Paradox table keeps no deleted records
            QVector<QVariant> out = rows[r];
            for (int i = 0; i < out.size() && i < defs.size(); ++i)
                if (defs[i].type == TFieldType::DateTime && !out[i].isNull()) out[i] = StoreDateTimeText(out[i]);
            records << out;
        }
        QString error;
        if (!Paradox::ReplaceTable(Path(), fields, records, &error)) return Fail(error);
        return true;
    }
};

// ---------------------------------------------------------------- delimited text

struct TextSchema {
    // Defaults for a schema that names no separator or delimiter: a comma and a double quote.
    QString separator = QStringLiteral(",");
    QString delimiter = QStringLiteral("\"");
    // True for FILETYPE=FIXED, where each field sits at its own offset and width instead of being
    // separated.
    bool fixed = false;
    QList<TFieldDef> defs;
    // Parallel to defs, one entry per field in field-number order. Offsets are only read from a
    // schema; new schemas set them to 0.
    QVector<int> widths, offsets, decimals;
    QString path;       // the schema file as found
    QStringList lines;  // its lines as they stand
    QString charset;    // its CHARSET value, empty when it names none
};

// Whether a schema's CHARSET value says UTF-8 (else the table is 8-bit).
bool TextCharsetIsUtf8(const QString& charset) {
    // Hyphens and spaces around the value are ignored and case does not matter, so "utf-8" and
    // "UTF8" both say UTF-8. An empty value does not.
    return QString(charset).remove(u'-').trimmed().compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

// The schema's lines with its CHARSET saying utf8 or code page 1250; a
// schema without one gets it after its file type (or its title).
QStringList TextSchemaWithCharset(QStringList lines, bool utf8) {
    // Every CHARSET line present is replaced, so a schema with duplicates cannot go on saying
    // both.
    const QString line = utf8 ? QStringLiteral("CHARSET=UTF8") : QStringLiteral("CHARSET=ANSIINTL");
    auto key = [](const QString& l) { return l.section(u'=', 0, 0).trimmed().toUpper(); };
    bool found = false;
    for (QString& l : lines)
        if (l.contains(u'=') && key(l) == QLatin1String("CHARSET")) l = line, found = true;
    if (found) return lines;
    // With no FILETYPE line and no bracketed title, the line goes first, at index 0.
    int at = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(u'=') && key(lines[i]) == QLatin1String("FILETYPE")) {
            at = i + 1;
            break;
        }
        // Only the first bracketed line counts, and a FILETYPE line found later wins over it.
        // Example: "[ORDERS]", "FILETYPE=VARYING", "SEPARATOR=," gets the CHARSET line at index 2.
        if (at == 0 && lines[i].trimmed().startsWith(u'[')) at = i + 1;
    }
    lines.insert(at, line);
    return lines;
}

// Removes a file of the program's own: a regular file (not a link, FIFO or
// device) whose name bears the marker of the program's files.
void RemoveOwnFile(const QString& path) {
    struct stat st {};
    // Only the program's temporary names, which all start with ".lv-", may be removed, so a slip
    // can never delete a user's table.
    if (!QFileInfo(path).fileName().startsWith(QLatin1String(".lv-"))) return;
    // lstat does not follow links, so a link with such a name is left alone, and so is whatever it
    // points to. A failed lstat removes nothing.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    ::unlink(QFile::encodeName(path).constData());
}

// The schema sits beside the table under the name without its last suffix: "/d/orders.txt" gives
// "/d/orders.sch", and "a.b.txt" gives "a.b.sch".
QString TextSchemaPath(const QString& path) {
    const QFileInfo fi(path);
    return fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".sch");
}

class TextStore : public NamedFieldStore {
public:
    // Text field names may run to 64 characters and texts never become memos.
    explicit TextStore(const QString& path) : NamedFieldStore(path, 64, false, 0) {}

protected:
    bool ReadSchema(TextSchema& schema) {
        // An empty result means no schema was found. The message names the expected path.
        const QString sch = PathUnit::findExisting(TextSchemaPath(Path()));
        if (sch.isEmpty()) return Fail(QStringLiteral("The schema file %1 does not exist").arg(TextSchemaPath(Path())));
        const TextFile::ReadResult rr = TextFile::read(sch);
        if (!rr.ok) return Fail(rr.error);
        schema.path = sch;
        schema.lines = rr.lines;
        QMap<int, QString> fieldLines;
        for (const QString& line : rr.lines) {
            const int eq = static_cast<int>(line.indexOf(u'='));
            // Lines without '=' are skipped, so the bracketed title and blank lines do no harm.
            if (eq < 0) continue;
            const QString key = line.left(eq).trimmed().toUpper();
            const QString value = line.mid(eq + 1);
            // The separator and the delimiter take the first character of the raw value,
            // untrimmed. An empty DELIMITER value leaves no quote character, so cells are not
            // quoted.
            if (key == QLatin1String("SEPARATOR")) schema.separator = value.left(1);
            else if (key == QLatin1String("DELIMITER")) schema.delimiter = value.left(1);
            else if (key == QLatin1String("FILETYPE")) schema.fixed = value.trimmed().compare(QLatin1String("FIXED"), Qt::CaseInsensitive) == 0;
            else if (key == QLatin1String("CHARSET")) schema.charset = value.trimmed();
            else if (key.startsWith(QLatin1String("FIELD"))) {
                bool ok = false;
                // "FIELD3" gives 3. A key whose tail is not a number, such as "FIELDS", is
                // skipped. If a number repeats, the last line wins.
                const int n = key.mid(5).toInt(&ok);
                if (ok) fieldLines[n] = value;
            }
        }
        // The QMap yields the fields in number order, whatever order the lines come in.
        for (const QString& value : fieldLines) {
            const QStringList parts = value.split(u',');
            // A field line is name, type and width, optionally followed by decimals and offset.
            // Example: "Amount,FLOAT,20,02" gives a Float of width 20 with 2 decimals at offset 0.
            if (parts.size() < 3) return Fail(QStringLiteral("%1: a field line cannot be read").arg(sch));
            TFieldDef d;
            d.name = parts[0].trimmed();
            const QString type = parts[1].trimmed().toUpper();
            const int width = parts[2].trimmed().toInt();
            if (type == QLatin1String("CHAR")) d.type = TFieldType::String, d.size = width;
            else if (type == QLatin1String("LONGINT") || type == QLatin1String("SHORT")) d.type = TFieldType::Integer;
            else if (type == QLatin1String("FLOAT") || type == QLatin1String("NUMBER")) d.type = TFieldType::Float;
            else if (type == QLatin1String("BOOL")) d.type = TFieldType::Boolean;
            else if (type == QLatin1String("DATE")) d.type = TFieldType::Date;
            else if (type == QLatin1String("TIMESTAMP")) d.type = TFieldType::DateTime;
            else d.type = TFieldType::String, d.size = width;
            schema.defs << d;
            schema.widths << width;
            schema.decimals << parts.value(3).trimmed().toInt();
            schema.offsets << parts.value(4).trimmed().toInt();
        }
        // A schema with no readable field line is refused, because it leaves nothing to map rows
        // onto.
        if (schema.defs.isEmpty()) return Fail(QStringLiteral("%1 names no fields").arg(sch));
        return true;
    }

    bool Load(QList<TFieldDef>& defs, QVector<QVector<QVariant>>& rows, QVector<bool>& dropped) override {
        TextSchema schema;
        if (!ReadSchema(schema)) return false;
        QFile f(Path());
        if (!f.open(QIODevice::ReadOnly)) return Fail(f.errorString());
        const QString text = TextFile::decode(f.readAll());
        const int n = static_cast<int>(schema.defs.size());
        const QChar sep = schema.separator.isEmpty() ? QChar(u',') : schema.separator[0];
        const QChar quote = schema.delimiter.isEmpty() ? QChar() : schema.delimiter[0];
        // A missing or empty cell stays null. A cell that BatchFitValue cannot fit to its type
        // keeps its raw text, so no value is lost on loading.
        auto addRow = [&](const QStringList& cells) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i) {
                const QString cell = cells.value(i);
                if (cell.isEmpty()) continue;
                QString problem;
                row[i] = BatchFitValue(schema.defs[i], cell, &problem);
                if (!problem.isEmpty()) row[i] = cell;
            }
            rows << row;
        };
        if (schema.fixed) {
            for (const QString& line : TextFile::splitLines(text)) {
                // Blank lines carry no record.
                if (line.isEmpty()) continue;
                QStringList cells;
                // Each field is taken from its offset and width and trimmed. A short line yields
                // empty cells, which are null.
                for (int i = 0; i < n; ++i) cells << line.mid(schema.offsets[i], schema.widths[i]).trimmed();
                addRow(cells);
            }
        } else {
            QStringList cells;
            QString cell;
            bool quoted = false, inQuotes = false, any = false;
            // The loop runs one step past the end with a made-up newline, so a last line without a
            // line break still ends its row.
            for (int i = 0; i <= text.size(); ++i) {
                const QChar c = i < text.size() ? text[i] : QChar(u'\n');
                if (inQuotes) {
                    if (c == quote) {
                        // Inside quotes a doubled quote is one literal quote, and a single quote
                        // closes the cell.
                        if (i + 1 < text.size() && text[i + 1] == quote) cell += quote, ++i;
                        else inQuotes = false;
                    } else {
                        cell += c;
                    }
                    continue;
                }
                // A quote opens a quoted cell only when nothing has been gathered for the cell
                // yet, spaces included. Anywhere else it is an ordinary character.
                if (!quote.isNull() && c == quote && cell.isEmpty() && !quoted) {
                    inQuotes = quoted = any = true;
                } else if (c == sep) {
                    // Quoted cells keep their spaces and unquoted cells are trimmed. Text after a
                    // closing quote is added to the quoted cell.
                    cells << (quoted ? cell : cell.trimmed());
                    cell.clear();
                    quoted = false;
                    any = true;
                } else if (c == u'\n' || c == u'\r') {
                    // any marks a line that held something, even a lone separator. A blank line,
                    // or the \n of a \r\n pair, then adds no row.
                    if (any || !cell.isEmpty()) {
                        cells << (quoted ? cell : cell.trimmed());
                        addRow(cells);
                    }
                    cells.clear();
                    cell.clear();
                    quoted = any = false;
                } else {
                    cell += c;
                    any = true;
                }
            }
        }
        defs = schema.defs;
        // Kept so that Save can write back in the same layout and charset.
        schema_ = schema;
        loaded_ = true;
        // Text tables keep no deleted records.
        dropped.fill(false, rows.size());
        return true;
    }

    bool Save(const QList<TFieldDef>& defs, QVector<QVector<QVariant>>& rows, const QVector<bool>& dropped,
              bool created) override {
        const QFileInfo fi(Path());
        TextSchema schema;
        // A loaded table that is not being made anew keeps its schema, with the same widths,
        // offsets, separator and delimiter. Otherwise a delimited schema is built from defs.
        if (!created && loaded_) {
            schema = schema_;
        } else {
            for (int i = 0; i < defs.size(); ++i) {
                int width = 0, dec = 0;
                switch (defs[i].type) {
                    // Widths for a new schema: the defined size or the longest value, and fixed
                    // widths for the other types.
                    case TFieldType::String: width = defs[i].size > 0 ? defs[i].size : StoreTextWidth(rows, i); break;
                    case TFieldType::Integer: width = 11; break;
                    case TFieldType::Float: width = 20, dec = StoreDecimals(rows, i, 8); break;
                    case TFieldType::Boolean: width = 1; break;
                    case TFieldType::Date: width = 10; break;
                    case TFieldType::DateTime: width = 19; break;
                    default: width = StoreTextWidth(rows, i); break;
                }
                schema.defs << defs[i];
                schema.widths << width;
                schema.decimals << dec;
                schema.offsets << 0;
            }
        }
        const QChar sep = schema.separator.isEmpty() ? QChar(u',') : schema.separator[0];
        const QString quote = schema.delimiter;
        QString body;
        for (int r = 0; r < rows.size(); ++r) {
            // Dropped rows are simply left out of the file.
            if (dropped.value(r)) continue;
            QString line;
            for (int i = 0; i < schema.defs.size(); ++i) {
                const QVariant& v = rows[r].value(i);
                QString cell;
                const TFieldDef& d = schema.defs[i];
                if (!v.isNull()) {
                    switch (d.type) {
                        // Integers are written as whole numbers, floats with 15 significant
                        // digits, booleans as T or F, dates as yyyy-MM-dd and timestamps as
                        // 19-character text.
                        case TFieldType::Integer: cell = QString::number(v.toLongLong()); break;
                        case TFieldType::Float: cell = QString::number(v.toDouble(), 'g', 15); break;
                        case TFieldType::Boolean: cell = v.toBool() ? QStringLiteral("T") : QStringLiteral("F"); break;
                        case TFieldType::Date: cell = v.toDate().toString(Qt::ISODate); break;
                        case TFieldType::DateTime: cell = StoreDateTimeText(v); break;
                        default: cell = v.toString(); break;
                    }
                }
                if (schema.fixed) {
                    // A fixed line packs the fields in order: each cell is cut to its width and
                    // padded with spaces.
                    line += cell.left(schema.widths[i]).leftJustified(schema.widths[i], u' ');
                    continue;
                }
                if (i) line += sep;
                const bool text = d.type == TFieldType::String || d.type == TFieldType::Memo || d.type == TFieldType::Unknown;
                // Only text fields are quoted, with inner quotes doubled: He said "hi" becomes "He
                // said ""hi""". A null text is written as "" and a null number as nothing.
                if (text && !quote.isEmpty()) line += quote + QString(cell).replace(quote, quote + quote) + quote;
                else line += cell;
            }
            // Every line ends in CRLF, the last one included.
            body += line + QStringLiteral("\r\n");
        }
        // Code page 1250 as the tables of the program are kept, unless a
        // character needs more or the bytes would read back as other text:
        // then UTF-8 with its mark, so nothing is lost.
        const TextFile::Encoded encoded = TextFile::encodeReadable(body);
        // Any encoding other than code page 1250 counts as UTF-8 for the CHARSET line.
        const bool utf8 = encoded.encoding != TextFile::Encoding::Cp1250;
        const QByteArray& bytes = encoded.bytes;
        QString error;
        if (!created && loaded_) {
            // The table keeps its schema as it stands; its CHARSET follows
            // the bytes when they change between code page 1250 and UTF-8,
            // so that a reader going by the schema reads what was written.
            if (TextCharsetIsUtf8(schema.charset) == utf8) {
                // When the charset still matches, only the table's bytes are written and the
                // schema stays untouched.
                if (!TextFile::writeBytes(Path(), bytes, &error)) return Fail(error);
                return true;
            }
            return WritePair(bytes, TextSchemaWithCharset(schema.lines, utf8), schema.path);
        }
        QStringList sch;
        // The schema's title is the table's base name in upper case, for example "[ORDERS]". It
        // names the same separator and delimiter defaults that the new TextSchema was written
        // with.
        sch << u'[' + fi.completeBaseName().toUpper() + u']' << QStringLiteral("FILETYPE=VARYING")
            << (utf8 ? QStringLiteral("CHARSET=UTF8") : QStringLiteral("CHARSET=ANSIINTL"))
            << QStringLiteral("DELIMITER=\"") << QStringLiteral("SEPARATOR=,");
        for (int i = 0; i < schema.defs.size(); ++i) {
            QString type;
            switch (schema.defs[i].type) {
                case TFieldType::Integer: type = QStringLiteral("LONGINT"); break;
                case TFieldType::Float: type = QStringLiteral("FLOAT"); break;
                case TFieldType::Boolean: type = QStringLiteral("BOOL"); break;
                case TFieldType::Date: type = QStringLiteral("DATE"); break;
                case TFieldType::DateTime: type = QStringLiteral("TIMESTAMP"); break;
                default: type = QStringLiteral("CHAR"); break;
            }
            // Widths and decimals have at least two digits with a leading zero. Example:
            // "Field1=Name,CHAR,20,00,00", where width 5 would be "05" and width 120 stays "120".
            // The last 00 is the offset.
            sch << QStringLiteral("Field%1=%2,%3,%4,%5,00")
                       .arg(i + 1)
                       .arg(schema.defs[i].name, type)
                       .arg(schema.widths[i], 2, 10, QChar(u'0'))
                       .arg(schema.decimals[i], 2, 10, QChar(u'0'));
        }
        // A schema there under another spelling of its name is the one replaced.
        const QString existing = PathUnit::findExisting(TextSchemaPath(Path()));
        return WritePair(bytes, sch, existing.isEmpty() ? TextSchemaPath(Path()) : existing);
    }

    // Puts the table's bytes and its schema in place as one pair. Both are
    // written whole under other names beside them first, with a copy of the
    // old schema, then renamed, the schema first: when the table cannot
    // follow, the copy goes back in the schema's place, so a failure leaves
    // the old pair. A table or schema that is a link is written where the
    // link leads, as every text file is.
    bool WritePair(const QByteArray& bytes, const QStringList& sch, const QString& schPath) {
        // A path that leads nowhere has no canonical form, so the path as given is used instead.
        const auto target = [](const QString& path) {
            const QString real = QFileInfo(path).canonicalFilePath();
            return real.isEmpty() ? path : real;
        };
        const QString txt = target(Path()), schema = target(schPath);
        // Files listed here are deleted again if the pair cannot be finished.
        QStringList made;  // the program's own files written on the way
        const auto fail = [&](const QString& error) {
            for (const QString& f : made) RemoveOwnFile(f);
            return Fail(error);
        };
        // Each new file keeps the permissions of the one it replaces.
        const auto write = [&](const QString& beside, const char* marker, const QByteArray& data, QString& name) {
            QString error;
            // Each temporary file is made in the same directory as the file it replaces, so the
            // later rename stays on one file system. Its name starts with the given marker.
            name = PathUnit::unusedName(QFileInfo(beside).path(), QString::fromLatin1(marker), &error);
            if (name.isEmpty() || !TextFile::writeBytes(name, data, &error)) return fail(error);
            made << name;
            if (QFileInfo::exists(beside)) QFile::setPermissions(name, QFile::permissions(beside));
            return true;
        };
        QString newTxt, newSch, oldSch, error;
        if (!write(txt, ".lv-txt-", bytes, newTxt)) return false;
        // The schema's own bytes are chosen by its characters, like the table's.
        const TextFile::Encoded schBytes = TextFile::encodeReadable(TextFile::joinLines(sch));
        if (!write(schema, ".lv-sch-", schBytes.bytes, newSch)) return false;
        // The old schema is copied byte for byte so it can be put back if the table cannot be
        // replaced.
        if (QFileInfo::exists(schema)) {
            QFile old(schema);
            if (!old.open(QIODevice::ReadOnly)) return fail(old.errorString());
            const QByteArray oldBytes = old.readAll();
            if (old.error() != QFileDevice::NoError) return fail(old.errorString());
            if (!write(schema, ".lv-old-", oldBytes, oldSch)) return false;
        }
        if (!PathUnit::replaceFile(newSch, schema, &error)) return fail(error);
        // The new schema is now in place, so it is no longer a leftover to delete.
        made.removeOne(newSch);
        if (!PathUnit::replaceFile(newTxt, txt, &error)) {
            // The old schema back, or the new one out of the way when there was none.
            if (oldSch.isEmpty()) {
                // Without an old schema, the new one is renamed back to its temporary name and
                // listed for removal, so no schema remains beside the old table.
                if (PathUnit::replaceFile(schema, newSch)) made << newSch;
            } else if (PathUnit::replaceFile(oldSch, schema)) {
                made.removeOne(oldSch);
            }
            return fail(error);
        }
        // After success the copy of the old schema is no longer needed.
        if (!oldSch.isEmpty()) RemoveOwnFile(oldSch);
        return true;
    }

private:
    // The schema of the last load, used by Save when the table is not made anew.
    TextSchema schema_;
    // Set by Load. While false, Save always writes a new schema.
    bool loaded_ = false;
};

// ---------------------------------------------------------------- SQLite

QString SqliteQuote(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

class SqliteStore : public TBatchDestination {
public:
    // The table takes its name from the file: "/d/sales.sqlite" holds the table "sales".
    explicit SqliteStore(const QString& path) : path_(path), table_(QFileInfo(path).completeBaseName()) {}
    ~SqliteStore() override {
        // Leaving with a move still open undoes it, and that also removes a database file made for
        // the move.
        if (inTransaction_) Rollback();
        CloseDb();
    }

    bool Exists() override {
        // A missing file is reported without opening it, so no file is made just to check.
        if (!QFileInfo(path_).isFile()) return false;
        if (!OpenDb(false)) return false;
        // A table with no columns counts as missing. The database stays open for the calls that
        // follow.
        return !Columns().isEmpty();
    }

    QList<TFieldDef> FieldDefs() override {
        QList<TFieldDef> defs;
        if (!db_ && !OpenDb(false)) return defs;
        for (const auto& c : Columns()) defs << c.def;
        return defs;
    }

    QStringList DeclaredIndexFields() override {
        QStringList keys;
        if (!db_ && !OpenDb(false)) return keys;
        QList<Column> cols = Columns();
        // table_info gives each key column its position in the primary key, starting at 1, and 0
        // for other columns. Sorting by it keeps the declared key order.
        std::sort(cols.begin(), cols.end(), [](const Column& a, const Column& b) { return a.pk < b.pk; });
        for (const auto& c : cols)
            if (c.pk > 0) keys << c.def.name;
        // The key columns come back as one entry joined with ';': a key on (b, a) gives "b;a".
        // Without a primary key the list is empty.
        return keys.isEmpty() ? keys : QStringList{keys.join(u';')};
    }

    bool DefineIndex(const QString& field) override {
        if (!db_ && !OpenDb(false)) return false;
        // The index is named IX_<table>_<field>. IF NOT EXISTS makes a repeated call harmless.
        const QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                .arg(SqliteQuote(QStringLiteral("IX_") + table_ + u'_' + field), SqliteQuote(table_),
                                     SqliteQuote(field));
        if (!Exec(sql)) return false;
        SetIndexFieldNames(field);
        return true;
    }

    bool Begin(bool create, const QList<TFieldDef>& sourceFields) override {
        ClearError();
        // Noted before opening, since opening with the create flag makes the file. Rollback
        // removes only a file made this way.
        createdFile_ = !QFileInfo(path_).exists();
        if (!db_ && !OpenDb(true)) return false;
        // IMMEDIATE takes the write lock at once, so another writer makes Begin wait up to the
        // busy timeout or fail here, before any row is moved.
        if (!Exec(QStringLiteral("BEGIN IMMEDIATE"))) return false;
        inTransaction_ = true;
        if (create) {
            QStringList cols;
            QStringList used;
            for (const TFieldDef& s : sourceFields) {
                // SQLite column names ignore case, so for a repeated name only the first field,
                // with its type, becomes a column.
                if (used.contains(s.name, Qt::CaseInsensitive)) continue;
                used << s.name;
                QString type;
                switch (s.type) {
                    // A sized string is declared as VARCHAR(n) so that Columns reads it back as a
                    // String of that size.
                    case TFieldType::String: type = s.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(s.size) : QStringLiteral("TEXT"); break;
                    case TFieldType::Integer: type = QStringLiteral("INTEGER"); break;
                    case TFieldType::Float: type = QStringLiteral("REAL"); break;
                    case TFieldType::Boolean: type = QStringLiteral("BOOLEAN"); break;
                    case TFieldType::Date: type = QStringLiteral("DATE"); break;
                    case TFieldType::DateTime: type = QStringLiteral("DATETIME"); break;
                    case TFieldType::Blob: type = QStringLiteral("BLOB"); break;
                    default: type = QStringLiteral("TEXT"); break;
                }
                cols << SqliteQuote(s.name) + u' ' + type;
            }
            // Dropped and made again inside the open transaction, so a rollback brings the old
            // table back.
            if (!Exec(QStringLiteral("DROP TABLE IF EXISTS ") + SqliteQuote(table_)) ||
                !Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(SqliteQuote(table_), cols.join(QStringLiteral(", "))))) {
                Rollback();
                return false;
            }
        }
        // The columns are read back from the database, not taken from sourceFields, so an existing
        // table is used as it stands.
        columns_ = Columns();
        if (columns_.isEmpty()) {
            Rollback();
            return Fail(QStringLiteral("The table %1 has no columns").arg(table_));
        }
        // Locate, UpdateRow and DeleteRow address rows through this name. Each cached statement
        // belongs to the earlier database handle and is let go.
        rowid_ = Sqlite::RowIdName(db_, table_);
        inserts_.clear();
        insert_ = nullptr;
        return true;
    }

    bool Locate(const QVector<int>& fields, const QVariantList& values) override {
        ClearError();
        current_ = -1;
        // Without a reachable row id no row can be addressed later.
        if (rowid_.isEmpty())
            return Fail(Sqlite::RowIdHidden(table_));
        QStringList where;
        for (int f : fields) {
            if (f < 0 || f >= columns_.size()) return Fail(QStringLiteral("No such key field"));
            where << SqliteQuote(columns_[f].def.name) + QStringLiteral(" IS ?");
        }
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1").arg(rowid_, SqliteQuote(table_), where.join(QStringLiteral(" AND ")));
        TSqliteStatement* st = Prepared(sql);
        if (!st) return false;
        for (int i = 0; i < fields.size(); ++i) {
            QString problem;
            // Keys are fitted to the column type so they compare as stored. A key that cannot be
            // fitted is bound as given.
            const QVariant v = BatchFitValue(columns_[fields[i]].def, values.value(i), &problem);
            st->bindValue(i, Sqlite::BindForm(problem.isEmpty() ? v : values.value(i)));
        }
        if (!st->exec()) return Fail(st->errorText());
        // Only the first matching row is used. current_ stays -1 when nothing matches, and the
        // call then returns false without an error.
        if (st->next()) current_ = st->key(0);
        st->finish();
        return current_ >= 0;
    }

    bool AppendRow(const QVector<QVariant>& values, const QVector<bool>& given) override {
        ClearError();
        // A move gives the same fields in every row: its INSERT is made and
        // prepared once.
        if (!insert_ || given != insertGiven_) {
            QStringList names, marks;
            for (int i = 0; i < columns_.size(); ++i)
                if (given.value(i)) names << SqliteQuote(columns_[i].def.name), marks << QStringLiteral("?");
            // A row with no given field gets the columns' defaults.
            const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SqliteQuote(table_))
                                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                      .arg(SqliteQuote(table_), names.join(u','), marks.join(u','));
            insert_ = Prepared(sql);
            if (!insert_) return false;
            insertGiven_ = given;
        }
        return Run(*insert_, values, given, -1);
    }

    bool UpdateRow(const QVector<QVariant>& values, const QVector<bool>& given) override {
        ClearError();
        // UpdateRow acts on the row found by the last successful Locate.
        if (current_ < 0) return Fail(QStringLiteral("No row to update"));
        QStringList sets;
        for (int i = 0; i < columns_.size(); ++i)
            if (given.value(i)) sets << SqliteQuote(columns_[i].def.name) + QStringLiteral("=?");
        // Nothing given means nothing to change, and that counts as success.
        if (sets.isEmpty()) return true;
        // The row id is the last parameter, after the given values.
        return Run(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(SqliteQuote(table_), sets.join(u','), rowid_), values,
                   given, current_);
    }

    bool DeleteRow() override {
        ClearError();
        if (current_ < 0) return Fail(QStringLiteral("No row to delete"));
        return Run(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(SqliteQuote(table_), rowid_), {}, {}, current_);
    }

    bool Commit() override {
        ClearError();
        if (!inTransaction_) return Fail(QStringLiteral("The move was not begun"));
        // The cached statements are dropped before COMMIT.
        inserts_.clear();
        insert_ = nullptr;
        const bool ok = Exec(QStringLiteral("COMMIT"));
        if (!ok) {
            // A failed COMMIT undoes the move, including a database file made for it.
            Rollback();
            return false;
        }
        inTransaction_ = false;
        // The database is closed after the move, and later calls open it again.
        CloseDb();
        return true;
    }

    void Rollback() override {
        inserts_.clear();
        insert_ = nullptr;
        // ROLLBACK is sent only for an open transaction. Its result is not checked, since closing
        // follows anyway.
        if (inTransaction_ && db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction_ = false;
        CloseDb();
        // A database file made for this move goes with it.
        if (createdFile_) QFile::remove(path_);
        createdFile_ = false;
    }

private:
    struct Column {
        TFieldDef def;
        // Position in the primary key, starting at 1; 0 for other columns.
        int pk = 0;
    };

    // create is true only for Begin, so reading calls never make a file.
    bool OpenDb(bool create) {
        CloseDb();
        const int flags = create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
        if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &db_, flags, nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 can return a handle even when it fails, so its message is used and
            // the handle is closed.
            Fail(db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("%1 cannot be opened").arg(path_));
            CloseDb();
            return false;
        }
        // A locked database is retried for up to 5000 ms before a call fails.
        sqlite3_busy_timeout(db_, 5000);
        // A whole table is written in one transaction: pages the default
        // cache cannot hold would be written out and read back on the way.
        sqlite3_exec(db_, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
        return true;
    }
    void CloseDb() {
        // Statements are let go before the handle, since they belong to it.
        inserts_.clear();
        insert_ = nullptr;
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    bool Exec(const QString& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        // sqlite3_exec's own message is preferred, and the handle's last error is used when there
        // is none.
        Fail(QString::fromUtf8(message ? message : sqlite3_errmsg(db_)));
        sqlite3_free(message);
        return false;
    }
    QList<Column> Columns() {
        QList<Column> cols;
        TSqliteStatement st;
        // A missing table yields no rows and so an empty list, which callers read as no table.
        if (!st.Prepare(db_, QStringLiteral("PRAGMA table_info(%1)").arg(SqliteQuote(table_)))) return cols;
        if (!st.exec()) return cols;
        while (st.next()) {
            Column c;
            c.def.name = st.value(1).toString();
            const QString type = st.value(2).toString().toUpper();
            c.pk = static_cast<int>(st.key(5));
            // The tests run in order and the first match wins. Example: "BIGINT" is Integer,
            // DATETIME is tested before DATE because both start with DATE, "VARCHAR(40)" is a
            // String of size 40, and an empty declared type falls through to Memo.
            if (type.contains(QLatin1String("INT"))) c.def.type = TFieldType::Integer;
            else if (type.startsWith(QLatin1String("BOOL"))) c.def.type = TFieldType::Boolean;
            else if (type.startsWith(QLatin1String("DATETIME")) || type.startsWith(QLatin1String("TIMESTAMP"))) c.def.type = TFieldType::DateTime;
            else if (type.startsWith(QLatin1String("DATE"))) c.def.type = TFieldType::Date;
            else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")) ||
                     type.contains(QLatin1String("NUMERIC")) || type.contains(QLatin1String("DECIMAL")))
                c.def.type = TFieldType::Float;
            else if (type.contains(QLatin1String("BLOB"))) c.def.type = TFieldType::Blob;
            else if (type.contains(QLatin1String("CHAR"))) {
                c.def.type = TFieldType::String;
                const int open = static_cast<int>(type.indexOf(u'('));
                if (open > 0) c.def.size = type.mid(open + 1).section(u')', 0, 0).toInt();
            } else c.def.type = TFieldType::Memo;
            cols << c;
        }
        return cols;
    }
    // Every statement, not only inserts, is cached under its SQL text, so a repeated Locate or
    // UpdateRow with the same fields is prepared only once. A statement that fails to prepare is
    // not cached.
    TSqliteStatement* Prepared(const QString& sql) {
        auto it = inserts_.find(sql);
        if (it != inserts_.end()) return it->get();
        auto st = std::make_shared<TSqliteStatement>();
        if (!st->Prepare(db_, sql)) {
            Fail(st->errorText());
            return nullptr;
        }
        inserts_.insert(sql, st);
        return st.get();
    }
    bool Run(const QString& sql, const QVector<QVariant>& values, const QVector<bool>& given, qint64 rowid) {
        TSqliteStatement* st = Prepared(sql);
        return st && Run(*st, values, given, rowid);
    }
    // Each given field is fitted to its column. The first value that cannot be fitted fails the
    // row before anything runs. Strings are bound as text, and other values are bound in the form
    // Sqlite::BindForm gives.
    bool Run(TSqliteStatement& statement, const QVector<QVariant>& values, const QVector<bool>& given, qint64 rowid) {
        TSqliteStatement* st = &statement;
        int n = 0;
        for (int i = 0; i < columns_.size(); ++i) {
            if (!given.value(i)) continue;
            QString problem;
            const QVariant v = BatchFitValue(columns_[i].def, values.value(i), &problem);
            if (!problem.isEmpty()) return Fail(problem);
            const QVariant bound = Sqlite::BindForm(v);
            if (bound.typeId() == QMetaType::QString)
                st->bindText(n++, *static_cast<const QString*>(bound.constData()));
            else
                st->bindValue(n++, bound);
        }
        // A row id of -1 adds no parameter, which is the INSERT case.
        if (rowid >= 0) st->bindValue(n, QVariant(rowid));
        const bool ok = st->exec();
        // The statement is finished after each run so the cached copy can run again.
        st->finish();
        return ok || Fail(st->errorText());
    }

    QString path_;
    QString table_;
    sqlite3* db_ = nullptr;
    bool inTransaction_ = false;
    bool createdFile_ = false;
    // The row id found by the last Locate, or -1.
    qint64 current_ = -1;
    QList<Column> columns_;
    QString rowid_;  // the name of the row id that no column hides
    QHash<QString, std::shared_ptr<TSqliteStatement>> inserts_;
    TSqliteStatement* insert_ = nullptr;  // the INSERT of the move, one of inserts_
    // The given mask that insert_ was built for. A different mask prepares another INSERT.
    QVector<bool> insertGiven_;
};

}  // namespace

Kind KindOf(const QString& fileName) {
    // Only the extension counts, with case ignored: "Orders.DBF" is a dBase table, a name without
    // an extension is None, and .db means Paradox while .db3 means SQLite.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("dbf")) return Kind::DBase;
    if (ext == QLatin1String("db")) return Kind::Paradox;
    if (ext == QLatin1String("txt")) return Kind::Text;
    if (ext == QLatin1String("sqlite") || ext == QLatin1String("sqlite3") || ext == QLatin1String("db3")) return Kind::Sqlite;
    return Kind::None;
}

// Each call makes a new store, and nothing is opened until the store is used. error may be null.
std::unique_ptr<TBatchDestination> Open(const QString& nativePath, QString* error) {
    switch (KindOf(nativePath)) {
        case Kind::DBase: return std::make_unique<DbfStore>(nativePath);
        case Kind::Paradox: return std::make_unique<ParadoxStore>(nativePath);
        case Kind::Text: return std::make_unique<TextStore>(nativePath);
        case Kind::Sqlite: return std::make_unique<SqliteStore>(nativePath);
        case Kind::None: break;
    }
    // An unknown kind gives no store and, when asked for, a message.
    if (error) *error = QStringLiteral("The kind of table cannot be told from the name %1").arg(nativePath);
    return nullptr;
}

}  // namespace BatchStores
