// Files the program keeps for itself in a folder of its own (the notes of
// moves beside the catalogue). Anyone may put something under such a name:
// a file is read only as a regular file of bounded size, never through a
// link and never waiting on a FIFO, and removed only as a regular file.
// Paths are native.
#pragma once
#include <QByteArray>
#include <QString>

namespace OwnFiles {

enum class Read { Missing, Done, Refused };
// Reads folder/name into *bytes when it is a regular file of at most
// maxBytes in a folder that is not a link; Refused, with the reason in
// *why, for anything else that has its name, or a file that cannot be read.
Read read(const QString& folder, const QString& name, qint64 maxBytes, QByteArray* bytes, QString* why);
// Makes the folder when it is not there; false with the reason when it
// cannot be made or something else has its name.
bool makeFolder(const QString& folder, QString* error);
// Removes folder/name where it is a regular file; false otherwise.
bool remove(const QString& folder, const QString& name);

}  // namespace OwnFiles
