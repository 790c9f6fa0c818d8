// Documents as a whole: deleting the current document, moving documents
// into another set, and copying or moving a document's files to another
// directory (a new disk edition) with the record pointed there.
//
// Copy and move never replaces a file; every file it takes is remembered,
// so that Cancel, a file that cannot be moved, or a record that cannot be
// stored puts everything back. A moved file keeps its old name until the
// record names the new one, and the new names are flushed to disk (once
// for the whole command) before the record is stored: a program killed at
// any moment leaves the record naming a place that holds the files. The
// old names still to remove are noted with the catalogue's own files, so
// that the command run again after such a kill removes them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QSqlQuery>

#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "FChangeSet.h"
#include "FCopyMove.h"
#include "FMain.h"
#include "FMainPrivate.h"
#include "FRastrType.h"
#include "FSKey.h"
#include "FileMove.h"
#include "LangVer.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "SqliteStatement.h"
#include "StringGrid.h"
#include "Transaction.h"
#include "UAddress.h"
#include "UCommon.h"

namespace {

QString FileNameOf(const QString& path) { return PathUnit::fileNamePart(path); }

// The application-starting cursor for as long as the command runs.
struct StartingCursor {
    StartingCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~StartingCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---------------------------------------------------------------- delete

void TFormMain::I_DeletefileClick() {
    if (!TableFile->Active() || TableFile->IsEmpty()) return;
    if (Prompt::MessageBox(Msg(580, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) != Prompt::IdYes)
        return;
    if (TableFile->IsEditing()) TableFile->Cancel();
    TableFile->Delete();
    LabelFileCount->setText(QString::number(FileCount()));
}

// ---------------------------------------------------------------- change set

void TFormMain::I_ChangesetClick() {
    bool all = false;
    if (!SelectionList.isEmpty()) {
        const int answer = Prompt::MessageBox(Msg(865, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                                              Prompt::Buttons::YesNoCancel);
        if (answer == Prompt::IdCancel) return;
        all = answer == Prompt::IdYes;
    } else if (Prompt::MessageBox(Msg(866, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                                  Prompt::Buttons::OKCancel) != Prompt::IdOK) {
        return;
    }
    if (!all && (!TableFile->Active() || TableFile->IsEmpty())) return;
    if (!DatabaseWords->Connected() && !DatabaseWords->Open()) return;

    TFormChangeSet dialog(this);
    {
        TSqliteStatement query;
        if (!query.Prepare(DatabaseWords->Handle(),
                           QStringLiteral("SELECT ID_01,SetName_01 FROM %1\norder by SetName_01").arg(Tbl::t01_set)) ||
            !query.exec()) {
            Prompt::MessageBox(query.errorText(), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return;
        }
        int row = 1;
        while (query.next()) {
            dialog.SG_SetList->SetRowCount(row + 1);
            dialog.SG_SetList->SetCells(0, row, query.value(0).toString());
            dialog.SG_SetList->SetCells(1, row, query.value(1).toString());
            ++row;
        }
        query.finish();
    }
    int row = -1;
    for (;;) {
        if (Prompt::RunModal(&dialog) != Prompt::IdOK) return;
        row = dialog.SG_SetList->Row();
        if (row >= 1) break;
    }
    const int newSet = dialog.SG_SetList->Cells(0, row).toInt();

    // Edits of the current document are stored first.
    PostAuthors();
    if (TableFile->IsEditing() && !TableFile->Post()) return;
    QList<int> ids;
    if (all) {
        for (const QString& key : SelectionList) {
            int id01 = 0, id02 = 0, id03 = 0;
            if (SplitFSKey(key, id01, id02, id03)) ids << id03;
        }
    } else {
        ids << Int(TableFile, Fld::Id_03);
    }
    // All documents move or none: a failure leaves the catalogue and the
    // selection as they were.
    QString failure;
    {
        TTransaction tr(DatabaseWords);
        if (!tr.Begun()) {
            failure = DatabaseWords->LastError();
        } else {
            QSqlQuery update(DatabaseWords->Connection());
            update.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?")
                               .arg(TDatabase::QuoteName(Tbl::t03_files), TDatabase::QuoteName(Fld::Id_01),
                                    TDatabase::QuoteName(Fld::Id_03)));
            for (int id03 : ids) {
                update.bindValue(0, newSet);
                update.bindValue(1, id03);
                if (!update.exec()) {
                    failure = TDatabase::ErrorText(update);
                    break;
                }
            }
            update.finish();
            if (failure.isEmpty() && !tr.Commit()) failure = DatabaseWords->LastError();
        }
    }
    if (!failure.isEmpty()) {
        Prompt::MessageBox(QStringLiteral("The set was not changed: %1").arg(failure), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
        return;
    }
    if (all) {
        SelectionList.clear();
        SelectionIndex = -1;
    }
    TableFile->Refresh();
    LabelFileCount->setText(QString::number(FileCount()));
    DS_FileDataChange();
}

// ---------------------------------------------------------------- copy and move

int TFormMain::CopyFiles(const QString& Source, const QString& Dest, const QString& Mask, bool Move,
                         TCopyBatch* Batch) {
    TCopyBatch own;
    TCopyBatch* batch = Batch ? Batch : &own;
    PathUnit::Batch files;
    const QString source = AddBackslash(Source), dest = AddBackslash(Dest);
    int count = 0;
    int leftOut = 0;
    for (const QString& name : PathUnit::listDirectory(source, Mask, PathUnit::Files, &leftOut)) {
        if (batch->CheckCancel()) break;
        QString error;
        bool itself = false;
        if (!batch->Copy(source + name, dest + name, Move, &error, &itself))
            batch->Fail(source + name, error);
        else if (!itself)
            ++count;
    }
    // Such a name, put after the directory, would name another file.
    if (leftOut > 0)
        batch->LeftOut << source + Mask + QStringLiteral(": ") +
                              PathUnit::leftOutNote(leftOut, QStringLiteral("file"), QStringLiteral("files"),
                                                    leftOut == 1 ? QStringLiteral("left where it is")
                                                                 : QStringLiteral("left where they are"));
    if (!Batch) {
        QString kept;
        if (!files.Sync(&kept)) {
            own.Undo(&kept);
            Prompt::MessageBox(kept, Prompt::DlgType::Error, Prompt::Buttons::OK);
            return 0;
        }
        if (!own.Finish(&kept)) Prompt::MessageBox(kept, Prompt::DlgType::Error, Prompt::Buttons::OK);
    }
    return count;
}

namespace {

// What the record names with its directory dir (expanded; stored as base)
// and its file list.
MoveNote::Places RecordPlaces(const QString& dir, const QString& base, const QStringList& list) {
    MoveNote::Places places{dir, {}};
    for (const QString& item : list) places.listed << ExpandAddress(item, base);
    return places;
}

}  // namespace

void TFormMain::I_CopymoveClick() {
    if (!TableFile->Active()) return;
    PostAuthors();
    if (TableFile->IsEditing() && !TableFile->Post()) return;
    const QString storedDir = TableFile->IsEmpty() ? QString() : Text(TableFile, Fld::Directory_03);
    const QString sourceDir = ExpandAddress(storedDir);
    TFormCopyMove dialog(this);
    dialog.SourceDir = sourceDir;
    QString dest;
    for (;;) {
        if (Prompt::RunModal(&dialog) != Prompt::IdOK) return;
        if (sourceDir.isEmpty()) {
            Prompt::MessageBox(Msg(470, lfUpperFirst | lfPeriod), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return;
        }
        if (!TakeTypedAddress(dialog.CB_destination->currentText().trimmed(), dest)) continue;
        if (dest.startsWith(u'#') || dest.startsWith(u'@')) dest = ExpandAddress(dest);
        if (!dest.isEmpty()) break;
        Prompt::MessageBox(Msg(1900, lfUpperFirst | lfPeriod), Prompt::DlgType::Warning, Prompt::Buttons::OK);
    }
    dest = AddBackslash(dest);
    if (!PathUnit::directoryExists(dest)) {
        if (Prompt::MessageBox(Msg(430, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                               Prompt::Buttons::YesNo) != Prompt::IdYes)
            return;
        if (!PathUnit::createDir(dest)) {
            Prompt::MessageBox(Msg(440, lfUpperFirst | lfPeriod), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return;
        }
    }
    const bool bitmapsMove = dialog.CB_BitmapsMove->isChecked(), textMove = dialog.CB_TextMove->isChecked();
    const QString movedOrCopied = bitmapsMove ? Msg(1060) : Msg(260);
    QString rasterType;
    if (dialog.CB_Bitmaps->isChecked()) {
        rasterType = Text(TableFile, Fld::RastrType_03).trimmed();
        if (rasterType.isEmpty()) rasterType = SelectRasterType(true);
    }

    StartingCursor cursor;
    PathUnit::Batch files;
    QProgressDialog progress(LangMessage(265, lfUpperFirst), QStringLiteral("Cancel"), 0, 0, this);
    progress.setObjectName(QStringLiteral("CopyMoveProgress"));
    progress.setWindowTitle(LangMessage(265, lfUpperFirst));
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    TCopyBatch batch;
    int steps = 0;
    batch.Cancelled = [&progress, &steps] {
        progress.setValue(++steps % 100);
        QCoreApplication::processEvents();
        return progress.wasCanceled();
    };

    QStringList items;
    for (int i = 0; i < ListFiles->count(); ++i) items << ListFiles->item(i)->text();
    // Old names that a run killed after storing the record left go first:
    // the record names their new places.
    const QString owner = DatabaseWords->Path() + u'|' + QString::number(Int(TableFile, Fld::Id_03));
    const QString noteFolder = MoveNote::Folder(DatabaseWords->Path());
    QString kept, leftAlone;
    MoveNote::Finish(noteFolder, owner, RecordPlaces(sourceDir, storedDir, items), &kept, &leftAlone);
    if (!leftAlone.isEmpty()) Prompt::MessageBox(leftAlone, Prompt::DlgType::Warning, Prompt::Buttons::OK);

    QStringList messages;
    const bool bitmaps = dialog.CB_Bitmaps->isChecked() && !rasterType.isEmpty();
    if (bitmaps) {
        CopyFiles(sourceDir, dest, QStringLiteral("*.scr"), bitmapsMove, &batch);
        const int n = CopyFiles(sourceDir, dest, QStringLiteral("*.") + rasterType, bitmapsMove, &batch);
        messages << QString::number(n) + Msg(150, lfBlankBefore) +
                        (n > 1 ? Msg(1420, lfBlankAfter) : Msg(1850, lfBlankAfter)) + movedOrCopied;
    }
    const bool textFiles = dialog.CB_Text->isChecked() && !items.isEmpty();
    bool itemsChanged = false;
    if (textFiles) {
        int n = CopyFiles(sourceDir, dest, QStringLiteral("*.txt"), bitmapsMove, &batch);
        for (QString& item : items) {
            if (batch.CheckCancel()) break;
            const QString file = ExpandAddress(item, storedDir);
            // A listed page text went with the page texts above.
            if (!batch.Took(file)) {
                if (!PathUnit::fileExists(file)) continue;
                QString error;
                bool itself = false;
                if (!batch.Copy(file, dest + FileNameOf(file), textMove, &error, &itself)) {
                    batch.Fail(file, error);
                    continue;
                }
                if (!itself) ++n;
            }
            // The list follows a file that was given its new place, though
            // its old name stays until the record is stored.
            if (const QString moved = batch.MovedTo(file); !moved.isEmpty()) {
                item = UnmapAddress(moved);
                itemsChanged = true;
            }
        }
        messages << QString::number(n) + Msg(750, lfBlankBefore) +
                        (n > 1 ? Msg(1421, lfBlankAfter) : Msg(1851, lfBlankBefore | lfBlankAfter)) + movedOrCopied;
    }
    progress.close();

    const bool storeDir = dialog.CB_FileSystem->isChecked();
    const bool storeList = textFiles && itemsChanged;
    const bool moving = (bitmapsMove && (bitmaps || textFiles)) || (textMove && textFiles);
    // A listed page text that failed with the page texts failed twice.
    QStringList notTaken = batch.Failures + batch.LeftOut;
    notTaken.removeDuplicates();
    const QString notTakenList = QStringLiteral("Not taken:\n") + notTaken.join(u'\n');
    bool noted = false;  // whether this move noted the old names to remove
    const auto undo = [&](const QString& why, Prompt::DlgType type) {
        QString trouble = kept;
        const bool back = batch.Undo(&trouble);
        if (noted) MoveNote::Remove(noteFolder, owner);
        Prompt::MessageBox(why + (trouble.isEmpty() ? QString() : QStringLiteral("\n\n") + trouble),
                           back && kept.isEmpty() ? type : Prompt::DlgType::Error, Prompt::Buttons::OK);
    };
    if (batch.WasCancelled()) {
        undo(QStringLiteral("Copy and move was cancelled: the files are where they were, and the record is unchanged."),
             Prompt::DlgType::Information);
        return;
    }
    // A move is done whole or not at all, and the record follows only
    // files that are all there: a file left behind would be lost to it.
    if (!batch.Failures.isEmpty() && (moving || storeDir)) {
        undo(QStringLiteral("Copy and move was not done: the files are where they were, and the record is unchanged.\n\n") +
                 notTakenList,
             Prompt::DlgType::Error);
        return;
    }
    // The old names to remove are noted with the catalogue, so that a run
    // killed once the record is stored can be finished.
    if (const QList<QPair<QString, QString>> moves = batch.Moves(); (storeDir || storeList) && !moves.isEmpty()) {
        QString error;
        if (!MoveNote::Write(noteFolder, owner, moves, &error)) {
            undo(QStringLiteral("The list of old names to remove could not be written to %1 (%2): the files were put back "
                                "where they were, and the record is unchanged.")
                     .arg(noteFolder, error),
                 Prompt::DlgType::Error);
            return;
        }
        noted = true;
    }
    QString unflushed;
    if (!files.Sync(&unflushed)) {
        undo(unflushed + QStringLiteral("\nThe files were put back where they were, and the record is unchanged."),
             Prompt::DlgType::Error);
        return;
    }

    // The record names the new places in one step; when it cannot, the
    // files go back to where it names them.
    if (storeList || storeDir) {
        TTransaction tr(DatabaseWords);
        bool stored = tr.Begun() && EditFile();
        if (stored && storeList) {
            TField* f = FindFieldOrCreate(TableFile, Fld::FullName_03);
            stored = f && f->SetValue(items.isEmpty() ? QVariant() : QVariant(items.join(QStringLiteral("\r\n"))));
        }
        if (stored && storeDir) {
            TField* f = FindFieldOrCreate(TableFile, Fld::Directory_03);
            stored = f && f->SetValue(UnmapAddress(dest));
        }
        stored = stored && TableFile->Post() && tr.Commit();
        if (!stored) {
            const QString reason = DatabaseWords->LastError();
            if (TableFile->IsEditing()) TableFile->Cancel();
            tr.Rollback();
            TableFile->Refresh();
            DS_FileDataChange();
            undo(QStringLiteral("The record could not be stored%1; the files were put back where they were.")
                     .arg(reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')'),
                 Prompt::DlgType::Error);
            return;
        }
        DS_FileDataChange();
    }
    // The note goes once every old name it lists is gone; one that is left
    // stays listed for the next run.
    QString left;
    if (batch.Finish(&left) && noted) {
        const QString recordDir = storeDir ? dest : sourceDir, base = storeDir ? UnmapAddress(dest) : storedDir;
        MoveNote::Finish(noteFolder, owner, RecordPlaces(recordDir, base, items), &left, nullptr);
    }
    if (!left.isEmpty()) kept += (kept.isEmpty() ? QString() : QStringLiteral("\n")) + left;

    for (const QString& m : messages) Prompt::MessageBox(m, Prompt::DlgType::Information, Prompt::Buttons::OK);
    if (!notTaken.isEmpty())
        Prompt::MessageBox(notTakenList, batch.Failures.isEmpty() ? Prompt::DlgType::Warning : Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
    if (!kept.isEmpty())
        Prompt::MessageBox(QStringLiteral("Copy and move did not finish: these originals are still there, and running it "
                                          "again removes them.\n") +
                               kept,
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
}
