// The program's version information, which the information window shows
// and from which the settings key takes its short version.
#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace VersionInfo {

// The name/value pairs of the version resource in their order
// (CompanyName, FileDescription, FileVersion, InternalName, ...); only
// names with a value are listed. The program is told apart by its
// application name ("Lumivardex" or "vLumivardex").
QList<QPair<QString, QString>> Strings();

// One value by name, empty when it is not there.
QString Value(const QString& name);

}  // namespace VersionInfo
