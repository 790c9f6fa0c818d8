/*
 * Finds the label and serial of a drive letter's volume by mapping the letter to its mount
 * directory. The label comes from the drive table, or from the file system's own name when the
 * directory is a mount root. The serial is read from the by-uuid link that leads to the mounted
 * device.
 */
#include "VolumeInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "PathUnit.h"

namespace VolumeInfo {
namespace {

// The serial of a device: the link in /dev/disk/by-uuid that points at it.
quint32 serialOf(const QString& device) {
    // Both the device and each link are resolved to their final target, so a link matches when it
    // leads to the same device node.
    const QString dev = QFileInfo(device).canonicalFilePath();
    if (dev.isEmpty()) return 0;
    const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
    // System is in the filter because the links lead to device nodes, not regular files.
    for (const QFileInfo& fi : byUuid.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (fi.canonicalFilePath() != dev) continue;
        QString hex;
        // Keeps only hex digits and takes the first eight: "1234-ABCD" gives 0x1234ABCD, and a
        // long UUID gives its first eight digits.
        for (QChar c : fi.fileName())
            if (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f')) hex += c;
        bool ok = false;
        const quint32 v = hex.left(8).toUInt(&ok, 16);
        return ok ? v : 0;
    }
    return 0;
}

}  // namespace

bool GetVolumeInformation(const QString& rootPath, Volume& volume) {
    // Reset first, so a false result leaves an empty label and a zero serial.
    volume = Volume{};
    if (rootPath.size() < 2 || rootPath[1] != u':') return false;
    const QChar letter = rootPath[0];
    const QString mount = PathUnit::mountPoint(letter);
    if (mount.isEmpty() || !QFileInfo(mount).isDir()) return false;
    const QStorageInfo storage(mount);
    volume.label = PathUnit::declaredLabel(letter);
    // The file system's name is used only when the mount directory is that file system's root; a
    // directory inside another volume does not take that volume's label.
    if (volume.label.isEmpty() && storage.isValid() && storage.rootPath() == QFileInfo(mount).canonicalFilePath())
        volume.label = storage.name();
    if (storage.isValid()) volume.serial = serialOf(QString::fromLocal8Bit(storage.device()));
    return true;
}

}  // namespace VolumeInfo
