#include "Similarity.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "CatalogueFields.h"
#include "Cp1250.h"
#include "SqlDatabase.h"

namespace Similarity::detail {

// The words two documents share, as the common bits of their bitsets. The
// popcount instruction is used where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
std::uint32_t SharedBits(const std::uint64_t* a, const std::uint64_t* b, std::size_t n) {
    std::uint32_t count = 0;
    for (std::size_t k = 0; k < n; ++k) count += static_cast<std::uint32_t>(std::popcount(a[k] & b[k]));
    return count;
}

}  // namespace Similarity::detail

namespace {

using Similarity::detail::SharedBits;

// A statement of the connection, prepared on first use and kept with the
// table object (the engine prepares it again itself after a schema change).
class TSimilarityStatement {
public:
    ~TSimilarityStatement() { sqlite3_finalize(stmt_); }
    sqlite3_stmt* Get(sqlite3* db, const QString& sql, sqlite3_vtab* table) {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
            return stmt_;
        }
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(db, utf8.constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
            SetError(table, QString::fromUtf8(sqlite3_errmsg(db)));
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
        return stmt_;
    }
    static void SetError(sqlite3_vtab* table, const QString& message) {
        sqlite3_free(table->zErrMsg);
        table->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
    }
    // The end of a run of steps: SQLITE_DONE is success.
    static int Finish(sqlite3_stmt* s, int rc, sqlite3* db, sqlite3_vtab* table) {
        if (rc == SQLITE_DONE) {
            sqlite3_reset(s);
            return SQLITE_OK;
        }
        SetError(table, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(s);
        return rc == SQLITE_ROW ? SQLITE_ERROR : rc;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

int DeclareTable(sqlite3* db, const QString& columns) {
    return sqlite3_declare_vtab(db, QStringLiteral("CREATE TABLE x(%1)").arg(columns).toUtf8().constData());
}

// ------------------------------------------------------------ similarity_to

// Where the shared words are counted while similarity_to's statement runs:
// the engine hands every id to the tally function inside one step, instead
// of one step per id.
struct TTally {
    sqlite3_int64 maxId = 0;
    std::vector<std::uint32_t> counts;  // by id, up to maxId
    std::vector<sqlite3_int64> seen;    // ids counted, in the order met
    std::unordered_map<sqlite3_int64, std::uint32_t> others;
};
thread_local TTally* t_tally = nullptr;

void TallyStep(sqlite3_context*, int, sqlite3_value** argv) {
    TTally* t = t_tally;
    if (!t) return;  // called outside similarity_to: nothing to count into
    const sqlite3_int64 id = sqlite3_value_int64(argv[0]);
    if (id >= 0 && id <= t->maxId) {
        if (t->counts[static_cast<std::size_t>(id)]++ == 0) t->seen.push_back(id);
    } else {
        ++t->others[id];
    }
}

void TallyFinal(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

struct TSimilarToTable {
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
    TSimilarityStatement shared, maxId;
};

struct TSimilarToCursor {
    sqlite3_vtab_cursor base{};
    sqlite3_int64 doc = 0;
    // (Id_03, count), most shared words first, ties by Id_03.
    std::vector<std::pair<sqlite3_int64, std::uint32_t>> rows;
    std::size_t pos = 0;
};

enum { ToId = 0, ToCnt = 1, ToDoc = 2 };

int ToConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = DeclareTable(db, QStringLiteral("%1 INTEGER, %2 INTEGER, doc HIDDEN").arg(Fld::Id_03, Fld::cnt));
    if (rc != SQLITE_OK) return rc;
    auto* t = new TSimilarToTable;
    t->db = db;
    *out = &t->base;
    return SQLITE_OK;
}

int ToDisconnect(sqlite3_vtab* vt) {
    delete reinterpret_cast<TSimilarToTable*>(vt);
    return SQLITE_OK;
}

int ToBestIndex(sqlite3_vtab* vt, sqlite3_index_info* info) {
    int docConstraint = -1;
    bool named = false;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn != ToDoc) continue;
        named = true;
        if (c.usable && c.op == SQLITE_INDEX_CONSTRAINT_EQ) docConstraint = i;
    }
    if (docConstraint < 0) {
        if (named) return SQLITE_CONSTRAINT;  // another plan supplies the id
        TSimilarityStatement::SetError(vt, QStringLiteral("similarity_to needs the document's id: similarity_to(id)"));
        return SQLITE_ERROR;
    }
    info->aConstraintUsage[docConstraint].argvIndex = 1;
    info->aConstraintUsage[docConstraint].omit = 1;
    info->estimatedCost = 1000;
    info->estimatedRows = 1000;
    // The rows come most shared first, ties by id: that order need not be
    // sorted again.
    const auto* o = info->aOrderBy;
    if (info->nOrderBy >= 1 && o[0].iColumn == ToCnt && o[0].desc &&
        (info->nOrderBy == 1 || (info->nOrderBy == 2 && o[1].iColumn == ToId && !o[1].desc)))
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int ToOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new TSimilarToCursor)->base;
    return SQLITE_OK;
}

int ToClose(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<TSimilarToCursor*>(c);
    return SQLITE_OK;
}

int ToFilter(sqlite3_vtab_cursor* c, int, const char*, int argc, sqlite3_value** argv) {
    auto* cur = reinterpret_cast<TSimilarToCursor*>(c);
    auto* t = reinterpret_cast<TSimilarToTable*>(c->pVtab);
    cur->rows.clear();
    cur->pos = 0;
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) return SQLITE_OK;
    cur->doc = sqlite3_value_int64(argv[0]);

