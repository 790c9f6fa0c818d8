/*
 * Holds the hooks through which units reach one another's windows and commands: each is an empty
 * std::function until its unit assigns one, except GetDirectoryTree and FindFilesInDirs, which
 * start with working bodies. Callers must test a hook before calling it. A process reset empties
 * the start-up and exit hooks and the keyword-search flag, while the other hooks keep what they
 * were given.
 */
#include "MainHooks.h"

#include <QFileInfo>
#include <QSet>

#include "LangVer.h"
#include "PathUnit.h"
#include "ProcessState.h"
#include "Prompt.h"
#include "UCommon.h"

bool KWSearchActive = false;

namespace MainHooks {

std::function<void(const QString&, const QString&, QWidget*)> ShowPages;
std::function<void(const QString&, const QString&, const WindowPlace&, const QStringList&)> EditTextFile;

// Walks breadth-first: each found directory goes to the end of the list, which the loop keeps
// reading, so the result starts with the root, then its children, then grandchildren, each ending
// with "\"; a root that does not exist gives an empty list.
std::function<QStringList(const QString&)> GetDirectoryTree = [](const QString& root) {
    QStringList dirs;
    if (!PathUnit::directoryExists(root)) return dirs;
    // A link back up the tree would list the same directories again and
    // again: each directory is walked once, under its first name.
    QSet<QString> seen;
    // A directory whose canonical path cannot be resolved gives an empty path and is not added.
    auto firstVisit = [&seen](const QString& dir) {
        const QString real = QFileInfo(PathUnit::toNative(dir)).canonicalFilePath();
        if (real.isEmpty() || seen.contains(real)) return false;
        seen.insert(real);
        return true;
    };
    dirs << AddBackslash(root);
    // The root is marked as seen so a link pointing back to it is not listed again.
    firstVisit(dirs.first());
    // An index loop, as the list grows while it is read; a range-for would run on iterators that
    // appending can invalidate.
    for (int i = 0; i < dirs.size(); ++i)
        for (const QString& sub : PathUnit::listDirectory(dirs[i], QStringLiteral("*"), PathUnit::Directories)) {
            const QString dir = AddBackslash(dirs[i] + sub);
            if (firstVisit(dir)) dirs << dir;
        }
    return dirs;
};

// Lists the files matching the mask in each given directory, in directory order, each with its
// full path; the directories are not searched below.
std::function<QStringList(const QString&, const QStringList&)> FindFilesInDirs = [](const QString& mask,
                                                                                   const QStringList& dirs) {
    QStringList files;
    for (const QString& dir : dirs)
        for (const QString& name : PathUnit::listDirectory(dir, mask, PathUnit::Files)) files << AddBackslash(dir) + name;
    return files;
};

std::function<void(const QStringList&, const QString&, bool)> ShowResultList;
std::function<QStringList(QWidget*)> FindFileSystems;
std::function<void()> RefreshReference;
std::function<void()> ShowRISTags;
std::function<void()> StandardizeName;
std::function<void()> ExplorePeriodical;

std::function<void(bool)> ShowBrowse;
std::function<int()> BrowseCount;
std::function<void(int, int, double, const QString&, const QString&, const QString&, int, int)> BrowseAddRow;
std::function<void()> BrowseClearAll;
std::function<void()> BrowseBeginBatch;
std::function<void()> BrowseEndBatch;
std::function<void()> BrowseAddActualFS;
std::function<void(const QString&, const TItemList&, bool)> ShowItemList;
std::function<bool(QWidget*, const QPoint&, QString&)> EditFileName;

// Reports, in an information box, that the named feature is not present.
void NotPresent(const QString& what) {
    Prompt::MessageBox(NotPresentText(what), Prompt::DlgType::Information, Prompt::Buttons::OK);
}

std::function<void()> ActivatePeriodicals;
std::function<void()> FreePeriodicals;
std::function<void()> ShowReference;
std::function<int()> FreeReference;
std::function<void()> CloseKWSearch;

}  // namespace MainHooks

// The hooks of the start-up and exit are empty in a new process until their
// units set them; so is the keyword-search flag.
static const ProcessState::Resetter resetHooks([] {
    KWSearchActive = false;
    MainHooks::ActivatePeriodicals = {};
    MainHooks::FreePeriodicals = {};
    MainHooks::ShowReference = {};
    MainHooks::FreeReference = {};
    MainHooks::CloseKWSearch = {};
});
