#include "SelectionFile.h"

#include "TextFile.h"

namespace SelectionFile {

bool Load(const QString& fileName, QStringList& keys, QString* error) {
    const TextFile::ReadResult file = TextFile::read(fileName);
    if (!file.ok) {
        if (error) *error = file.error;
        return false;
    }
    keys = file.lines;
    return true;
}

bool Save(const QString& fileName, const QStringList& keys, QString* error) {
    return TextFile::writeLines(fileName, keys, error);
}

}  // namespace SelectionFile
