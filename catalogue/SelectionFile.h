// Selection files ("sel.dat" in the work directory and the selections the
// user saves): plain 8-bit text, one document key per line in selection
// order, no header and no count.
#pragma once
#include <QString>
#include <QStringList>

namespace SelectionFile {

// The lines of the file as they are (a malformed key is kept). False with
// the file system's message in *error when the file cannot be read.
bool Load(const QString& fileName, QStringList& keys, QString* error = nullptr);
// Writes the keys with CR LF; the old file stays whole on failure.
bool Save(const QString& fileName, const QStringList& keys, QString* error = nullptr);

}  // namespace SelectionFile
