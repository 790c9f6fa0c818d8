// Where the programs keep their per-user data and where the maker's shared
// files lie: the application data directory (with its "target.dir"
// redirection), the common-files directory under the maker's key
// "\Software\QRX", shared settings files, and small system queries.
// Paths are in the stored Windows form.
#pragma once
#include <QString>

// The maker's common-files directory with a trailing "\" (empty in the viewer).
extern QString CommonPath;
// Seconds the start-up notice stays; read by GetCommonFilesDirectory.
extern int InfoAutoCloseTime;
// The directory that the image libraries are looked up in, as recorded by
// GetCommonFilesDirectory. The libraries are linked in here, so nothing
// loads from it; it is kept for the units that name files beside them.
extern QString LibrarySearchDirectory;
// Set when the user chose to end the program in a directory prompt; the
// start-up that called it stops.
extern bool AppTerminateRequested;

// Shell folder numbers the programs ask for.
enum ShellFolder : int {
    CSIDL_PERSONAL = 5,
    CSIDL_DESKTOPDIRECTORY = 16,
    CSIDL_APPDATA = 26,
    CSIDL_LOCAL_APPDATA = 28,
};

// The folder with a trailing "\", empty when there is none for that number.
// Local application data is the user's data directory.
QString GetShellFolderPath(int csidl);

// The application data directory of SubDir as it stands, with "\": the
// default one, or the one that its "target.dir" names. Nothing is asked or
// created; the directory need not exist.
QString FindAppDataDirectory(const QString& subDir);

// The application data directory of SubDir, asked for until it exists or
// the user ends the program (then AppTerminateRequested is set and the
// unresolved candidate comes back).
QString GetAppDataDirectory(const QString& subDir);

// The short version: the first two numbers of a version text followed by
// ".0.0" ("1.1.2023.2" gives "1.1.0.0"); a text without a "." after its
// first character comes back unchanged.
QString ShortVersionOf(const QString& version);

// The common-files directory with a trailing "\" ("CommonPath" under the
// maker's key, else a default confirmed by the user); also reads
// "AutoCloseInfoForm" into InfoAutoCloseTime.
QString GetCommonFilesDirectory(const QString& programFile);
// The default offered when "CommonPath" is not set, from the program's
// folder: a sibling "CommonFilesQRX" of a "\QRX\" folder, else a subfolder.
QString DefaultCommonFilesDirectory(const QString& programFolder);
// A shared settings file: the per-user copy in "CommonFilesQRX\" of the
// local application data folder when it exists, else the one in CommonPath
// (useCommon) or the per-user path although it is missing.
QString FindCommonFile(const QString& fileName, bool useCommon);

// The host name and its first IPv4 address; ip is emptied first and both
// stay as they were when either cannot be found.
void GetHostNameAndIP(QString& hostName, QString& ip);

// The login name of the user the program runs as; empty (after an error
// box) when the system cannot tell.
QString GetWindowsUserName();
