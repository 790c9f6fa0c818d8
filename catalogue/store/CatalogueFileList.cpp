// File lists of the catalogue: the distinct names of a memo field of the
// documents (their file names), each with the documents that list it.
#include <algorithm>
#include <vector>

#include "AsciiCase.h"
#include "Catalogue.h"
#include "CatalogueFields.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "SqliteStatement.h"

namespace {

// The extension of a file name without its dot, empty when it has none.
QStringView ExtensionView(QStringView file) {
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype dir = qMax(qMax(file.lastIndexOf(u'\\'), file.lastIndexOf(u'/')), file.lastIndexOf(u':'));
    return dot > dir ? file.sliced(dot + 1) : QStringView();
}

// A file of a file list and a document that lists it.
struct TFileUse {
    int file;
    qint32 id01, id02, id03;
};

// The distinct names of a file list, each found by its text without a
// string built for every line: open addressing over indexes into the names.
class TNameTable {
public:
    TNameTable() : slots_(1024, -1) {}
    // The index of name, which is added when it is new.
    int IndexOf(QStringView name) {
        const size_t hash = qHash(name, 0);
        const size_t mask = slots_.size() - 1;
        size_t slot = hash & mask;
        for (int at; (at = slots_[slot]) >= 0; slot = (slot + 1) & mask)
            if (hashes_[static_cast<size_t>(at)] == hash && QStringView(names_[static_cast<size_t>(at)]) == name)
                return at;
        const int at = static_cast<int>(names_.size());
        names_.push_back(name.toString());
        hashes_.push_back(hash);
        if (names_.size() * 2 > slots_.size())
            Rehash(slots_.size() * 2);
        else
            slots_[slot] = at;
        return at;
    }
    std::vector<QString>& Names() { return names_; }

private:
    void Rehash(size_t size) {
        slots_.assign(size, -1);
        const size_t mask = size - 1;
        for (size_t i = 0; i < names_.size(); ++i) {
            size_t slot = hashes_[i] & mask;
            while (slots_[slot] >= 0) slot = (slot + 1) & mask;
            slots_[slot] = static_cast<int>(i);
        }
    }

    std::vector<int> slots_;  // -1 where empty
    std::vector<QString> names_;
    std::vector<size_t> hashes_;
};

}  // namespace

TItemList TCatalogue::FileList(const QString& fieldName, const QString& where, const QString& extensions, bool withSets,
                               bool* ok) {
    TItemList result;
    if (ok) *ok = false;
    const QString& filter = extensions;
    QString sql = QStringLiteral("SELECT ") + TDatabase::QuoteName(fieldName);
    if (withSets) sql += QStringLiteral(", %1, %2, %3").arg(Fld::Id_01, Fld::Id_02, Fld::Id_03);
    sql += QStringLiteral(" FROM ") + Tbl::t03_files;
    if (!where.isEmpty()) sql += QStringLiteral("\nWHERE ") + where;
    if (!Database->Connected() && !Database->Open()) return result;
    TSqliteStatement query;
    if (!query.Prepare(Database->Handle(), sql) || !query.exec()) {
        Prompt::MessageBox(query.errorText(), Prompt::DlgType::Error, Prompt::Buttons::OK);
        return result;
    }
    TNameTable names;
    // Every (file, document) pair in the order read; grouped per file once
    // the names are sorted.
    std::vector<TFileUse> uses;
    while (query.next()) {
        QString memo = query.value(0).toString();
        if (memo.isEmpty()) continue;
        // Lowered once as a whole: the lines are views into it, and only a
        // name not seen before is copied out.
        AsciiLowerInPlace(memo);
        const QStringView text(memo);
        const qsizetype size = text.size();
        qsizetype from = 0;
        while (from < size) {
            qsizetype to = from;
            while (to < size && text[to] != u'\n' && text[to] != u'\r') ++to;
            const QStringView name = text.sliced(from, to - from);
            from = to + 1;
            if (name.isEmpty()) continue;
            if (!filter.isEmpty()) {
                const QStringView ext = ExtensionView(name);
                if (ext.isEmpty() || !filter.contains(ext)) continue;
            }
            const int file = names.IndexOf(name);
            if (withSets)
                uses.push_back({file, static_cast<qint32>(query.key(1)), static_cast<qint32>(query.key(2)),
                                static_cast<qint32>(query.key(3))});
        }
    }
    if (query.failed()) {
        Prompt::MessageBox(query.errorText(), Prompt::DlgType::Error, Prompt::Buttons::OK);
        return result;
    }
    query.finish();
    std::vector<QString>& list = names.Names();
    const int count = static_cast<int>(list.size());
    // Sorted without regard to case: each name is folded once, not on every
    // comparison; a name in ASCII is folded already (lowered above).
    std::vector<std::pair<QString, int>> order;
    order.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QString& n = list[static_cast<size_t>(i)];
        const bool ascii = std::all_of(n.cbegin(), n.cend(), [](QChar c) { return c.unicode() < 0x80; });
        order.emplace_back(ascii ? n : n.toCaseFolded(), i);
    }
    std::sort(order.begin(), order.end(), [&list](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : list[static_cast<size_t>(a.second)] < list[static_cast<size_t>(b.second)];
    });
    result.Items.reserve(count);
    for (const auto& entry : order) result.Items << std::move(list[static_cast<size_t>(entry.second)]);
    if (withSets) {
        // Each file's documents sized exactly, then filled in the order read.
        std::vector<int> rank(static_cast<size_t>(count)), fill(static_cast<size_t>(count), 0);
        for (int r = 0; r < count; ++r) rank[static_cast<size_t>(order[static_cast<size_t>(r)].second)] = r;
        std::vector<int> perFile(static_cast<size_t>(count), 0);
        for (const TFileUse& u : uses) ++perFile[static_cast<size_t>(u.file)];
        result.Sets.resize(count);
        for (int i = 0; i < count; ++i) {
            TFileSetList& set = result.Sets[rank[static_cast<size_t>(i)]];
            const int n = perFile[static_cast<size_t>(i)];
            set.Ids.resize(n);
        }
        for (const TFileUse& u : uses) {
            TFileSetList& set = result.Sets[rank[static_cast<size_t>(u.file)]];
            set.Ids[fill[static_cast<size_t>(u.file)]++] = {u.id01, u.id02, u.id03};
        }
    }
    if (ok) *ok = true;
    return result;
}
