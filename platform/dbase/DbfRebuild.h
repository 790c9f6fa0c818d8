// Changing the structure of a dBase table: a new table is written whole
// under unused names beside the old one, synced and read back, and only
// then put in its place by renames (the memo file first). The old files
// are kept until both renames succeeded and are put back when one fails,
// so a failure at any step leaves the old table as it was.
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "DbfFile.h"

namespace Dbf {

// A field of the new table and the field of the old one it takes its
// values from (-1: a new, empty field).
struct Column {
    FieldDef field;
    int source = -1;
};

// Values of an old field that the new field cannot hold.
struct Loss {
    QString field;
    int count = 0;
};

struct RebuildOptions {
    QString orderBy;           // a field of the new table to sort the records by
    bool dropDeleted = false;  // leave out records marked deleted (packing)
    // Asked once with every field that would lose values; false cancels.
    std::function<bool(const QList<Loss>&)> acceptLoss;
};

// Creates a table at path; an existing table there is replaced only by the
// whole new one.
bool CreateTable(const QString& path, const QList<FieldDef>& fields, QString* error);
// Rebuilds the table at path with new columns; copied gets the number of
// records written. A cancelled loss question fails with an empty error.
bool RebuildTable(const QString& path, const QList<Column>& columns, const RebuildOptions& options, int* copied,
                  QString* error);
// Writes a new table with these records (and their deleted marks) and puts
// it in the place of the table at path, or where none is yet; a failure
// at any step leaves the old table as it was. The caller holds the old
// table's lock when there is one.
bool ReplaceTable(const QString& path, const QList<FieldDef>& fields, const QVector<QVector<QVariant>>& records,
                  const QVector<bool>& deleted, QString* error);
// The fields of the table at path as columns that keep every value.
QList<Column> SameColumns(const QList<FieldDef>& fields);

// For tests: called before each step of a rebuild by its name ("create",
// "copy", "verify", "backup memo", "backup table", "switch memo", "switch
// table"); returning false fails that step.
void SetRebuildFault(std::function<bool(const QString& step)> fault);

}  // namespace Dbf
