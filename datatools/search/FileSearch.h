// Finding files: every directory of a tree, the files of a list of
// directories that match a mask and an attribute filter, each kept with its
// time, size and attributes, and the window that shows such a list.
#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One found file: its last-write time packed as DOS dates are (local
// time), its whole size and its Windows attribute bits.
struct TFilePar {
    qint32 Time = 0;
    qint64 Size = 0;
    qint32 Attr = 0;
};

// An item of a file list: a full file name, with the facts of the file
// when a search found it.
struct TFileItem {
    QString Name;
    std::optional<TFilePar> Par;
};
using TFileList = QList<TFileItem>;

// Asked between directories; false stops the walk.
using TKeepGoing = std::function<bool()>;

// Adds the root and every directory below it, level by level, each with a
// trailing "\"; directories whose names begin with "." are not entered and
// each directory is entered once however many links lead to it. False,
// with nothing added, when the root does not exist or the walk was stopped.
// A directory whose name a path cannot carry ("\" or ":" in it) is not
// entered either; *leftOut, when given, gains one for each.
bool GetDirectoryTree(const QString& root, QStringList& dirs, const TKeepGoing& keepGoing = {},
                      int* leftOut = nullptr);

// Adds the files of every listed directory that match the mask and share
// a bit with attr (63: every file; 0: none). False only when there is no
// directory list (said to the user) or the search was stopped. A matching
// file whose name a path cannot carry is left out, so that no command
// reaches another file in its place; *leftOut, when given, gains one for each.
bool FindFilesInDirs(const QString& mask, int attr, const QStringList* dirs, TFileList& files,
                     const TKeepGoing& keepGoing = {}, int* leftOut = nullptr);

// Empties the list.
void FreeFileList(TFileList& files);

// Appends "\" to a non-empty s without one.
void EnsureBackslash(QString& s);

// The result list window, modal; without file commands it has no
// Execute, Delete and Filter extensions. The caller keeps its list.
void ShowResultList(const TFileList& files, const QString& caption, bool fileCommands);
// The same for names without file facts.
void ShowResultList(const QStringList& files, const QString& caption, bool fileCommands);

// The date interval dialog: true on OK with both dates read; a date that
// does not convert is reported and gives false.
bool AskDateInterval(QDate& fromDate, QDate& toDate);

// The DOS packed date and time as a local date and time.
QDateTime FileParDateTime(qint32 time);
