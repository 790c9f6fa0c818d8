// Selection files ("sel.dat" in the work directory and the selections the
// user saves): plain 8-bit text, one document key per line in selection
// order, no header and no count.
#pragma once
#include <QString>
#include <QStringList>

namespace SelectionFile {

// The key a line stands for: 18 digits, with or without the blank that
// ends a key (an editor may have stripped it; it is put back), and
// nothing else but blanks. False for any other line.
bool KeyOfLine(const QString& line, QString& key);

// The keys of the file in their order. Lines that are not keys are left
// out and counted in *skipped (empty lines are passed over uncounted).
// False with the file system's message in *error when the file cannot be
// read.
bool Load(const QString& fileName, QStringList& keys, QString* error = nullptr, int* skipped = nullptr);
// Writes the keys with CR LF, and only them; the old file stays whole on
// failure.
bool Save(const QString& fileName, const QStringList& keys, QString* error = nullptr);
// As Save, but keys that another program added to the file since Remember
// (or Load) are kept after ours: the last writer wins, but nothing the
// other added is lost. For the selection the program keeps between runs.
bool SaveKeepingOthers(const QString& fileName, const QStringList& keys, QString* error = nullptr);
// Notes which keys the file holds now (none when it is missing), as the
// start-up finds it.
void Remember(const QString& fileName);

}  // namespace SelectionFile