    // Ids are small (the catalogue numbers them below a million): one
    // counter per id up to the largest, the rare others in a map.
    sqlite3_stmt* m = t->maxId.Get(t->db, QStringLiteral("SELECT max(%2) FROM %1").arg(Tbl::t07_wrds, Fld::Id_03), c->pVtab);
    if (!m) return SQLITE_ERROR;
    int rc = sqlite3_step(m);
    sqlite3_int64 maxId = rc == SQLITE_ROW ? sqlite3_column_int64(m, 0) : 0;
    if (rc == SQLITE_ROW) rc = sqlite3_step(m);
    if ((rc = TSimilarityStatement::Finish(m, rc, t->db, c->pVtab)) != SQLITE_OK) return rc;
    maxId = std::clamp<sqlite3_int64>(maxId, 0, 1 << 24);

    // Every word of the document, and for each the other documents that
    // have it: one pass through the word index, counted by the tally.
    sqlite3_stmt* s = t->shared.Get(
        t->db,
        QStringLiteral("SELECT lv_similarity_tally(b.%2) FROM %1 AS a CROSS JOIN %1 AS b ON b.%3 = a.%3 "
                       "WHERE a.%2 = ?1 AND b.%2 <> ?1")
            .arg(Tbl::t07_wrds, Fld::Id_03, Fld::Wrd_07),
        c->pVtab);
    if (!s) return SQLITE_ERROR;
    sqlite3_bind_int64(s, 1, cur->doc);
    TTally tally;
    tally.maxId = maxId;
    tally.counts.assign(static_cast<std::size_t>(maxId) + 1, 0);
    TTally* outer = t_tally;
    t_tally = &tally;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    t_tally = outer;
    if ((rc = TSimilarityStatement::Finish(s, rc, t->db, c->pVtab)) != SQLITE_OK) return rc;
    const auto& counts = tally.counts;
    const auto& seen = tally.seen;
    const auto& others = tally.others;

    cur->rows.reserve(seen.size() + others.size());
    for (sqlite3_int64 id : seen) cur->rows.emplace_back(id, counts[static_cast<std::size_t>(id)]);
    for (const auto& [id, n] : others) cur->rows.emplace_back(id, n);
    std::sort(cur->rows.begin(), cur->rows.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return SQLITE_OK;
}

int ToNext(sqlite3_vtab_cursor* c) {
    ++reinterpret_cast<TSimilarToCursor*>(c)->pos;
    return SQLITE_OK;
}

int ToEof(sqlite3_vtab_cursor* c) {
    auto* cur = reinterpret_cast<TSimilarToCursor*>(c);
    return cur->pos >= cur->rows.size();
}

int ToColumn(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int col) {
    auto* cur = reinterpret_cast<TSimilarToCursor*>(c);
    const auto& row = cur->rows[cur->pos];
    sqlite3_result_int64(ctx, col == ToId ? row.first : col == ToCnt ? sqlite3_int64(row.second) : cur->doc);
    return SQLITE_OK;
}

int ToRowid(sqlite3_vtab_cursor* c, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<TSimilarToCursor*>(c)->pos);
    return SQLITE_OK;
}

// -------------------------------------------------------- similarity_matrix

struct TMatrixTable {
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
    TSimilarityStatement docs, words;
};

// Above this the documents' bitsets would take too much memory; their
// sorted word lists are intersected instead.
constexpr std::size_t kMaxBitsetBytes = std::size_t(256) << 20;

struct TMatrixCursor {
    sqlite3_vtab_cursor base{};
    std::vector<sqlite3_int64> ids;  // the selected documents, ascending
    // One bitset per document over the words that two or more of them
    // have, or (when those would not fit) the sorted word numbers.
    std::size_t blocks = 0;
    std::vector<std::uint64_t> bits;
    std::vector<std::vector<std::uint32_t>> lists;
    std::size_t i = 0, j = 0;  // the current pair
    std::uint32_t cnt = 0;
    sqlite3_int64 rowid = 0;

