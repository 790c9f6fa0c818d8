// One row as the engine gave it: each column's type and value in a single
// buffer, numbers as numbers and text as UTF-8. A table holds the rows a
// grid pages through this way and makes a QVariant or a QString of a value
// only when it is asked for.
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstring>
#include <sqlite3.h>

class TRawRow {
public:
    // A column while the row is made: its type and number, or where its
    // bytes are (valid until the engine steps on).
    struct Part {
        int type = SQLITE_NULL;
        qint64 number = 0;  // the integer, or the double's bits
        const char* bytes = nullptr;
        qsizetype size = 0;
    };

    TRawRow() = default;
    TRawRow(const Part* parts, int count, qsizetype textBytes) {
        const qsizetype head = kHead + qsizetype(count) * kCell;
        data_ = QByteArray(head + textBytes, Qt::Uninitialized);
        char* d = data_.data();
        const qint32 n = count;
        std::memcpy(d, &n, sizeof n);
        qsizetype at = head;
        for (int i = 0; i < count; ++i) {
            const Part& p = parts[i];
            Cell c{p.number, 0, static_cast<qint32>(p.type)};
            if (p.type == SQLITE_TEXT || p.type == SQLITE_BLOB) {
                c.number = at;
                c.size = static_cast<qint32>(p.size);
                // A blob of no bytes comes as no pointer: it stays so.
                if (p.type == SQLITE_BLOB && !p.bytes) c.number = -1;
                if (p.size > 0) std::memcpy(d + at, p.bytes, static_cast<size_t>(p.size));
                at += p.size;
            }
            std::memcpy(d + kHead + qsizetype(i) * kCell, &c, sizeof c);
        }
    }

    bool isEmpty() const { return data_.isEmpty(); }
    int size() const {
        if (data_.isEmpty()) return 0;
        qint32 n = 0;
        std::memcpy(&n, data_.constData(), sizeof n);
        return n;
    }
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int type(int i) const { return i >= 0 && i < size() ? cell(i).type : SQLITE_NULL; }
    qint64 integer(int i) const { return cell(i).number; }
    double real(int i) const {
        const qint64 bits = cell(i).number;
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // The UTF-8 of a text or the bytes of a blob.
    QByteArrayView bytes(int i) const {
        const Cell c = cell(i);
        if (c.number < 0) return QByteArrayView();
        return QByteArrayView(data_.constData() + c.number, c.size);
    }
    // A value as the statement would give it (TSqliteStatement::value).
    QVariant value(int i) const {
        switch (type(i)) {
            case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(integer(i)));
            case SQLITE_FLOAT: return QVariant(real(i));
            case SQLITE_TEXT: return QVariant(QString::fromUtf8(bytes(i)));
            case SQLITE_BLOB: {
                const QByteArrayView b = bytes(i);
                return QVariant(b.isNull() ? QByteArray() : b.toByteArray());
            }
            default: return QVariant();
        }
    }
    QVector<QVariant> values() const {
        const int n = size();
        QVector<QVariant> v(n);
        for (int i = 0; i < n; ++i) v[i] = value(i);
        return v;
    }

private:
    struct Cell {
        qint64 number;  // integer, double bits, or where the bytes start (-1: none)
        qint32 size;
        qint32 type;
    };
    static constexpr qsizetype kHead = 8;
    static constexpr qsizetype kCell = sizeof(Cell);
    Cell cell(int i) const {
        Cell c;
        std::memcpy(&c, data_.constData() + kHead + qsizetype(i) * kCell, sizeof c);
        return c;
    }

    QByteArray data_;
};

// Rows held by id. The row found last is kept at hand, for a grid asks for
// every column of a row one after another; any change lets it go.
class TRawRows {
public:
    const TRawRow* find(qint64 key) const {
        if (last_ && lastKey_ == key) return last_;
        const auto it = rows_.constFind(key);
        if (it == rows_.constEnd()) return nullptr;
        lastKey_ = key;
        last_ = &*it;
        return last_;
    }
    bool contains(qint64 key) const { return find(key) != nullptr; }
    int size() const { return static_cast<int>(rows_.size()); }
    void reserve(int rows) { rows_.reserve(rows); }
    void insert(qint64 key, TRawRow row) {
        last_ = nullptr;
        rows_.insert(key, std::move(row));
    }
    void remove(qint64 key) {
        last_ = nullptr;
        rows_.remove(key);
    }
    void clear() {
        last_ = nullptr;
        rows_.clear();
    }

private:
    QHash<qint64, TRawRow> rows_;
    mutable const TRawRow* last_ = nullptr;
    mutable qint64 lastKey_ = 0;
};
