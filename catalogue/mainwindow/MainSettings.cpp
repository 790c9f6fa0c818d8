#include "MainSettings.h"

#include <QHash>
#include <QSet>

#include "PathUnit.h"
#include "ProcessState.h"
#include "TextFile.h"

QString ExportFileName;
static const ProcessState::Resetter resetExportFileName([] { ExportFileName.clear(); });

namespace MainSettings {

QString HelpFileOf(const QString& programFolder) {
    QString folder = programFolder;
    if (folder.endsWith(u'\\')) folder.chop(1);
    return folder.left(folder.lastIndexOf(u'\\') + 1) + QStringLiteral("help\\Lumivardex.chm");
}

namespace {

bool isHeader(const QString& line, const QString& name) {
    return line.trimmed().compare(u'[' + name + u']', Qt::CaseInsensitive) == 0;
}

// The name of a name=value line, lower-cased; empty for other lines.
QString nameOf(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq > 0 ? line.left(eq).trimmed().toLower() : QString();
}

// The names of the main section as this program read each file.
QHash<QString, QSet<QString>>& namesRead() {
    static QHash<QString, QSet<QString>> files;
    return files;
}

QString settingsFileKey(const QString& fileName) { return PathUnit::toNative(fileName); }

// The main section's lines of a file's lines; the XML section's go to xmlLine.
void split(const QStringList& fileLines, QStringList& mainLines, const std::function<void(const QString&)>& xmlLine) {
    bool inXml = false;
    for (const QString& line : fileLines) {
        if (line.isEmpty()) continue;
        if (isHeader(line, QStringLiteral("XML"))) {
            inXml = true;
            continue;
        }
        if (isHeader(line, QStringLiteral("Lumivardex"))) {
            inXml = false;
            continue;
        }
        if (inXml) {
            if (xmlLine) xmlLine(line);
        } else {
            mainLines << line;
        }
    }
}

// The main section's lines of the file as it is now.
QStringList mainLinesNow(const QString& fileName) {
    QStringList lines;
    if (PathUnit::fileExists(fileName)) split(TextFile::read(fileName).lines, lines, nullptr);
    return lines;
}

}  // namespace

bool Read(const QString& fileName, QStringList& mainLines, const std::function<void(const QString&)>& xmlLine,
          QString* error) {
    QSet<QString>& names = namesRead()[settingsFileKey(fileName)];
    names.clear();
    if (!PathUnit::fileExists(fileName)) return true;
    const TextFile::ReadResult file = TextFile::read(fileName);
    if (!file.ok) {
        if (error) *error = file.error;
        return false;
    }
    QStringList lines;
    split(file.lines, lines, xmlLine);
    for (const QString& line : lines) names.insert(nameOf(line));
    mainLines << lines;
    return true;
}

bool Write(const QString& fileName, const QStringList& mainLines, const QStringList& xmlSection, QString* error) {
    // Another instance may have written the file since it was read: the
    // settings it added are kept, ours win where both have one.
    QStringList lines = mainLines;
    const auto read = namesRead().constFind(settingsFileKey(fileName));
    if (read != namesRead().constEnd()) {
        QSet<QString> ours;
        for (const QString& l : mainLines) ours.insert(nameOf(l));
        for (const QString& l : mainLinesNow(fileName)) {
            const QString name = nameOf(l);
            if (!name.isEmpty() && !read->contains(name) && !ours.contains(name)) {
                lines << l;
                ours.insert(name);
            }
        }
    }
    if (!TextFile::writeLinesLossless(fileName, lines + xmlSection, error)) return false;
    QSet<QString>& names = namesRead()[settingsFileKey(fileName)];
    names.clear();
    for (const QString& l : lines) names.insert(nameOf(l));
    return true;
}

}  // namespace MainSettings
