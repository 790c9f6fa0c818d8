// Paradox tables (".db") through pxlib: read for page tables that another
// program made, written whole by table copies.
#pragma once
#include <QList>
#include <QVariant>
#include <QVector>

#include "DbfFile.h"

namespace Paradox {

// Reads the fields (in their nearest dBase form) and every record; memo
// texts from the ".mb" beside the table when it is there. False with the
// reason when the file cannot be read.
bool ReadTable(const QString& path, QList<Dbf::FieldDef>& fields, QVector<QVector<QVariant>>& records,
               QString* error);

// Writes a new table with the fields in dBase form ('C' alpha, 'I' long
// integer, 'N' number, 'D', 'L'; a memo becomes an alpha field of its
// length, at most 255) and puts it in the place of the table at path (its
// old ".mb" goes with it); the old table stays when any step fails.
bool ReplaceTable(const QString& path, const QList<Dbf::FieldDef>& fields, const QVector<QVector<QVariant>>& records,
                  QString* error);

}  // namespace Paradox
