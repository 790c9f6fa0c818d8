// "Lumivardex.ini", the main program's settings file in the data directory:
// name=value lines of the main section, then an "[XML]" section that
// belongs to the XML export. Read at start-up into the main window's
// IniList, written back once when the main window goes.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// The export file setting ("ExportFile"): empty, a path, or "#\" and a file
// name, which stays unexpanded.
extern QString ExportFileName;

namespace MainSettings {

// The help file of a program folder ("C:\prog\bin\" gives
// "C:\prog\help\Lumivardex.chm"): the folder's parent, then the file.
QString HelpFileOf(const QString& programFolder);

inline const QString FileName = QStringLiteral("Lumivardex.ini");

// Reads the file: empty lines and the "[Lumivardex]" and "[XML]" headers
// are dropped, each line after "[XML]" (up to a "[Lumivardex]" header) goes
// to xmlLine in file order, every other line is appended to mainLines. A
// missing file leaves mainLines as it was and is no error; false with the
// file system's message in *error when the file cannot be read.
bool Read(const QString& fileName, QStringList& mainLines, const std::function<void(const QString&)>& xmlLine,
          QString* error = nullptr);

// Writes mainLines, then xmlSection (its "[XML]" header included) when it
// is not empty. Code page 1250 unless a line needs more; then UTF-8 with a
// byte-order mark, so no path is mangled (a file read as UTF-8 or UTF-16
// stays so). The old file stays whole on failure. Settings that another
// instance added to the file since this one read it are kept.
bool Write(const QString& fileName, const QStringList& mainLines, const QStringList& xmlSection,
           QString* error = nullptr);

}  // namespace MainSettings
