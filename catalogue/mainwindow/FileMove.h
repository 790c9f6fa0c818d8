// Moving and copying a document's files without losing one. A moved file
// gets its new name beside its old one (a second link within a file
// system; across file systems, or where links are not made, a copy under
// a temporary name until whole), and the old name goes only once the
// catalogue stores the new place: a program killed at any moment leaves
// the file under the name the record gives. Everything done can be taken
// back while the record is not stored.
//
// A target that holds the source's bytes already (the second name or the
// whole copy a killed move left) is taken as the move done, so that the
// command run again finishes what was cut short. A source is removed as a
// duplicate only where its target is proved to be another file: two paths
// are one file until proved otherwise.
#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// One file moved from src to dst, and how to take the move back.
struct TMove {
    QString src, dst;
    QString backup;  // the file that was at dst, set aside until the link is stored
    enum class How {
        None,
        Linked,  // dst made a second name of src
        Copied,  // dst made a copy of src
        Found,   // dst held src's bytes already; it is not ours to remove
        Same     // dst is src itself (another spelling): nothing to do
    };
    How how = How::None;

    // Gives src its new name dst (dst set aside first when it is to be
    // replaced); false with the reason when nothing was done. A dst that
    // holds src's bytes already counts as done.
    bool Run(bool replace, QString& error);
    // Takes a dst that holds src's bytes already (or is src) as done.
    bool TakeFound();
    // The link could not be stored: everything as before; false with the
    // reason when a file could not be put back.
    bool Undo(QString* error);
    // The link is stored: the replaced file goes, and the source goes once
    // its new name holds the whole file; false when the source is kept.
    bool Finish(QString* error);

private:
    bool RestoreBackup(QString* error);
};

// The files one command copies or moves: each one done at once, every one
// remembered so that all can be undone until the command finishes. The
// command runs it inside a PathUnit::Batch and flushes that before the
// record names the new places.
class TCopyBatch {
public:
    // Copies (or moves) src to dst; a file at dst is never replaced, and
    // one that holds src's bytes counts as taken. False with the reason
    // when nothing was done. *itself tells a dst that is src itself (its
    // folder spelled otherwise): taken, though nothing was copied or moved.
    bool Copy(const QString& src, const QString& dst, bool move, QString* error, bool* itself = nullptr);
    // A file that should have been taken and was not, and why.
    void Fail(const QString& file, const QString& reason) { Failures << file + QStringLiteral(": ") + reason; }
    QStringList Failures;
    // Files left where they are because no address can name them.
    QStringList LeftOut;

    // Asked before each file; true ends the batch (the user cancelled).
    std::function<bool()> Cancelled;
    bool WasCancelled() const { return cancelled_; }
    bool CheckCancel() {
        if (!cancelled_ && Cancelled && Cancelled()) cancelled_ = true;
        return cancelled_;
    }

    // Whether this batch took the file src (copied, moved or found taken).
    bool Took(const QString& src) const { return bySource_.contains(src.toCaseFolded()); }
    // Where this batch moved the file src, empty when it did not move it.
    QString MovedTo(const QString& src) const;
    // The moves whose sources are to go once the record names their targets.
    QList<QPair<QString, QString>> Moves() const;

    // Copies removed and moved files put back, last first; false with the
    // reasons when some file could not be.
    bool Undo(QString* error);
    // Sources of moved files deleted; false with the reasons of those kept.
    bool Finish(QString* error);

private:
    struct Step {
        TMove move;
        bool isMove = false;
    };
    QList<Step> done_;
    QHash<QString, qsizetype> bySource_;  // case-folded source to its step
    bool cancelled_ = false;
};

// The old names a move is to remove once the record names the new ones,
// kept with the catalogue's own files (a folder beside its database), one
// note per document. A program killed after storing the record leaves it
// there, and the command run again for that document removes what it
// lists. A note lists, for each folder a move took files from, the folder
// they went to and each file's name and identity; it can only ever remove
// a name in the folder moved from, which the record no longer names, that
// is still the file the move noted, and whose bytes the record's own new
// file (proved another file) holds. A note that is not a regular file of
// bounded size, or not one this program wrote, is left alone.
namespace MoveNote {

// The folder of the notes of the catalogue whose tables directory this is.
QString Folder(const QString& tablesDir);

// What the record names: its directory (expanded) and its listed files.
struct Places {
    QString dir;
    QStringList listed;
};

// Writes (and flushes) the note of owner in folder, keeping the moves a
// note of the same owner there still waits for.
bool Write(const QString& folder, const QString& owner, const QList<QPair<QString, QString>>& moves, QString* error);
// Removes the old names that owner's note lists and the record allows;
// the note goes when nothing it lists is left to remove. Those that could
// not be removed are added to *kept; a note left alone is said in *refused.
void Finish(const QString& folder, const QString& owner, const Places& record, QString* kept, QString* refused);
// Removes owner's note (the move was taken back).
void Remove(const QString& folder, const QString& owner);

}  // namespace MoveNote
