// dBase tables as other dBase programs read them: the .dbf through
// shapelib, its memos in a dBase III+ .dbt of our own (dBase IV memos are
// read and continued in their own form). Text is in code page 1250 (the
// language driver 200 in the header, no .cpg beside it).
//
// A file is checked before it is opened (header, field descriptors, sizes,
// memo file and, as records are read, memo pointers): a damaged file is
// named with its fault and never written. Every record is composed here and
// written whole; a changed memo goes to new blocks that reach the disk
// before the record points at them, and an appended record before the
// count that includes it, so a write cut short leaves the old record or the
// new one, never a mix.
#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

namespace Dbf {

struct FieldDef {
    QString name;   // upper case, A-Z 0-9 "_", at most 10 characters
    char type = 0;  // 'C' character, 'N' numeric, 'D' date, 'M' memo, 'L' logical, 'F' float
    int length = 0;
    int decimals = 0;
};

// Why a field definition is refused where a dBase program would refuse it;
// empty when it is sound.
QString CheckField(const FieldDef& field);
// Why a set of fields cannot make one table (each field, duplicates, the
// record length); empty when they can.
QString CheckFields(const QList<FieldDef>& fields);

// The memo file that belongs to a table file (".dbt" beside it).
QString MemoFileOf(const QString& dbfPath);

// An exclusive or shared lock of a table file, held while it lives; other
// processes and other opens in this one wait for it (up to a few seconds).
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Acquire(const QString& path, bool exclusive, QString* error);
    void Release();

private:
    int fd_ = -1;
};

class Table {
public:
    Table();
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // What is wrong with the file (and its memo file), empty when its
    // header and sizes are sound. Nothing is written.
    static QString CheckFile(const QString& path);
    // Creates a new, empty table (and its memo file when a field is a memo)
    // at a path where no file is; fsynced.
    static bool Create(const QString& path, const QList<FieldDef>& fields, QString* error);

    // Opens after the check; forWrite opens for update.
    bool Open(const QString& path, bool forWrite);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    QString Error() const { return error_; }
    QString Path() const { return path_; }
    const QList<FieldDef>& Fields() const { return fields_; }
    int FieldIndex(const QString& name) const;
    int RecordCount() const;
    unsigned char Version() const { return version_; }
    // Byte 28: a production index (.mdx) is declared.
    bool HasIndexFlag() const { return indexFlag_; }

    // A record's values: QString for character and memo fields, qint64 or
    // double for numeric ones, QDate, bool; null for blank fields.
    bool Read(int record, QVector<QVariant>& values, bool* deleted = nullptr);
    // Writes a whole record (record == RecordCount() appends it). Memo
    // values that differ from the stored ones go to new blocks first.
    // Refused without writing: text outside code page 1250 or longer than
    // its field, numbers too wide, a damaged memo pointer.
    bool Write(int record, const QVector<QVariant>& values, bool deleted = false);
    bool SetDeleted(int record, bool deleted);
    // Bulk writing, for a new table that no one reads yet: records and
    // memos are not synced one by one (memo blocks are gathered and written
    // in large pieces); Flush() writes and syncs them all at the end.
    void SetBulk(bool on);
    bool Flush();
    // Clears the production-index flag (the index file is no longer kept).
    bool ClearIndexFlag();

private:
    bool Fail(const QString& message);
    bool ReadMemo(quint32 block, QString& text);
    bool WriteMemo(const QByteArray& bytes, quint32& block);
    bool Compose(int record, const QVector<QVariant>& values, bool deleted, QByteArray& raw);

    void* handle_ = nullptr;  // DBFHandle
    QString path_;
    QString error_;
    QList<FieldDef> fields_;
    QVector<int> offsets_;
    unsigned char version_ = 0;
    bool indexFlag_ = false;
    bool forWrite_ = false;
    bool bulk_ = false;
    bool bulkDateSet_ = false;
    // Bulk memo blocks not yet written: their bytes from the file offset
    // memoPendingAt_, and the next free block after them (0: unknown).
    bool FlushMemos();
    QByteArray memoPending_;
    qint64 memoPendingAt_ = 0;
    quint32 memoNext_ = 0;
    int memoFd_ = -1;
    // A reader's records come in blocks straight from the file.
    const char* CachedRecord(int record);
    int readFd_ = -1;
    int headerLength_ = 0;
    int recordLength_ = 0;
    QByteArray block_;
    int blockFirst_ = -1;
    int blockCount_ = 0;
    quint32 memoBlockSize_ = 512;
    qint64 memoSize_ = -1;  // known size of the memo file, -1 to ask
    bool memoIV_ = false;  // dBase IV memo blocks (length header)
};

}  // namespace Dbf
