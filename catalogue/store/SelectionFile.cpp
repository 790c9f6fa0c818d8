/*
 * Reads and writes selection files, and remembers for each file, by native path, the set of keys
 * it held when this process last read or wrote it. Load, Remember and Save refresh that memory.
 * SaveKeepingOthers compares the file's current keys with it, appends the keys another program
 * added, and Save then records the merged list. The memory is one static hash shared by every
 * caller in the process.
 */
#include "SelectionFile.h"

#include <QHash>
#include <QSet>

#include "PathUnit.h"
#include "TextFile.h"

namespace SelectionFile {

namespace {

// The keys each file held when this program read it, as sets: a
// selection of many documents is merged in time linear in its size.
QHash<QString, QSet<QString>>& remembered() {
    static QHash<QString, QSet<QString>> files;
    return files;
}

QSet<QString> setOf(const QStringList& keys) { return QSet<QString>(keys.cbegin(), keys.cend()); }

// The native form makes different separator spellings of one path share an entry.
QString fileKey(const QString& fileName) { return PathUnit::toNative(fileName); }

// The keys of the lines, malformed lines left out.
QStringList keysOf(const QStringList& lines, int* skipped = nullptr) {
    QStringList keys;
    keys.reserve(lines.size());
    int bad = 0;
    QString key;
    for (const QString& line : lines) {
        if (KeyOfLine(line, key))
            keys << key;
        else if (!line.trimmed().isEmpty())
            ++bad;
    }
    if (skipped) *skipped = bad;
    return keys;
}

}  // namespace

bool KeyOfLine(const QString& line, QString& key) {
    // A line must start with 18 digits and continue with blanks only. "000001000002000003" and the
    // same digits with trailing blanks both give those digits plus one blank, 19 characters. A
    // line with a non-blank status character is rejected.
    if (line.size() < 18) return false;
    for (int i = 0; i < 18; ++i)
        if (line[i] < u'0' || line[i] > u'9') return false;
    for (qsizetype i = 18; i < line.size(); ++i)
        if (line[i] != u' ') return false;
    key = line.left(18) + u' ';
    return true;
}

bool Load(const QString& fileName, QStringList& keys, QString* error, int* skipped) {
    const TextFile::ReadResult file = TextFile::read(fileName);
    if (!file.ok) {
        if (error) *error = file.error;
        return false;
    }
    keys = keysOf(file.lines, skipped);
    // A later load replaces the remembered set for this file.
    remembered().insert(fileKey(fileName), setOf(keys));
    return true;
}

void Remember(const QString& fileName) {
    remembered().insert(fileKey(fileName), setOf(keysOf(TextFile::read(fileName).lines)));
}

bool Save(const QString& fileName, const QStringList& keys, QString* error) {
    if (!TextFile::writeLines(fileName, keys, error)) return false;
    remembered().insert(fileKey(fileName), setOf(keys));
    return true;
}

bool SaveKeepingOthers(const QString& fileName, const QStringList& keys, QString* error) {
    QStringList lines = keys;
    QSet<QString> written = setOf(keys);
    // A file never read or written here is simply overwritten with keys.
    const auto known = remembered().constFind(fileKey(fileName));
    if (known != remembered().constEnd()) {
        for (const QString& key : keysOf(TextFile::read(fileName).lines))
            if (!known->contains(key) && !written.contains(key)) {
                lines << key;
                written.insert(key);
            }
    }
    // Save remembers the merged list, so C above counts as known at the next save.
    return Save(fileName, lines, error);
}

}  // namespace SelectionFile
