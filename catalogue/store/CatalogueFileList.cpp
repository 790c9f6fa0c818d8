// File lists of the catalogue: the distinct names of a memo field of the
// documents (their file names), each with the documents that list it.
//
// The memos are read as the engine stores them (UTF-8) and split and
// lowered in those bytes; a text is made once for each distinct name, and
// the list is put in order on keys held beside the names rather than by
// comparing texts in far places of memory. Work and memory grow with the
// catalogue in a straight line, and what the list keeps is all that is
// made in full.
#include <sqlite3.h>

#include <QHash>
#include <algorithm>
#include <vector>

#include "Catalogue.h"
#include "CatalogueFields.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "SqliteStatement.h"

namespace {

// The engine's own default: as much as a plain read of the table has.
constexpr qint64 kScanCacheKiB = 2000;

// While it lives, the connection reads with the engine's default page
// cache. A full read of the document table would otherwise first fill the
// connection's large cache (it is there for appends to long tables) with
// pages that are read once; and a table larger than that cache drives
// every page out of it anyway.
class TScanCache {
public:
    explicit TScanCache(sqlite3* db) : db_(db) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA cache_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            old_ = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        // Only a cache larger than the scan's is made smaller.
        if (old_ < 0 ? -old_ > kScanCacheKiB : old_ > 0) Set(-kScanCacheKiB);
    }
    ~TScanCache() {
        if (set_) Set(old_);
    }
    TScanCache(const TScanCache&) = delete;
    TScanCache& operator=(const TScanCache&) = delete;

private:
    void Set(qint64 size) {
        const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(size);
        set_ = sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3* db_;
    qint64 old_ = 0;
    bool set_ = false;
};

// The extension of a file name without its dot, empty when it has none.
QByteArrayView ListedExtension(QByteArrayView file) {
    for (qsizetype at = file.size(); at > 0; --at) {
        const char c = file[at - 1];
        if (c == '.') return file.sliced(at);
        if (c == '\\' || c == '/' || c == ':') break;
    }
    return {};
}

bool IsAsciiName(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What the table knows of a distinct name besides its text.
struct TNameInfo {
    quint32 hash;  // its place in the sorted list once the table is done
    quint32 count : 31;  // the documents that list it
    quint32 ascii : 1;   // the text is its bytes (sorted as they are)
};

// The distinct names of a file list in the order first met, found by
// their bytes: open addressing over their indexes.
class TNameTable {
public:
    TNameTable() : slots_(1024, -1) {}
    // The index of name, added when it is new; text is name's text when
    // name is not ASCII.
    int IndexOf(QByteArrayView name, const QString* text) {
        const auto hash = static_cast<quint32>(qHash(name, 0));
        const size_t mask = slots_.size() - 1;
        size_t slot = hash & mask;
        for (int at; (at = slots_[slot]) >= 0; slot = (slot + 1) & mask) {
            if (info_[at].hash != hash) continue;
            const QString& known = texts_[at];
            if (text ? known == *text : (info_[at].ascii && known == QLatin1StringView(name))) return at;
        }
        const int at = static_cast<int>(texts_.size());
        texts_ << (text ? *text : QString::fromLatin1(name));
        info_.append({hash, 0, text ? 0u : 1u});
        if (static_cast<size_t>(texts_.size()) * 2 > slots_.size())
            Rehash(slots_.size() * 2);
        else
            slots_[slot] = at;
        return at;
    }
    // Room for about this many names.
    void Reserve(int names) {
        texts_.reserve(names);
        info_.reserve(names);
        size_t size = slots_.size();
        while (size < static_cast<size_t>(names) * 2) size *= 2;
        if (size != slots_.size()) slots_.assign(size, -1);
    }
    QStringList& Texts() { return texts_; }
    QList<TNameInfo>& Info() { return info_; }

private:
    void Rehash(size_t size) {
        slots_.assign(size, -1);
        const size_t mask = size - 1;
        for (qsizetype i = 0; i < info_.size(); ++i) {
            size_t slot = info_[i].hash & mask;
            while (slots_[slot] >= 0) slot = (slot + 1) & mask;
            slots_[slot] = static_cast<int>(i);
        }
    }

    std::vector<int> slots_;  // -1 where empty
    QStringList texts_;
    QList<TNameInfo> info_;
};

// A file of a file list and a document that lists it.
struct TFileUse {
    int file;
    qint32 id01, id02, id03;
};

// ---- Order of the ASCII names: a three-way radix quicksort on the next
// eight characters of each name, held beside it (the names share long
// beginnings: a whole comparison of two texts would go over them again).

struct TSortKey {
    quint64 key;  // eight characters from the depth sorted at, the first highest
    const char16_t* text;
    int size;
    int index;
};

quint64 KeyAt(const TSortKey& k, int depth) {
    quint64 key = 0;
    const int end = qMin(k.size, depth + 8);
    int i = depth;
    for (; i < end; ++i) key = (key << 8) | static_cast<quint8>(k.text[i]);
    for (; i < depth + 8; ++i) key <<= 8;
    return key;
}

// Keys equal up to depth: the rest of the texts, then the shorter first.
bool KeyTextLess(const TSortKey& a, const TSortKey& b, int depth) {
    const int n = qMin(a.size, b.size);
    for (int i = depth; i < n; ++i)
        if (a.text[i] != b.text[i]) return a.text[i] < b.text[i];
    return a.size < b.size;
}

// Sorts keys that are equal up to depth and hold their characters from there.
void RadixSort(TSortKey* first, TSortKey* last, int depth) {
    while (last - first > 16) {
        // Median of three as the pivot, then < pivot | == pivot | > pivot.
        const quint64 a = first->key, b = first[(last - first) / 2].key, c = last[-1].key;
        const quint64 pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        TSortKey* lt = first;
        TSortKey* gt = last;
        for (TSortKey* k = first; k < gt;) {
            if (k->key < pivot)
                std::swap(*k++, *lt++);
            else if (k->key > pivot)
                std::swap(*k, *--gt);
            else
                ++k;
        }
        RadixSort(first, lt, depth);
        RadixSort(gt, last, depth);
        // The equal ones go on eight characters further, unless every one
        // of them has ended (then only their lengths differ).
        if (std::none_of(lt, gt, [depth](const TSortKey& k) { return k.size > depth + 8; })) {
            std::sort(lt, gt, [](const TSortKey& x, const TSortKey& y) { return x.size < y.size; });
            return;
        }
        depth += 8;
        for (TSortKey* k = lt; k != gt; ++k) k->key = KeyAt(*k, depth);
        first = lt;
        last = gt;
    }
    std::sort(first, last, [depth](const TSortKey& x, const TSortKey& y) { return KeyTextLess(x, y, depth); });
}

// The highest document id: no more documents than that, and as many when
// none was deleted.
int LastDocumentId(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT max(" + Fld::Id_03.toUtf8() + ") FROM " + Tbl::t03_files.toUtf8();
    int last = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        last = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return qBound(0, last, 1 << 24);
}

void ReportScanError(const QString& reason) {
    Prompt::MessageBox(reason, Prompt::DlgType::Error, Prompt::Buttons::OK);
}

}  // namespace

TItemList TCatalogue::FileList(const QString& fieldName, const QString& where, const QString& extensions, bool withSets,
                               bool* ok) {
    TItemList result;
    if (ok) *ok = false;
    QString sql = QStringLiteral("SELECT ") + TDatabase::QuoteName(fieldName);
    if (withSets) sql += QStringLiteral(", %1, %2, %3").arg(Fld::Id_01, Fld::Id_02, Fld::Id_03);
    sql += QStringLiteral(" FROM ") + Tbl::t03_files;
    if (!where.isEmpty()) sql += QStringLiteral("\nWHERE ") + where;
    if (!Database->Connected() && !Database->Open()) return result;
    sqlite3* db = Database->Handle();
    if (!db) {
        Prompt::MessageBox(QStringLiteral("The catalogue is not an SQLite database."), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
        return result;
    }
    const TScanCache cache(db);
    TSqliteStatement query;
    if (!query.Prepare(db, sql)) {
        ReportScanError(query.errorText());
        return result;
    }
    // The filter in the form the names are compared in: a substring of its
    // UTF-8 is a substring of its text.
    const QByteArray filter = extensions.toUtf8();
    TNameTable names;
    // Every (file, document) pair in the order read; grouped per file once
    // the names are sorted.
    QList<TFileUse> uses;
    if (where.isEmpty()) {
        // Most documents list one file: room for one a document saves
        // copying the lists as they grow.
        const int documents = LastDocumentId(db);
        names.Reserve(documents);
        if (withSets) uses.reserve(documents);
    }
    if (!query.exec()) {
        ReportScanError(query.errorText());
        return result;
    }
    QByteArray memo;
    while (query.next()) {
        const QByteArrayView column = query.utf8(0);
        const char* text = column.data();
        const int size = static_cast<int>(column.size());
        if (!text || size == 0) continue;
        // Lowered once as a whole (A to Z only: no byte of a longer UTF-8
        // sequence is one of them); the lines are views into it.
        memo.resize(size);
        char* lower = memo.data();
        for (int i = 0; i < size; ++i) {
            const char c = text[i];
            lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        }
        const qint32 id01 = withSets ? static_cast<qint32>(query.key(1)) : 0;
        const qint32 id02 = withSets ? static_cast<qint32>(query.key(2)) : 0;
        const qint32 id03 = withSets ? static_cast<qint32>(query.key(3)) : 0;
        const char* end = lower + size;
        for (const char* from = lower; from < end;) {
            const char* to = from;
            while (to < end && *to != '\n' && *to != '\r') ++to;
            QByteArrayView name(from, to - from);
            from = to + 1;
            if (name.isEmpty()) continue;
            // A name beyond ASCII is known by its text and by the bytes that
            // text gives back, so that bytes that are no UTF-8 are told apart
            // as their texts are.
            QString nonAscii;
            QByteArray valid;
            if (!IsAsciiName(name)) {
                nonAscii = QString::fromUtf8(name);
                valid = nonAscii.toUtf8();
                name = valid;
            }
            if (!filter.isEmpty()) {
                const QByteArrayView ext = ListedExtension(name);
                if (ext.isEmpty() || !QByteArrayView(filter).contains(ext)) continue;
            }
            const int file = names.IndexOf(name, nonAscii.isNull() ? nullptr : &nonAscii);
            ++names.Info()[file].count;
            if (withSets) uses.append({file, id01, id02, id03});
        }
    }
    if (query.failed()) {
        ReportScanError(query.errorText());
        return result;
    }
    query.finish();

    // Sorted without regard to case: by the folded text (ASCII names are
    // folded already, lowered above), equal folded texts by the text.
    QStringList& texts = names.Texts();
    QList<TNameInfo>& info = names.Info();
    const int count = static_cast<int>(texts.size());
    std::vector<TSortKey> ascii;
    ascii.reserve(static_cast<size_t>(count));
    std::vector<int> others;
    QHash<int, QString> folded;
    for (int i = 0; i < count; ++i) {
        if (info[i].ascii) {
            TSortKey k{0, reinterpret_cast<const char16_t*>(texts[i].constData()), static_cast<int>(texts[i].size()), i};
            k.key = KeyAt(k, 0);
            ascii.push_back(k);
        } else {
            others.push_back(i);
            folded.insert(i, texts[i].toCaseFolded());
        }
    }
    RadixSort(ascii.data(), ascii.data() + ascii.size(), 0);
    std::vector<int> order(static_cast<size_t>(count));
    if (others.empty()) {
        for (size_t r = 0; r < ascii.size(); ++r) order[r] = ascii[r].index;
    } else {
        const auto sortText = [&](int i) -> const QString& { return info[i].ascii ? texts[i] : *folded.constFind(i); };
        const auto less = [&](int a, int b) {
            const int c = QString::compare(sortText(a), sortText(b));
            return c != 0 ? c < 0 : texts[a] < texts[b];
        };
        std::sort(others.begin(), others.end(), less);
        std::vector<int> sortedAscii(ascii.size());
        for (size_t r = 0; r < ascii.size(); ++r) sortedAscii[r] = ascii[r].index;
        std::merge(sortedAscii.begin(), sortedAscii.end(), others.begin(), others.end(), order.begin(), less);
    }
    std::vector<TSortKey>().swap(ascii);

    // The texts are put in their order where they are.
    for (int r = 0; r < count; ++r) info[order[static_cast<size_t>(r)]].hash = static_cast<quint32>(r);
    for (int r = 0; r < count; ++r) {
        if (order[static_cast<size_t>(r)] == r) continue;
        QString held = std::move(texts[r]);
        int at = r;
        for (;;) {
            const int from = order[static_cast<size_t>(at)];
            order[static_cast<size_t>(at)] = at;
            if (from == r) {
                texts[at] = std::move(held);
                break;
            }
            texts[at] = std::move(texts[from]);
            at = from;
        }
    }
    result.Items = std::move(texts);
    if (withSets) {
        // Each file's documents in the order read, room made first for
        // those listed by more documents than a set holds in place.
        result.Sets.resize(count);
        for (int i = 0; i < count; ++i)
            if (info[i].count > 2) result.Sets[info[i].hash].Ids.reserve(info[i].count);
        for (const TFileUse& u : uses) result.Sets[info[u.file].hash].Ids.append({u.id01, u.id02, u.id03});
    }
    if (ok) *ok = true;
    return result;
}
