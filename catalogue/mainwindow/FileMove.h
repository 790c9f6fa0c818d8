// Moving and copying a document's files without losing one. A moved file
// gets its new name beside its old one (a second link within a file
// system; across file systems, or where links are not made, a copy under
// a temporary name until whole), and the old name goes only once the
// catalogue stores the new place: a program killed at any moment leaves
// the file under the name the record gives. Everything done can be taken
// back while the record is not stored.
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One file moved from src to dst, and how to take the move back.
struct TMove {
    QString src, dst;
    QString backup;  // the file that was at dst, set aside until the link is stored
    bool linked = false, copied = false;

    // Gives src its new name dst (dst set aside first when it is to be
    // replaced); false with the reason when nothing was done. A dst that is
    // already another name of src (a move cut short) counts as done.
    bool Run(bool replace, QString& error);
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
    // Copies (or moves) src to dst; a file at dst is never replaced. False
    // with the reason when nothing was done.
    bool Copy(const QString& src, const QString& dst, bool move, QString* error);
    // A file that was not taken, and why; named in the closing message.
    void Fail(const QString& file, const QString& reason) { Failures << file + QStringLiteral(": ") + reason; }
    QStringList Failures;

    // Asked before each file; true ends the batch (the user cancelled).
    std::function<bool()> Cancelled;
    bool WasCancelled() const { return cancelled_; }
    bool CheckCancel() {
        if (!cancelled_ && Cancelled && Cancelled()) cancelled_ = true;
        return cancelled_;
    }

    // Where this batch took the file src, empty when it did not.
    QString DestinationOf(const QString& src) const;

    // Copies removed and moved files put back, last first; false with the
    // reasons when some file could not be.
    bool Undo(QString* error);
    // Sources of files copied across file systems deleted; false with the
    // reasons of those kept.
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
