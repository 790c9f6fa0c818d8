#include "FileMove.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include "Log.h"
#include "OwnFiles.h"
#include "PathUnit.h"
#include "TextFile.h"

namespace {

QString MoveDirectoryPart(const QString& file) { return PathUnit::directoryPart(file); }

qint64 SizeOf(const QString& path) { return QFileInfo(PathUnit::toNative(path)).size(); }

void Append(QString* to, const QString& text) {
    if (!to) return;
    if (!to->isEmpty()) *to += u'\n';
    *to += text;
}

QString NotDeleted(const QString& file) { return QStringLiteral("The original %1 was not deleted.").arg(file); }

bool SameContent(const QString& nativeA, const QString& nativeB) {
    QFile a(nativeA), b(nativeB);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) return false;
    constexpr qint64 chunk = 1 << 20;
    for (;;) {
        const QByteArray x = a.read(chunk), y = b.read(chunk);
        if (x != y) return false;
        if (x.isEmpty()) return a.atEnd() && b.atEnd();
    }
}

// Whether the entry b, proved another entry than a, holds a's bytes:
// another name of the file, or a copy of equal size and content.
bool OtherHoldsSameBytes(const QString& a, const QString& b) {
    const QFileInfo fa(PathUnit::toNative(a)), fb(PathUnit::toNative(b));
    if (!fa.isFile() || !fb.isFile() || fa.isSymLink() || fb.isSymLink()) return false;
    if (PathUnit::sameFile(a, b)) return true;
    return fa.size() == fb.size() && SameContent(fa.filePath(), fb.filePath());
}

// Whether dst, the name this move gave src with a link of its own, still
// names src's file (src being that regular file, as srcIdentity tells):
// the link proves it another entry (a link never takes a name that is
// there), so that either name can go.
bool StillSecondName(const QString& srcIdentity, const QString& dst) {
    return !srcIdentity.isEmpty() && PathUnit::fileIdentity(dst) == srcIdentity;
}

// Whether b holds a's bytes and is proved another entry than a, so that a
// can go: never the same entry under another spelling, whose removal
// would lose it.
bool HoldsSameBytes(const QString& a, const QString& b) {
    return PathUnit::compareEntries(a, b) == PathUnit::Entries::Two && OtherHoldsSameBytes(a, b);
}

}  // namespace

bool TMove::Run(bool replace, QString& error) {
    if (replace) {
        backup = PathUnit::unusedName(MoveDirectoryPart(dst), QStringLiteral(".lv-replaced-"), &error);
        if (backup.isEmpty() || PathUnit::renameNoCopy(dst, backup, &error) != PathUnit::RenameResult::Done) {
            backup.clear();
            return false;
        }
    }
    switch (PathUnit::linkNoReplace(src, dst, &error)) {
        case PathUnit::RenameResult::Done:
            how = How::Linked;
            return true;
        case PathUnit::RenameResult::OtherFileSystem:
            if (PathUnit::copyFileNoReplace(src, dst, &error)) {
                how = How::Copied;
                return true;
            }
            break;
        case PathUnit::RenameResult::Failed:
            break;
    }
    // The new name or the whole copy a killed move left is taken as given.
    if (!replace && TakeFound()) {
        error.clear();
        return true;
    }
    QString kept;
    RestoreBackup(&kept);
    if (!kept.isEmpty()) error += u'\n' + kept;
    return false;
}

bool TMove::TakeFound() {
    if (!PathUnit::fileExists(dst)) return false;
    switch (PathUnit::compareEntries(src, dst)) {
        case PathUnit::Entries::One:
            how = How::Same;
            return true;
        case PathUnit::Entries::Two:
            if (!OtherHoldsSameBytes(src, dst)) return false;
            how = How::Found;
            return true;
        case PathUnit::Entries::NotKnown:
            // Perhaps src itself: neither taken as done nor removed later.
            return false;
    }
    return false;
}

bool TMove::Undo(QString* error) {
    switch (how) {
        case How::Linked:
            // The new name goes only while the old one still holds the file.
            if (!StillSecondName(PathUnit::fileIdentity(src), dst) || !PathUnit::deleteFile(dst)) {
                Append(error, QStringLiteral("The file %1 could not be moved back to %2.").arg(dst, src));
                return false;
            }
            break;
        case How::Copied:
            if (!PathUnit::deleteFile(dst)) {
                Append(error, QStringLiteral("The copy %1 was not deleted.").arg(dst));
                return false;
            }
            break;
        case How::None:
        case How::Found:
        case How::Same:
            break;
    }
    how = How::None;
    return RestoreBackup(error);
}

