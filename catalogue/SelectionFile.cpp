/*
 * Reads and writes selection files of document keys, one per line, through the text-file reader
 * and writer.
 */
#include "SelectionFile.h"

#include "TextFile.h"

namespace SelectionFile {

// Accepts exactly 18 digits followed only by spaces, and returns them with one trailing space, the
// form MakeFSKey writes.
bool KeyOfLine(const QString& line, QString& key) {
    if (line.size() < 18) return false;
    for (int i = 0; i < 18; ++i)
        if (line[i] < u'0' || line[i] > u'9') return false;
    for (qsizetype i = 18; i < line.size(); ++i)
        if (line[i] != u' ') return false;
    key = line.left(18) + u' ';
    return true;
}

// Keys are replaced only after the file was read; blank lines are passed over silently and every
// other line that is no key is counted in *skipped.
bool Load(const QString& fileName, QStringList& keys, QString* error, int* skipped) {
    const TextFile::ReadResult file = TextFile::read(fileName);
    if (!file.ok) {
        if (error) *error = file.error;
        return false;
    }
    keys.clear();
    keys.reserve(file.lines.size());
    int bad = 0;
    QString key;
    for (const QString& line : file.lines) {
        if (KeyOfLine(line, key))
            keys << key;
        else if (!line.trimmed().isEmpty())
            ++bad;
    }
    if (skipped) *skipped = bad;
    return true;
}

bool Save(const QString& fileName, const QStringList& keys, QString* error) {
    return TextFile::writeLines(fileName, keys, error);
}

}  // namespace SelectionFile
