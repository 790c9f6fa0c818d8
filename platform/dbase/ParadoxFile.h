// Paradox tables (".db") read through pxlib, for page tables that another
// program made; the system never writes one.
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

}  // namespace Paradox