bool TMove::Finish(QString* error) {
    if (!backup.isEmpty()) PathUnit::deleteFile(backup);
    backup.clear();
    switch (how) {
        case How::Linked:
            // The old name goes only while the new one names its file.
            if (const QString identity = PathUnit::fileIdentity(src);
                (identity.isEmpty() && !PathUnit::fileExists(src)) ||
                (StillSecondName(identity, dst) && PathUnit::deleteFile(src)))
                return true;
            Append(error, NotDeleted(src));
            return false;
        case How::Found:
            if (!PathUnit::fileExists(src)) return true;
            // The old name goes only while the new one holds the same bytes.
            if (HoldsSameBytes(src, dst) && PathUnit::deleteFile(src)) return true;
            Append(error, NotDeleted(src));
            return false;
        case How::Copied:
            // A copy cut short (a full disk, a medium removed) keeps its source.
            if (SizeOf(dst) != SizeOf(src)) {
                Append(error, QStringLiteral("The copy %1 is not whole; the original %2 is kept.").arg(dst, src));
                return false;
            }
            if (!PathUnit::deleteFile(src)) {
                Append(error, NotDeleted(src));
                return false;
            }
            return true;
        case How::None:
        case How::Same:
            return true;
    }
    return true;
}

bool TMove::RestoreBackup(QString* error) {
    QString reason;
    bool ok = true;
    if (!backup.isEmpty() && !PathUnit::replaceFile(backup, dst, &reason)) {
        Append(error, QStringLiteral("The replaced file %1 is kept as %2. %3").arg(dst, backup, reason));
        ok = false;
    }
    backup.clear();
    return ok;
}

bool TCopyBatch::Copy(const QString& src, const QString& dst, bool move, QString* error, bool* itself) {
    QString reason;
    Step step;
    step.move.src = src;
    step.move.dst = dst;
    step.isMove = move;
    // Both ways refuse a target that exists under any case of its name,
    // unless it holds the source's bytes.
    bool taken = false;
    if (move) {
        taken = step.move.Run(false, reason);
    } else if (PathUnit::copyFileNoReplace(src, dst, &reason)) {
        step.move.how = TMove::How::Copied;
        taken = true;
    } else {
        taken = step.move.TakeFound();
    }
    if (!taken) {
        if (error) *error = reason;
        return false;
    }
    const QString key = src.toCaseFolded();
    if (!bySource_.contains(key)) bySource_.insert(key, done_.size());
    done_.append(step);
    if (itself) *itself = step.move.how == TMove::How::Same;
    return true;
}

namespace {

bool GivesNewPlace(bool isMove, TMove::How how) {
    return isMove && (how == TMove::How::Linked || how == TMove::How::Copied || how == TMove::How::Found);
}

}  // namespace

QString TCopyBatch::MovedTo(const QString& src) const {
    const qsizetype at = bySource_.value(src.toCaseFolded(), -1);
    if (at < 0 || !GivesNewPlace(done_[at].isMove, done_[at].move.how)) return QString();
    return done_[at].move.dst;
}

QList<QPair<QString, QString>> TCopyBatch::Moves() const {
    QList<QPair<QString, QString>> out;
    for (const Step& step : done_)
        if (GivesNewPlace(step.isMove, step.move.how)) out.append({step.move.src, step.move.dst});
    return out;
}

bool TCopyBatch::Undo(QString* error) {
    bool ok = true;
    bySource_.clear();
    while (!done_.isEmpty()) {
        Step step = done_.takeLast();
        if (!step.move.Undo(error)) ok = false;
    }
    return ok;
}

bool TCopyBatch::Finish(QString* error) {
    bool ok = true;
    for (Step& step : done_)
        if (step.isMove && !step.move.Finish(error)) ok = false;
    done_.clear();
    bySource_.clear();
    return ok;
}

// ---------------------------------------------------------------- the note of a move

