// The page table beside shapelib alone: opening and querying 10,000
// records, 1,000 posts, and packing 1,000 deleted records; each with NOTE
// as a character field (argument 0) and as a memo (argument 1).
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "DbfFile.h"
#include "DbfQuery.h"
#include "DbfRebuild.h"

namespace {

// Rows per table and the modulus for the scattered names and the visited record numbers.
constexpr int kRecords = 10000;

// Field order is fixed because the shapelib benchmarks read fields by index, NOTE being index 5;
// the memo variant makes NOTE an 'M' field of width 10 instead of a 60-character 'C' field.
QList<Dbf::FieldDef> Fields(bool memo) {
    return {{"FILE_NAME", 'C', 12, 0}, {"FILE_SIZE", 'N', 12, 0}, {"FILE_DATE", 'D', 8, 0},
            {"IMAGESIZE", 'N', 12, 0}, {"COMPRESS", 'N', 3, 0},   {"NOTE", memo ? 'M' : 'C', memo ? 10 : 60, 0},
            {"PLACE", 'C', 30, 0},     {"YEAR", 'N', 4, 0}};
}

// A table of kRecords pages, every tenth deleted when asked.
QString MakeTable(const QTemporaryDir& dir, bool memo, bool someDeleted) {
    // Both files are removed first because the pack benchmarks call this again in the same
    // directory on each iteration.
    const QString path = dir.path() + QStringLiteral("/images.dbf");
    QFile::remove(path);
    QFile::remove(dir.path() + QStringLiteral("/images.dbt"));
    Dbf::Table::Create(path, Fields(memo), nullptr);
    Dbf::Table t;
    t.Open(path, true);
    t.SetBulk(true);
    for (int i = 0; i < kRecords; ++i) {
        // Name numbers are (i * 7919) % kRecords padded to five digits: i = 1 gives p07919.jpg and
        // i = 2 gives p05838.jpg; 7919 shares no factor with 10000, so all names differ and their
        // order is not record order. YEAR is 1990 + i % 10, so 1,000 records hold 1995; with
        // someDeleted, records 0, 10, 20 and so on are deleted, 1,000 in all.
        t.Write(i, {QStringLiteral("p%1.jpg").arg((i * 7919) % kRecords, 5, 10, QLatin1Char('0')), qint64(200000 + i),
                    QDate(2020, 1, 1).addDays(i % 365), qint64(8699840), qint64(i % 100),
                    QStringLiteral("Poznámka ke straně %1").arg(i), QStringLiteral("Místo %1").arg(i % 37),
                    qint64(1990 + i % 10)},
                someDeleted && i % 10 == 0);
    }
    // Flushed before the path goes to callers that open the file anew.
    t.Flush();
    return path;
}

void BM_OpenQuery_DataSet(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = MakeTable(dir, state.range(0), false);
    for (auto _ : state) {
        TDbfQuery q;
        q.SetTable(path, path);
        q.SetSQL(QStringLiteral("select * from '%1' where YEAR = 1995 order by PLACE").arg(path));
        q.Open();
        qint64 sum = 0;
        // Summing FILE_SIZE over the 1,000 matches makes every selected row actually be read.
        for (q.First(); !q.Eof(); q.Next()) sum += q.FieldByName(QStringLiteral("FILE_SIZE"))->AsLargeInt();
        benchmark::DoNotOptimize(sum);
    }
}

// Every record is read field by field, with deleted ones skipped; rows of 1995 are kept and sorted
// by PLACE in byte order. The memo variant leaves field 5 unread.
void BM_OpenQuery_Shapelib(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = MakeTable(dir, state.range(0), false);
    const bool memo = state.range(0);
    struct Row {
        std::string name, note, place;
        double size, imagesize, compress, year;
        std::string date;
    };
    for (auto _ : state) {
        // Opened inside the loop so the open is timed, as it is with the query.
        DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
        std::vector<Row> rows;
        const int n = DBFGetRecordCount(h);
        for (int r = 0; r < n; ++r) {
            if (DBFIsRecordDeleted(h, r)) continue;
            Row row;
            row.name = DBFReadStringAttribute(h, r, 0);
            row.size = DBFReadDoubleAttribute(h, r, 1);
            row.date = DBFReadStringAttribute(h, r, 2);
            row.imagesize = DBFReadDoubleAttribute(h, r, 3);
            row.compress = DBFReadDoubleAttribute(h, r, 4);
            row.note = memo ? std::string() : DBFReadStringAttribute(h, r, 5);
            row.place = DBFReadStringAttribute(h, r, 6);
            row.year = DBFReadDoubleAttribute(h, r, 7);
            if (row.year == 1995) rows.push_back(std::move(row));
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.place < b.place; });
        DBFClose(h);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_Posts_DataSet(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = MakeTable(dir, state.range(0), false);
    TDbfQuery q;
    q.SetTable(path, path);
    q.SetSQL(QStringLiteral("select * from '%1'").arg(path));
    q.Open();
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k, ++i) {
            // Record numbers are 1 + (i * 13) % kRecords: i = 1 gives 14. Since 13 shares no
            // factor with 10000, the 1,000 posts of the one iteration hit distinct records.
            q.SetRecNo(1 + (i * 13) % kRecords);
            q.Edit();
            q.FieldByName(QStringLiteral("PLACE"))->SetAsString(QStringLiteral("Nové místo %1").arg(i));
            // NOTE is also changed, but only in the memo variant.
            if (state.range(0)) q.FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("Nová poznámka %1").arg(i));
            q.Post();
        }
    }
}

