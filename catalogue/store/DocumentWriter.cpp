/*
 * Reads volume labels, splits typed lists, and writes new documents through statements prepared
 * once on the engine handle. Prepare builds the document, author, disk-lookup and disk-insert
 * statements, and must succeed before Add, DiskId or DiskOfPath, which use them unchecked. Add
 * binds and runs the document insert, then one author insert per author. DiskOfPath caches each
 * drive's disk id; DiskId caches each drive-and-label pair, finding or registering it. Any failing
 * statement stops the call, returns 0 and leaves its message in error_.
 */
#include "DocumentWriter.h"

#include <QDate>

#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "SqlDataSet.h"
#include "SqliteStatement.h"
#include "UAddress.h"
#include "UCommon.h"
#include "VolumeInfo.h"

namespace {

QString Q(const QString& name) { return TDatabase::QuoteName(name); }

// Memo binds an empty text as a typed NULL. Text turns an empty or null text into a non-null empty
// string, so that column stores ''.
QVariant Memo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
QVariant Text(const QString& s) { return s.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(s); }

}  // namespace

QString GetVolumeLabel(QChar drive, quint32* serial) {
    VolumeInfo::Volume volume;
    // The serial is zeroed first, so a drive that cannot be read leaves 0.
    if (serial) *serial = 0;
    if (drive.isNull() || !VolumeInfo::GetVolumeInformation(QString(drive) + QStringLiteral(":\\"), volume))
        return QString();
    if (serial) *serial = volume.serial;
    const QString label = volume.label.left(260);
    // Letters below 'a' include digits and symbols, which also give upper case; for 'c' the label
    // comes back lower case.
    return drive.isUpper() || drive < u'a' ? label.toUpper() : label.toLower();
}

TDiskIdentity DiskIdentityOf(const QString& path) {
    // The first character is upper-cased before the lookup, so the label returned here is upper
    // case; an empty path has no character to read.
    return {DriveOfAddress(path), GetVolumeLabel(path.left(2).toUpper().at(0))};
}

QStringList SplitTypedItems(const QString& text, QChar delimiter) {
    QStringList items;
    QString rest = text;
    // The do-while gives one empty item for empty text. A trailing delimiter adds no empty item:
    // "A; B;" yields "A" and "B", while ";A" yields "" and "A".
    do {
        const int d = static_cast<int>(rest.indexOf(delimiter));
        if (d < 0) {
            items << TrimControls(rest);
            rest.clear();
        } else {
            items << TrimControls(rest.left(d));
            rest.remove(0, d + 1);
        }
    } while (!rest.isEmpty());
    return items;
}

TDocumentWriter::TDocumentWriter(TDatabase* db) : db_(db) {}
TDocumentWriter::~TDocumentWriter() = default;

bool TDocumentWriter::Prepare() {
    // Each Prepare starts with no error and empty caches, so ids from an earlier preparation are
    // not reused.
    error_.clear();
    disks_.clear();
    diskOfDrive_.clear();
    if (!db_ || !db_->Connected()) {
        error_ = QStringLiteral("The catalogue is not open.");
        return false;
    }
    hasVlIsPp_ = CatalogueDB::HasField(db_, Tbl::t03_files, Fld::VlIsPp_03);
    // The order here must match the bind order in Add, one placeholder per field.
    QStringList fields{Fld::Id_01,        Fld::Id_02,         Fld::Directory_03, Fld::Date_03,
                       Fld::Title_03,     Fld::Periodical_03, Fld::Volume_03,    Fld::Issue_03,
                       Fld::StartPage_03, Fld::EndPage_03,    Fld::Year_03,      Fld::Publisher_03,
                       Fld::Comment_03,   Fld::FullName_03,   Fld::IsEditor_03,  Fld::DOI_03};
    // The optional column goes last, matching its last bind in Add.
    if (hasVlIsPp_) fields << Fld::VlIsPp_03;
    QStringList quoted, marks;
    for (const QString& f : fields) {
        quoted << Q(f);
        marks << QStringLiteral("?");
    }
    // Straight on the engine: the rows of a long import are bound and run
    // without the driver's conversions.
    auto prep = [this](std::unique_ptr<TSqliteStatement>& q, const QString& sql) {
        q = std::make_unique<TSqliteStatement>();
        if (q->Prepare(db_->Handle(), sql)) return true;
        error_ = q->errorText();
        return false;
    };
    // The && chain stops at the first statement that fails to prepare, with that statement's
    // message kept.
    return prep(doc_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(Q(Tbl::t03_files), quoted.join(u','), marks.join(u','))) &&
           prep(author_, QStringLiteral("INSERT INTO %1 (%2,%3,%4) VALUES (?,?,?)")
                             .arg(Q(Tbl::t06_author), Q(Fld::Id_03), Q(Fld::Id_06), Q(Fld::Author_06))) &&
           prep(findDisk_, QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %4=? ORDER BY %1 LIMIT 1")
                               .arg(Q(Fld::Id_02), Q(Tbl::t02_disk), Q(Fld::Driver_02), Q(Fld::Label_02))) &&
           prep(addDisk_, QStringLiteral("INSERT INTO %1 (%2,%3) VALUES (?,?)")
                              .arg(Q(Tbl::t02_disk), Q(Fld::Driver_02), Q(Fld::Label_02)));
}