namespace MoveNote {

namespace {

// Far above the note of a document of many thousand pages.
constexpr qint64 kNoteBytes = 16 << 20;
constexpr int kNoteVersion = 2;

// One note per document, so that documents sharing a directory keep theirs.
QString NoteName(const QString& owner) {
    const QByteArray hash = QCryptographicHash::hash(owner.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral(".lv-move-") + QString::fromLatin1(hash);
}

QString NotePath(const QString& folder, const QString& owner) { return folder + u'/' + NoteName(owner); }

// A file a move gave a new name, as it was when noted.
struct NotedFile {
    QString name, identity;
};

// The files a move took from one folder into another.
struct NotedGroup {
    QString from, to;
    QList<NotedFile> files;
};

// A name that stays in the folder it is put after.
bool BareName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0)) && PathUnit::isAddressableName(name);
}

QString InFolder(const QString& dir, const QString& name) {
    QString path = dir;
    if (!path.endsWith(u'\\') && !path.endsWith(u'/')) path += PathUnit::isNativePath(path) ? u'/' : u'\\';
    return path + name;
}

enum class NoteRead { Missing, Read, Refused };

// The note of owner in folder, read only as a regular file of bounded size
// that this program wrote for that document.
NoteRead ReadNote(const QString& folder, const QString& owner, QList<NotedGroup>* groups, QString* why) {
    QByteArray bytes;
    switch (OwnFiles::read(folder, NoteName(owner), kNoteBytes, &bytes, why)) {
        case OwnFiles::Read::Missing: return NoteRead::Missing;
        case OwnFiles::Read::Refused: return NoteRead::Refused;
        case OwnFiles::Read::Done: break;
    }
    const auto notOurs = [why] {
        if (why) *why = QStringLiteral("it is not a note this program wrote for this document");
        return NoteRead::Refused;
    };
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    const QJsonObject o = doc.object();
    if (parse.error != QJsonParseError::NoError || !doc.isObject() ||
        o.value(QStringLiteral("version")).toInt() != kNoteVersion ||
        o.value(QStringLiteral("owner")).toString() != owner || !o.value(QStringLiteral("moves")).isArray())
        return notOurs();
    for (const QJsonValue& g : o.value(QStringLiteral("moves")).toArray()) {
        const QJsonObject group = g.toObject();
        NotedGroup read{
            group.value(QStringLiteral("from")).toString(), group.value(QStringLiteral("to")).toString(), {}};
        if (read.from.isEmpty() || read.to.isEmpty() || !group.value(QStringLiteral("files")).isArray())
            return notOurs();
        for (const QJsonValue& f : group.value(QStringLiteral("files")).toArray()) {
            const QJsonObject file = f.toObject();
            read.files.append(
                {file.value(QStringLiteral("name")).toString(), file.value(QStringLiteral("id")).toString()});
        }
        groups->append(read);
    }
    return NoteRead::Read;
}

QString LeftAlone(const QString& note, const QString& why) {
    return QStringLiteral("The note of an unfinished move, %1, was left alone: %2.").arg(note, why);
}

// Whether a file the record lists is proved to be the file; and whether one
// may be it (a listed file that is there and not proved another).
bool ListedIs(const Places& record, const QString& file) {
    return std::any_of(record.listed.cbegin(), record.listed.cend(), [&file](const QString& item) {
        return PathUnit::compareEntries(item, file) == PathUnit::Entries::One;
    });
}
bool ListedMayBe(const Places& record, const QString& file) {
    return std::any_of(record.listed.cbegin(), record.listed.cend(), [&file](const QString& item) {
        return PathUnit::fileExists(item) && PathUnit::compareEntries(item, file) != PathUnit::Entries::Two;
    });
}

}  // namespace

QString Folder(const QString& tablesDir) {
    QString dir = PathUnit::isNativePath(tablesDir) ? tablesDir : PathUnit::toNative(tablesDir);
    if (dir.isEmpty()) return {};
    while (dir.size() > 1 && dir.endsWith(u'/')) dir.chop(1);
    return dir + QStringLiteral("/.lv-moves");
}

