// The label and serial number of the volume behind a drive letter, as the
// catalogue records them with each disk.
#pragma once
#include <QString>

namespace VolumeInfo {

struct Volume {
    QString label;
    quint32 serial = 0;
};

// rootPath is a Windows-form path whose first two characters name the drive
// ("E:\" or "E:\scans\"). False when the drive is not in the drive table or
// its volume is not mounted. The label is the one the drive table declares
// for the drive, else the file system's own label; the serial number comes
// from the file system's identifier (a FAT volume's "1234-ABCD" gives
// 0x1234ABCD, as on Windows), 0 when it has none.
bool GetVolumeInformation(const QString& rootPath, Volume& volume);

}  // namespace VolumeInfo
