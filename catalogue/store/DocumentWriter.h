// New documents written straight into the catalogue with statements
// prepared once, for commands that add many documents in one transaction
// (the RIS import): the document row, its author rows and the disk it lies
// on, stored by the rules of the main window's new-document command.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class TDatabase;
class TSqliteStatement;

// The volume label of a drive letter ("" when the drive cannot be read),
// upper case for an upper-case letter, lower case for a lower-case one;
// serial gets the volume's serial number.
QString GetVolumeLabel(QChar drive, quint32* serial = nullptr);

// The disk a path (not empty) lies on as the disk table records it: the
// recorded drive and the volume label.
struct TDiskIdentity {
    QString Drive, Label;
};
TDiskIdentity DiskIdentityOf(const QString& path);

// The items of a typed line ("A; B; C") as the author rows store them:
// split at every delimiter, each trimmed of blanks and control characters;
// an empty line is one empty item.
QStringList SplitTypedItems(const QString& text, QChar delimiter);

// The bibliographic fields of a document as they are stored: numbers as
// their decimal text, empty for not set.
struct TDocumentFields {
    QString Title, Periodical, Volume, Issue, StartPage, EndPage, Year, Publisher, Comment, DOI;
    QStringList Files;
    std::optional<bool> IsEditor;
    QString VlIsPp;  // stored only where the table has the field
};

// The fields of a new document, as they are stored. Empty texts stay ''
// and empty memos NULL; fields not named keep the table's defaults.
struct TNewDocument : TDocumentFields {
    int Id01 = 0;
    std::optional<int> Id02;  // no disk when the catalogue has none
    QString Directory;
    QStringList Authors;
};

class TDocumentWriter {
public:
    explicit TDocumentWriter(TDatabase* db);
    ~TDocumentWriter();
    // False with the engine's message in Error().
    bool Prepare();
    // The document's Id_03, or 0 with the message in Error().
    int Add(const TNewDocument& doc);
    // The disk of that drive and label, registered when new; 0 with the
    // message in Error(). Each disk is looked up once.
    int DiskId(const QString& drive, const QString& label);
    // The disk a path (expanded, not empty) lies on: DiskId of its
    // identity, each drive's volume read once.
    int DiskOfPath(const QString& path);
    // The first disk of the catalogue (none when it has none).
    std::optional<int> FirstDisk();
    bool HasVlIsPp() const { return hasVlIsPp_; }
    QString Error() const { return error_; }

private:
    bool Run(TSqliteStatement& q);
    TDatabase* db_;
    std::unique_ptr<TSqliteStatement> doc_, author_, findDisk_, addDisk_;
    QHash<QString, int> disks_;
    QHash<QString, int> diskOfDrive_;
    bool hasVlIsPp_ = false;
    QString error_;
};