bool Write(const QString& folder, const QString& owner, const QList<QPair<QString, QString>>& moves, QString* error) {
    if (folder.isEmpty()) {
        if (error) *error = QStringLiteral("the catalogue has no folder for it");
        return false;
    }
    if (!OwnFiles::makeFolder(folder, error)) return false;
    QList<NotedGroup> groups;
    QString why;
    if (ReadNote(folder, owner, &groups, &why) == NoteRead::Refused) {
        if (error) *error = QStringLiteral("%1 was left alone: %2").arg(NotePath(folder, owner), why);
        return false;
    }
    // Old names the note still waits for stay listed, unless this move
    // notes them afresh.
    QSet<QString> fresh;
    for (const auto& [src, dst] : moves) fresh.insert(src);
    for (NotedGroup& group : groups)
        group.files.removeIf([&group, &fresh](const NotedFile& f) {
            const QString src = InFolder(group.from, f.name);
            return fresh.contains(src) || !PathUnit::fileExists(src);
        });
    for (const auto& [src, dst] : moves) {
        const QString name = PathUnit::fileNamePart(src);
        // A move keeps the name: what a note lists lies by the same name
        // in the folder moved to.
        if (!BareName(name) || PathUnit::fileNamePart(dst) != name) continue;
        const QString identity = PathUnit::fileIdentity(src);
        if (identity.isEmpty()) continue;
        const QString from = PathUnit::directoryPart(src), to = PathUnit::directoryPart(dst);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const NotedGroup& g) { return g.from == from && g.to == to; });
        if (group == groups.end()) group = groups.insert(groups.end(), NotedGroup{from, to, {}});
        group->files.append({name, identity});
    }
    QJsonArray list;
    for (const NotedGroup& group : std::as_const(groups)) {
        if (group.files.isEmpty()) continue;
        QJsonArray files;
        for (const NotedFile& f : group.files)
            files.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("id"), f.identity}});
        list.append(QJsonObject{
            {QStringLiteral("from"), group.from}, {QStringLiteral("to"), group.to}, {QStringLiteral("files"), files}});
    }
    const QJsonObject o{
        {QStringLiteral("version"), kNoteVersion}, {QStringLiteral("owner"), owner}, {QStringLiteral("moves"), list}};
    return TextFile::writeBytes(NotePath(folder, owner), QJsonDocument(o).toJson(QJsonDocument::Compact), error);
}

void Finish(const QString& folder, const QString& owner, const Places& record, QString* kept, QString* refused) {
    if (folder.isEmpty()) return;
    QList<NotedGroup> groups;
    QString why;
    switch (ReadNote(folder, owner, &groups, &why)) {
        case NoteRead::Missing: return;
        case NoteRead::Refused: Append(refused, LeftAlone(NotePath(folder, owner), why)); return;
        case NoteRead::Read: break;
    }
    bool left = false;
    for (const NotedGroup& group : std::as_const(groups)) {
        // Only the folder moved from holds old names, and only where the
        // record has left it; asked once an old name is found there.
        int fromLeft = -1;
        bool recordHoldsTo = false;
        for (const NotedFile& file : group.files) {
            if (!BareName(file.name)) continue;
            const QString src = InFolder(group.from, file.name), dst = InFolder(group.to, file.name);
            // Still the very file the move gave its new name, not a file put
            // there since; named by the record at its new place alone; its
            // bytes held by another file there.
            if (file.identity.isEmpty() || PathUnit::fileIdentity(src) != file.identity) continue;
            if (fromLeft < 0) {
                fromLeft = PathUnit::compareDirectories(group.from, group.to) == PathUnit::Entries::Two &&
                           PathUnit::compareDirectories(record.dir, group.from) == PathUnit::Entries::Two;
                recordHoldsTo = PathUnit::compareDirectories(record.dir, group.to) == PathUnit::Entries::One;
            }
            if (!fromLeft) break;
            if (!recordHoldsTo && !ListedIs(record, dst)) continue;
            if (ListedMayBe(record, src) || !HoldsSameBytes(src, dst)) continue;
            if (!PathUnit::deleteFile(src)) {
                Append(kept, NotDeleted(src));
                left = true;
            }
        }
    }
    if (!left) Remove(folder, owner);
}

void Remove(const QString& folder, const QString& owner) {
    if (folder.isEmpty()) return;
    // Only a regular file: nothing else that has the note's name.
    if (!OwnFiles::remove(folder, NoteName(owner)))
        qCWarning(lcFiles) << "the note of a move was not removed:" << NotePath(folder, owner);
}

}  // namespace MoveNote