bool TDocumentWriter::Run(TSqliteStatement& q) {
    if (q.exec()) return true;
    error_ = q.errorText();
    return false;
}

int TDocumentWriter::Add(const TNewDocument& d) {
    TSqliteStatement& q = *doc_;
    int i = 0;
    q.bindValue(i++, d.Id01);
    // A document without a disk binds a NULL integer.
    q.bindValue(i++, d.Id02 ? QVariant(*d.Id02) : QVariant(QMetaType(QMetaType::Int)));
    q.bindValue(i++, Text(d.Directory));
    // The stored date is today's, in ISO form (yyyy-MM-dd).
    q.bindValue(i++, QDate::currentDate().toString(Qt::ISODate));
    q.bindValue(i++, Memo(d.Title));
    q.bindValue(i++, Text(d.Periodical));
    q.bindValue(i++, Text(d.Volume));
    q.bindValue(i++, Text(d.Issue));
    q.bindValue(i++, Text(d.StartPage));
    q.bindValue(i++, Text(d.EndPage));
    q.bindValue(i++, Text(d.Year));
    q.bindValue(i++, Text(d.Publisher));
    q.bindValue(i++, Memo(d.Comment));
    // All file names go into one memo, joined by CR LF.
    q.bindValue(i++, Memo(d.Files.join(QStringLiteral("\r\n"))));
    q.bindValue(i++, d.IsEditor ? QVariant(*d.IsEditor ? 1 : 0) : QVariant(QMetaType(QMetaType::Int)));
    q.bindValue(i++, Text(d.DOI));
    if (hasVlIsPp_) q.bindValue(i++, Text(d.VlIsPp));
    if (!Run(q)) return 0;
    // The id is read before finish resets the statement for the next Add.
    const int id03 = static_cast<int>(q.lastInsertId());
    q.finish();
    TSqliteStatement& a = *author_;
    for (int pos = 0; pos < d.Authors.size(); ++pos) {
        a.bindValue(0, id03);
        // Author positions start at 0 and follow the order of d.Authors.
        a.bindValue(1, pos);
        a.bindValue(2, Text(d.Authors[pos]));
        if (!Run(a)) return 0;
        a.finish();
    }
    return id03;
}

int TDocumentWriter::DiskId(const QString& drive, const QString& label) {
    // The newline separates drive and label in one cache key.
    const QString key = drive + u'\n' + label;
    if (auto it = disks_.constFind(key); it != disks_.constEnd()) return *it;
    findDisk_->bindValue(0, Text(drive));
    findDisk_->bindValue(1, Text(label));
    if (!Run(*findDisk_)) return 0;
    // No matching row gives 0, which leads to the insert below; stored disk ids are taken to be
    // nonzero.
    int id = findDisk_->next() ? static_cast<int>(findDisk_->key(0)) : 0;
    findDisk_->finish();
    if (id == 0) {
        addDisk_->bindValue(0, Text(drive));
        addDisk_->bindValue(1, Text(label));
        if (!Run(*addDisk_)) return 0;
        id = static_cast<int>(addDisk_->lastInsertId());
        addDisk_->finish();
    }
    // Ids that were found and ids that were just inserted are both cached.
    disks_.insert(key, id);
    return id;
}

int TDocumentWriter::DiskOfPath(const QString& path) {
    const QString drive = path.left(2).toUpper();
    // value gives 0 for an uncached drive. A failed lookup is not cached, so it is retried on the
    // next call.
    int id = diskOfDrive_.value(drive);
    if (id == 0) {
        const TDiskIdentity disk = DiskIdentityOf(path);
        id = DiskId(disk.Drive, disk.Label);
        if (id != 0) diskOfDrive_.insert(drive, id);
    }
    return id;
}

std::optional<int> TDocumentWriter::FirstDisk() {
    // This runs through the driver connection, not the prepared statements. An empty disk table
    // gives NULL from min(), which returns none.
    QSqlQuery q(db_->Connection());
    if (!q.exec(QStringLiteral("SELECT min(%1) FROM %2").arg(Q(Fld::Id_02), Q(Tbl::t02_disk))) || !q.next() ||
        q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toInt();
}
