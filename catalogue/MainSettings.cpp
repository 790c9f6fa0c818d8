/*
 * Keeps the main settings file and the export file name. Read splits the settings file into main
 * lines and the lines of its XML section, and Write puts them back one after the other.
 */
#include "MainSettings.h"

#include "PathUnit.h"
#include "ProcessState.h"
#include "TextFile.h"

QString ExportFileName;
// Cleared on process reset so a new run starts without an export name.
static const ProcessState::Resetter resetExportFileName([] { ExportFileName.clear(); });

namespace MainSettings {

// Puts the help file in the parent of the program folder: "C:\Prog\bin\" gives
// "C:\Prog\help\Lumivardex.chm"; a folder with no "\" gives just "help\Lumivardex.chm".
QString HelpFileOf(const QString& programFolder) {
    QString folder = programFolder;
    if (folder.endsWith(u'\\')) folder.chop(1);
    return folder.left(folder.lastIndexOf(u'\\') + 1) + QStringLiteral("help\\Lumivardex.chm");
}

namespace {

// Matches "[name]" without regard to case or to blanks around the line.
bool isHeader(const QString& line, const QString& name) {
    return line.trimmed().compare(u'[' + name + u']', Qt::CaseInsensitive) == 0;
}

}  // namespace

// A missing file is no error and leaves mainLines as they were; lines go to mainLines until an
// [XML] header, to xmlLine after it until a [Lumivardex] header, and blank and header lines are
// dropped.
bool Read(const QString& fileName, QStringList& mainLines, const std::function<void(const QString&)>& xmlLine,
          QString* error) {
    if (!PathUnit::fileExists(fileName)) return true;
    const TextFile::ReadResult file = TextFile::read(fileName);
    if (!file.ok) {
        if (error) *error = file.error;
        return false;
    }
    bool inXml = false;
    for (const QString& line : file.lines) {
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
    return true;
}

// No header is written here, so xmlSection must begin with its own [XML] line for Read to route it
// back.
bool Write(const QString& fileName, const QStringList& mainLines, const QStringList& xmlSection, QString* error) {
    return TextFile::writeLinesLossless(fileName, mainLines + xmlSection, error);
}

}  // namespace MainSettings
