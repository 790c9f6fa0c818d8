// Stored addresses keep the Windows form ("E:\scans\doc1\"). This unit turns
// such a path into a native one and back through the drive table, and holds
// the file look-ups that must behave as on Windows: names match without
// regard to case and a rename never replaces a file.
//
// The drive table gives each drive letter a mount-point directory, or a
// block device whose current mount point is looked up (a CD or USB drive
// keeps its letter whatever disc is in it), and optionally the volume label
// the directory stands for. "Z:" is "/" unless the table says otherwise.
// Network paths "\\server\share\..." lie under /net (the automounter's
// usual place) unless the table maps "\\" elsewhere. A path rooted without
// a drive ("\srv\scans\") lies under "/", whatever "Z:" stands for: it is
// the address of what no drive of the table holds.
//
// The table file holds lines "E:=/media/scans" or "D:=/dev/sr0", a ";" and a
// label may follow the target; it lives in the user's data directory and
// tests replace it with setDriveTableFile() or setDrive().
#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

namespace PathUnit {

struct Drive {
    QChar letter;    // upper case
    QString target;  // a directory, or a device under /dev
    QString label;   // the volume label this directory stands for; may be empty
};

// The drive table. It is read from its file on first use.
QString driveTableFile();
void setDriveTableFile(const QString& nativeFile);  // and reloads from it
QList<Drive> drives();
void setDrive(QChar letter, const QString& target, const QString& label = {});
void removeDrive(QChar letter);
bool saveDriveTable(QString* error = nullptr);
void resetDriveTable();  // back to "Z:" = "/" only, the file untouched

// The directory where a drive letter's volume is now, empty when the letter
// is not in the table or its device is not mounted.
QString mountPoint(QChar letter);
// The label the table gives a drive letter, if any.
QString declaredLabel(QChar letter);

bool isNativePath(const QString& path);  // starts with "/"
// Whether a Windows-form path starts with a drive ("C:\x", "C:x"): only
// there does ":" part an address.
bool hasDrivePrefix(const QString& path);
// A Windows-form path with its "." and ".." components resolved as Windows
// does: ".." at the root of a drive, of a share or of "\" stays at the
// root. "/" counts as "\"; a relative path keeps the ".." it starts with.
QString resolveDots(const QString& windowsPath);
// Windows form (or native, passed through) to native. "." and ".." are
// resolved in the Windows form first, so no path leaves its drive.
// Existing components are matched without regard to case. Empty for a
// drive not in the table, and for a native path that no address can carry
// (isAddressablePath), so that no such mix of forms reaches another file.
QString toNative(const QString& path);
// Native to Windows form through the drive whose mount point holds it,
// the longest one winning; rooted without a drive ("\srv\x") when none
// holds it, so that the address never leads into a drive's directory.
QString fromNative(const QString& nativePath);

// The directory part of a path in either form, with its separator ("\",
// "/", or the ":" of a drive prefix as in "C:x"), and the name after it. A
// ":" elsewhere is part of a name ("Z:\scans\10:30.jpg").
QString directoryPart(const QString& path);
QString fileNamePart(const QString& path);

// File look-ups. Paths in either form; results in the form given.
bool fileExists(const QString& path);
bool directoryExists(const QString& path);
// The existing file or directory matched without regard to case, empty when none.
QString findExisting(const QString& path);

// Whether a directory entry's name can follow a directory in the Windows
// form. "\" is legal in Linux names (archives made on Windows unpack so),
// but there it would split the name and lead to another file; a name that
// starts with a drive ("C:x.jpg") would be read as that drive's path where
// it stands alone. Any other ":" ("10:30.jpg") is an ordinary character.
bool isAddressableName(const QString& name);
// What is said of names a listing left out: count, the thing counted in
// the singular and the plural ("file", "files") and what befell them ("left
// out"): "2 files were left out: their names hold ...".
QString leftOutNote(int count, const QString& one, const QString& many, const QString& fate);
// Whether a native path can be given an address: none of its folder or
// file names holds "\", which an address takes for a separator ("in\box"
// would lead to "in/box").
bool isAddressablePath(const QString& nativePath);
// The message that refuses a native path that cannot be given an address,
// naming it and its name at fault.
QString notAddressableMessage(const QString& nativePath);

enum ListKind { Files = 1, Directories = 2, FilesAndDirectories = 3 };
// Names in dir matching the Windows mask ("*.JPG", "*.*", "p??.tif", "*." for
// names without an extension) without
// regard to case, sorted by name without regard to case. Names that are not
// addressable are left out, and counted in *leftOut when it is given.
QStringList listDirectory(const QString& dir, const QString& mask, ListKind kind = Files, int* leftOut = nullptr);
// True when name matches the Windows mask, without regard to case.
bool matchesMask(const QString& name, const QString& mask);

bool createDir(const QString& path);        // one level
bool forceDirectories(const QString& path);  // every missing level
bool deleteFile(const QString& path);
// Fails (with the reason in *error) when the target exists.
bool renameFile(const QString& from, const QString& to, QString* error = nullptr);

// Moving a file without ever replacing or losing one. A rename within a
// file system is tried first; it never copies. Across file systems the
// file is copied into a temporary file beside the target (a HeldFile),
// flushed to disk and only then given the target's name, so that a
// failure leaves no half file under that name. What a killed copy leaves
// goes with the next sweep of that directory.
enum class RenameResult { Done, OtherFileSystem, Failed };
RenameResult renameNoCopy(const QString& from, const QString& to, QString* error = nullptr);
bool copyFileNoReplace(const QString& from, const QString& to, QString* error = nullptr);
// Gives the file `from` the second name `to` (a hard link), never replacing
// a file; the source keeps its name, so that a move can be finished or
// taken back at any moment. OtherFileSystem when no link can be made there
// (another file system, or one without links): the caller copies instead.
RenameResult linkNoReplace(const QString& from, const QString& to, QString* error = nullptr);
// Whether a and b are two names (two directory entries) of one file.
bool twoNamesOfOneFile(const QString& a, const QString& b);
// Gives file `from` the name `to`, replacing a file there (both in one
// directory).
bool replaceFile(const QString& from, const QString& to, QString* error = nullptr);
// Whether two paths name one existing file (another spelling, a link, a
// second mount of the same directory).
bool sameFile(const QString& a, const QString& b);
// Whether two paths name one directory entry (One), two (Two: the one can
// be removed and the other is still there), or cannot be told (NotKnown;
// a path that is not there tells nothing). Two paths are one entry until
// proved otherwise: on case-insensitive or FUSE media two spellings of one
// entry can carry different file numbers. Two folders are proved two when
// a probe file made in the one (a hidden ".lv-probe-...", removed at once;
// one that a killed program left goes with the next probe there) is not
// seen through the other; two names in one folder are two entries where
// the folder tells names apart by case. A batch probes each pair of
// folders once.
enum class Entries { One, Two, NotKnown };
Entries compareEntries(const QString& a, const QString& b);
Entries compareDirectories(const QString& a, const QString& b);
// What tells a regular file from any other under its name (its file
// number, size and time of change of its data); empty for a link or
// anything but a regular file.
QString fileIdentity(const QString& path);
// A name for a new file in dir (with a trailing separator or not) that no
// file has, starting with prefix. Empty, with the system's reason in
// *error, when the names there cannot be looked at (a name too long, a
// folder that cannot be searched, is no folder or loops).
QString unusedName(const QString& dir, const QString& prefix, QString* error = nullptr);

// The temporary files the program writes beside a user's files (an atomic
// write's new copy, a fetch's partial file, a copy in flight, a new table)
// are named ".lv-" + their kind + "-" + a number: a marker that users do
// not write. Each is created exclusively and held locked (flock) by its
// maker from its first byte until it has its final name or is gone, so a
// file of such a name that no one holds is what a killed run left.
class HeldFile {
public:
    // The kinds, named "tmp", "part", "copy", "px" and "xlsx"; only files of
    // these kinds, and the probes that tell two folders apart (".lv-probe-"
    // and a number, made and held the same way), are ever swept.
    enum class Kind { AtomicWrite, Fetch, Copy, ParadoxTable, Workbook };
    HeldFile() = default;
    ~HeldFile();  // lets it go; the file stays under whatever name it has
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    // Makes a new file ".lv-<kind>-<number>" in dir (native or stored
    // form) with the permissions given, the umask applied. False with the
    // system's reason when it cannot be made.
    bool Create(const QString& dir, Kind kind, QString* error, unsigned mode = 0666);
    int Handle() const { return fd_; }
    QString Path() const { return path_; }  // native
    // Removes the file while it is still held, if it still bears its name.
    void Remove();
    // Lets it go: 0, or the error number that closing it gave.
    int Close();

private:
    int fd_ = -1;
    QString path_;
};
// Whether a directory entry's name is that of a HeldFile.
bool isHeldFileName(const QString& name);
// Removes from dir (native or stored form) what killed runs left of their
// HeldFiles: regular files of one name bearing a HeldFile's name that no
// one holds locked. Nothing else is ever removed: no file of any other
// name, no link, FIFO, device or directory. In a batch a directory is
// swept once.
void sweepLeftovers(const QString& dir);

// How many times this unit has read the entries of the native directory
// (of any directory when empty) in this process, as a listing or a look-up
// of a name in another case: tests tell by it how often a command reads a
// directory.
int directoryReads(const QString& nativeDir = {});

// A batch of file operations of this thread: a copy or move of many files,
// a series of renames, an import of a list of files. While one is open, a
// directory is read once for its listings and the look-ups that ignore
// case; the listing
// follows the files this unit creates, renames and deletes, and is read
// again when something else changed the directory (as the directory's
// time tells, to the tick of the system's clock). Copies and links are
// not flushed to disk one by one: Sync() flushes them all at once, before
// anything that relies on them (a record naming them) is stored. Batches
// may nest; the outermost one holds the listings.
class Batch {
public:
    Batch();
    ~Batch();  // flushes what was not flushed yet
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Flushes the file systems written since the last Sync(); false with
    // the reason when one could not be.
    bool Sync(QString* error = nullptr);
};

}  // namespace PathUnit