    std::uint32_t Shared(std::size_t a, std::size_t b) const {
        if (blocks) return SharedBits(&bits[a * blocks], &bits[b * blocks], blocks);
        const auto &x = lists[a], &y = lists[b];
        std::uint32_t n = 0;
        for (std::size_t p = 0, q = 0; p < x.size() && q < y.size();) {
            if (x[p] < y[q]) ++p;
            else if (y[q] < x[p]) ++q;
            else ++n, ++p, ++q;
        }
        return n;
    }
    // Moves from pair (i, j) on to the next pair that shares a word.
    void Advance() {
        const std::size_t n = ids.size();
        for (;;) {
            if (++j >= n) {
                ++i;
                j = i + 1;
                if (j >= n) {
                    i = n;
                    return;
                }
            }
            if ((cnt = Shared(i, j)) > 0) return;
        }
    }
};

enum { MxA = 0, MxB = 1, MxCnt = 2 };

int MxConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = DeclareTable(db, QStringLiteral("%1 INTEGER, %2 INTEGER, %3 INTEGER").arg(Fld::Id_03a, Fld::Id_03b, Fld::cnt));
    if (rc != SQLITE_OK) return rc;
    auto* t = new TMatrixTable;
    t->db = db;
    *out = &t->base;
    return SQLITE_OK;
}

int MxDisconnect(sqlite3_vtab* vt) {
    delete reinterpret_cast<TMatrixTable*>(vt);
    return SQLITE_OK;
}

int MxBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 100000;
    info->estimatedRows = 10000;
    const auto* o = info->aOrderBy;
    if ((info->nOrderBy == 1 && o[0].iColumn == MxA && !o[0].desc) ||
        (info->nOrderBy == 2 && o[0].iColumn == MxA && !o[0].desc && o[1].iColumn == MxB && !o[1].desc))
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int MxOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new TMatrixCursor)->base;
    return SQLITE_OK;
}

int MxClose(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<TMatrixCursor*>(c);
    return SQLITE_OK;
}

int MxFilter(sqlite3_vtab_cursor* c, int, const char*, int, sqlite3_value**) {
    auto* cur = reinterpret_cast<TMatrixCursor*>(c);
    auto* t = reinterpret_cast<TMatrixTable*>(c->pVtab);
    cur->ids.clear();
    cur->bits.clear();
    cur->lists.clear();
    cur->blocks = 0;
    cur->rowid = 0;

    sqlite3_stmt* d = t->docs.Get(
        t->db, QStringLiteral("SELECT DISTINCT %2 FROM %1 WHERE %2 IS NOT NULL ORDER BY %2").arg(Tbl::sel, Fld::Id_03),
        c->pVtab);
    if (!d) return SQLITE_ERROR;
    int rc;
    while ((rc = sqlite3_step(d)) == SQLITE_ROW) cur->ids.push_back(sqlite3_column_int64(d, 0));
    if ((rc = TSimilarityStatement::Finish(d, rc, t->db, c->pVtab)) != SQLITE_OK) return rc;

    // One pass over the word lists of the selected documents: each word gets
    // a number, each document its word numbers.
    sqlite3_stmt* w = t->words.Get(t->db, QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?1").arg(Tbl::t07_wrds, Fld::Wrd_07, Fld::Id_03),
                                   c->pVtab);
    if (!w) return SQLITE_ERROR;
    std::unordered_map<std::string, std::uint32_t> numbers;
    std::vector<std::uint32_t> documents;  // per word: in how many documents
    cur->lists.resize(cur->ids.size());
    for (std::size_t k = 0; k < cur->ids.size(); ++k) {
        sqlite3_bind_int64(w, 1, cur->ids[k]);
        auto& list = cur->lists[k];
        while ((rc = sqlite3_step(w)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(w, 0));
            std::string word(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(w, 0)));
            const auto [it, added] = numbers.try_emplace(std::move(word), static_cast<std::uint32_t>(documents.size()));
            if (added) documents.push_back(0);
            ++documents[it->second];
            list.push_back(it->second);
        }
        if ((rc = TSimilarityStatement::Finish(w, rc, t->db, c->pVtab)) != SQLITE_OK) return rc;
    }

    // Only words of two documents or more can be shared: the others are
    // left out, and the rest numbered densely.
    std::vector<std::uint32_t> dense(documents.size(), UINT32_MAX);
    std::uint32_t kept = 0;
    for (std::size_t k = 0; k < documents.size(); ++k)
        if (documents[k] >= 2) dense[k] = kept++;
    for (auto& list : cur->lists) {
        std::vector<std::uint32_t> shared;
        shared.reserve(list.size());
        for (std::uint32_t n : list)
            if (dense[n] != UINT32_MAX) shared.push_back(dense[n]);
        std::sort(shared.begin(), shared.end());
        shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
        list.swap(shared);
    }
    const std::size_t blocks = (kept + 63) / 64;
    if (blocks > 0 && cur->ids.size() * blocks * sizeof(std::uint64_t) <= kMaxBitsetBytes) {
        cur->blocks = blocks;
        cur->bits.assign(cur->ids.size() * blocks, 0);
        for (std::size_t k = 0; k < cur->lists.size(); ++k)
            for (std::uint32_t n : cur->lists[k]) cur->bits[k * blocks + n / 64] |= std::uint64_t(1) << (n % 64);
        cur->lists.clear();
    }
    cur->i = 0;
    cur->j = 0;
    cur->Advance();
    return SQLITE_OK;
}