// Only PLACE (field 6) is written, at 0-based index (i * 13) % kRecords. Each write is followed by
// a header update, a flush of the C stream and an fsync.
void BM_Posts_Shapelib(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = MakeTable(dir, state.range(0), false);
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb+");
    FILE* f = reinterpret_cast<FILE*>(h->fp);
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k, ++i) {
            DBFWriteStringAttribute(h, (i * 13) % kRecords, 6, QStringLiteral("Nové místo %1").arg(i).toLatin1().constData());
            DBFUpdateHeader(h);
            fflush(f);
            fsync(fileno(f));
        }
    }
    DBFClose(h);
}

// A table with 1,000 deleted records is rebuilt untimed on each iteration. What is timed is
// reading its fields and rebuilding it ordered by FILE_NAME without the deleted rows.
void BM_Pack_DataSet(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = MakeTable(dir, state.range(0), true);
        state.ResumeTiming();
        Dbf::Table t;
        t.Open(path, false);
        const QList<Dbf::Column> columns = Dbf::SameColumns(t.Fields());
        // Closed before RebuildTable works on the same path.
        t.Close();
        Dbf::RebuildOptions pack;
        pack.orderBy = QStringLiteral("FILE_NAME");
        pack.dropDeleted = true;
        int copied = 0;
        Dbf::RebuildTable(path, columns, pack, &copied, nullptr);
        benchmark::DoNotOptimize(copied);
    }
}

void BM_Pack_Shapelib(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = MakeTable(dir, state.range(0), true);
        const QString copy = dir.path() + QStringLiteral("/copy.dbf");
        // Removed because DBFCloneEmpty creates the copy anew on each iteration.
        QFile::remove(copy);
        state.ResumeTiming();
        DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
        DBFHandle out = DBFCloneEmpty(h, QFile::encodeName(copy).constData());
        int w = 0;
        // Raw tuples of live records go to consecutive slots w without any sorting, so w ends at
        // 9,000.
        for (int r = 0; r < DBFGetRecordCount(h); ++r)
            if (!DBFIsRecordDeleted(h, r)) DBFWriteTuple(out, w++, const_cast<char*>(DBFReadTuple(h, r)));
        DBFClose(out);
        DBFClose(h);
        benchmark::DoNotOptimize(w);
    }
}

}  // namespace

BENCHMARK(BM_OpenQuery_DataSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenQuery_Shapelib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// One iteration of 1,000 posts, since the table keeps changing from one iteration to the next.
BENCHMARK(BM_Posts_DataSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Posts_Shapelib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Pack_DataSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack_Shapelib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