int MxNext(sqlite3_vtab_cursor* c) {
    auto* cur = reinterpret_cast<TMatrixCursor*>(c);
    cur->Advance();
    ++cur->rowid;
    return SQLITE_OK;
}

int MxEof(sqlite3_vtab_cursor* c) {
    auto* cur = reinterpret_cast<TMatrixCursor*>(c);
    return cur->i >= cur->ids.size();
}

int MxColumn(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int col) {
    auto* cur = reinterpret_cast<TMatrixCursor*>(c);
    sqlite3_result_int64(ctx, col == MxA ? cur->ids[cur->i] : col == MxB ? cur->ids[cur->j] : sqlite3_int64(cur->cnt));
    return SQLITE_OK;
}

int MxRowid(sqlite3_vtab_cursor* c, sqlite3_int64* rowid) {
    *rowid = reinterpret_cast<TMatrixCursor*>(c)->rowid;
    return SQLITE_OK;
}

// Eponymous-only tables (no xCreate): they exist on every connection
// without a CREATE VIRTUAL TABLE and are read-only.
sqlite3_module MakeModule(decltype(sqlite3_module::xConnect) connect, decltype(sqlite3_module::xBestIndex) best,
                          decltype(sqlite3_module::xDisconnect) disconnect, decltype(sqlite3_module::xOpen) open,
                          decltype(sqlite3_module::xClose) close, decltype(sqlite3_module::xFilter) filter,
                          decltype(sqlite3_module::xNext) next, decltype(sqlite3_module::xEof) eof,
                          decltype(sqlite3_module::xColumn) column, decltype(sqlite3_module::xRowid) rowid) {
    sqlite3_module m{};
    m.xConnect = connect;
    m.xBestIndex = best;
    m.xDisconnect = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

const sqlite3_module kSimilarTo =
    MakeModule(ToConnect, ToBestIndex, ToDisconnect, ToOpen, ToClose, ToFilter, ToNext, ToEof, ToColumn, ToRowid);
const sqlite3_module kMatrix =
    MakeModule(MxConnect, MxBestIndex, MxDisconnect, MxOpen, MxClose, MxFilter, MxNext, MxEof, MxColumn, MxRowid);

bool Setup(sqlite3* db, QString* error) { return Similarity::RegisterFunctions(db, error); }

}  // namespace

namespace Similarity {

bool RegisterFunctions(sqlite3* db, QString* error) {
    if (!db) {
        if (error) *error = QStringLiteral("The database is not open");
        return false;
    }
    if (sqlite3_create_function_v2(db, "lv_similarity_tally", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                                   TallyStep, TallyFinal, nullptr) != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    for (const auto& [name, module] : {std::pair{"similarity_to", &kSimilarTo}, std::pair{"similarity_matrix", &kMatrix}}) {
        if (sqlite3_create_module_v2(db, name, module, nullptr, nullptr) != SQLITE_OK) {
            if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}

void InstallOnConnections() { TDatabase::AddConnectionSetup(Setup); }

}  // namespace Similarity

bool HasWordCharacter(const QString& s) {
    // Code page 1250 codes that are not word characters: blank, digits,
    // punctuation and symbols, the quotes, dashes and the signs of
    // arithmetic and of degrees.
    static const bool* nonWord = [] {
        static bool table[256] = {};
        for (int c = 32; c <= 64; ++c) table[c] = true;
        for (int c = 91; c <= 96; ++c) table[c] = true;
        for (int c = 123; c <= 126; ++c) table[c] = true;
        for (int c : {129, 137, 145, 150, 176, 177, 179, 183, 184, 196, 215, 241, 242, 243, 246, 247, 248, 249, 250, 251})
            table[c] = true;
        return table;
    }();
    for (QChar ch : s) {
        const auto code = static_cast<unsigned char>(Cp1250::encodeChar(ch));
        // A character the code page lacks (code 0) counts as a word character.
        if (code < 32 || !nonWord[code]) return true;
    }
    return false;
}

double WordWeight(qint64 c, qint64 n) {
    if (n <= 0 || c <= 0) return 0.0;
    const double p = static_cast<double>(c) / static_cast<double>(n);
    return std::round(-p * std::log(p) * 1e6) / 1e6;
}
