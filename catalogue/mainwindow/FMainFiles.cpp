// The file list of the current document and its context commands (delete,
// change and rename or move a file link, open with the associated program),
// the lists of files of all sets or of one set, and the document's place in
// the selection.
//
// A rename or move keeps the disk and the catalogue in step: the link is
// posted right after the file operation, a post that fails moves the file
// back, a source is deleted only once the link to its copy is stored, and
// a file operation that fails changes no record.
#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <algorithm>
#include <vector>

#include "AsciiCase.h"
#include "Catalogue.h"
#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "FMain.h"
#include "FMainPrivate.h"
#include "FNameEdit.h"
#include "FSKey.h"
#include "FileMove.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "Shell.h"
#include "SqlDataSet.h"
#include "SqliteStatement.h"
#include "UAddress.h"
#include "UCommon.h"

// ---------------------------------------------------------------- the line and the dialog

int TFormMain::FileCommandLine() {
    if (ListFiles->count() == 0) return -1;
    const QList<QListWidgetItem*> selected = ListFiles->selectedItems();
    if (!selected.isEmpty()) return ListFiles->row(selected.constFirst());
    ListFiles->setCurrentRow(0);
    return 0;
}

bool TFormMain::AskFileName(QString& name) {
    const QPoint place = frameGeometry().topLeft() + QPoint(16, 415);
    QString value = name;
    if (MainHooks::EditFileName) {
        if (!MainHooks::EditFileName(this, place, value)) return false;
    } else {
        TFileNameEdit dialog(this);
        dialog.ShowDirButton(true);
        dialog.move(place);
        dialog.EditName->setText(value);
        if (dialog.RunModal() != Prompt::IdOK) return false;
        value = dialog.EditName->text();
    }
    if (!TakeTypedAddress(value.trimmed(), value) || value.isEmpty()) return false;
    name = value;
    return true;
}

// ---------------------------------------------------------------- the context commands

void TFormMain::Deletefile1Click() {
    const int index = FileCommandLine();
    if (index < 0) return;
    const QString line = ListFiles->item(index)->text();
    if (Prompt::MessageBox(Msg(340, lfUpperFirst | lfBlankAfter) + line + Msg(830, lfQuestion | lfBlankBefore),
                           Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) != Prompt::IdYes)
        return;
    if (!EditFile()) return;
    delete ListFiles->takeItem(index);
    StoreFileList();
    ListFilesClick();
    if (TableFile->Post()) return;
    // Refused (and reported): the stored list is shown again.
    TableFile->Cancel();
    DS_FileDataChange();
}

void TFormMain::Renamefile1Click() {
    const int index = FileCommandLine();
    if (index < 0) return;
    // Edits of the document are stored first, so that a link that cannot
    // be stored takes nothing else with it.
    if (!TableFile->CheckBrowseMode()) return;
    QString name = ListFiles->item(index)->text();
    for (;;) {
        if (!AskFileName(name)) return;
        const QString path = ExpandAddress(name, Text(TableFile, Fld::Directory_03));
        if (PathUnit::fileExists(path) ||
            Prompt::MessageBox(Msg(750, lfUpperFirst | lfBlankAfter) + name + Msg(530, lfPeriod | lfBlankBefore) +
                                   Msg(20, lfUpperFirst | lfQuestion | lfBlankBefore),
                               Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) == Prompt::IdYes)
            break;
    }
    SetFileLink(index, name);
}

void TFormMain::Movefile1Click() {
    const int index = FileCommandLine();
    if (index < 0) return;
    const QString dirField = Text(TableFile, Fld::Directory_03);
    const QString src = ExpandAddress(ListFiles->item(index)->text().trimmed(), dirField);
    if (!PathUnit::fileExists(src)) {
        Warn(QStringLiteral("File ") + src + QStringLiteral(" does not exist."));
        return;
    }
    if (!TableFile->CheckBrowseMode()) return;
    const QString srcDir = DirectoryPart(src);
    QString name = src;
    for (;;) {
        if (!AskFileName(name)) return;
        // The dialog shows and takes the expanded form: the link keeps the
        // stored form, and the file work uses its expansion.
        const QString stored = UnmapAddress(name);
        const QString target = ExpandAddress(stored, dirField);
        const QString newDir = DirectoryPart(target);

        if (AsciiUpper(srcDir) == AsciiUpper(newDir)) {
            QString error;
            if (!PathUnit::renameFile(src, target, &error)) {
                Warn(Msg(480, lfUpperFirst | lfBlankAfter) + srcDir + Msg(1844, lfPeriod | lfBlankBefore));
                continue;
            }
            if (!SetFileLink(index, stored) && !PathUnit::renameFile(target, src, &error))
                Warn(QStringLiteral("The file %1 could not be moved back to %2. %3").arg(target, src, error));
            return;
        }

        // The same file by another path (a mapped drive, a link, another
        // spelling): copying it onto itself would lose it. Two paths are one
        // file until proved two: on FUSE media two spellings of one entry
        // carry different file numbers.
        if (PathUnit::fileExists(target) && PathUnit::compareEntries(src, target) != PathUnit::Entries::Two) {
            Warn(QStringLiteral("File ") + target + QStringLiteral(" is the file ") + src +
                 QStringLiteral(" itself: it cannot be moved onto itself."));
            continue;
        }
        if (!PathUnit::directoryExists(newDir)) PathUnit::createDir(newDir);
        if (!PathUnit::directoryExists(newDir)) {
            Warn(QStringLiteral("Directory ") + newDir + QStringLiteral(" does not exist."));
            return;
        }
        bool replace = false;
        if (PathUnit::fileExists(target)) {
            const int answer = Prompt::MessageBox(Msg(750, lfUpperFirst | lfBlankAfter) + target +
                                                      Msg(650, lfPeriod | lfBlankBefore) + u'\n' +
                                                      Msg(1386, lfUpperFirst | lfQuestion),
                                                  Prompt::DlgType::Confirmation, Prompt::Buttons::YesNoCancel);
            if (answer == Prompt::IdNo) continue;
            if (answer != Prompt::IdYes) return;
            replace = true;
        }
        TMove move;
        move.src = src;
        move.dst = target;
        QString error;
        if (!move.Run(replace, error)) {
            Warn(Msg(480, lfUpperFirst | lfBlankAfter) + newDir + Msg(1842, lfPeriod | lfBlankBefore) + u'\n' + error);
            return;
        }
        QString kept;
        if (SetFileLink(index, stored)) {
            if (!move.Finish(&kept))
                Warn(Msg(480, lfUpperFirst | lfBlankAfter) + DirectoryPart(src) + QStringLiteral(" (original)") +
                     Msg(1843, lfPeriod | lfBlankBefore));
        } else if (!move.Undo(&kept)) {
            Warn(kept);
        }
        return;
    }
}

bool TFormMain::SetFileLink(int index, const QString& newName) {
    if (index < 0 || index >= ListFiles->count()) return false;
    if (!EditFile()) return false;
    ListFiles->item(index)->setText(newName);
    StoreFileList();
    // A relative or bare name says nothing about the document's directory.
    const QString part = DirectoryPart(newName);
    if (!part.isEmpty() && !newName.startsWith(u'.')) {
        const QString dir = AddBackslash(part);
        TField* field = FindFieldOrCreate(TableFile, Fld::Directory_03);
        const QString current = field ? field->AsString().trimmed() : QString();
        if (field && current.isEmpty())
            field->SetAsString(dir);
        else if (field && AsciiUpper(current) != AsciiUpper(dir) &&
                 Prompt::MessageBox(QStringLiteral("Change directory setting?"), Prompt::DlgType::Confirmation,
                                    Prompt::Buttons::YesNo) == Prompt::IdYes)
            field->SetAsString(dir);
    }
    ListFilesClick();
    if (TableFile->Post()) return true;
    // The post was refused (and reported): the document shows its stored
    // links again.
    TableFile->Cancel();
    DS_FileDataChange();
    return false;
}

void TFormMain::AssociatedProg1Click() {
    const int index = FileCommandLine();
    if (index < 0) return;
    const QString path = ExpandAddress(ListFiles->item(index)->text().trimmed(), Text(TableFile, Fld::Directory_03));
    if (!PathUnit::fileExists(path)) {
        Warn(QStringLiteral("File ") + path + QStringLiteral(" does not exist."));
        return;
    }
    Shell::Open(path);
}

// ---------------------------------------------------------------- file lists

TItemList TFormMain::BuildFileList(const QString& fieldName, const QString& where, bool withSets, bool* ok) {
    QString filter;
    if (withSets)
        filter = AsciiLower(Prompt::InputBox(Msg(1541, lfUpperFirst), Msg(1751, lfUpperFirst), QString())).trimmed();
    return Catalogue->FileList(fieldName, where, filter, withSets, ok);
}

void TFormMain::ShowFileList(const QString& fieldName, const QString& where, const QString& caption) {
    bool ok = false;
    const TItemList list = BuildFileList(fieldName, where, true, &ok);
    if (!ok) return;
    if (!MainHooks::ShowItemList) {
        MainHooks::NotPresent(QStringLiteral("The item list window"));
        return;
    }
    MainHooks::ShowItemList(caption, list, true);
}

void TFormMain::I_ListFilesClick() { ShowFileList(Fld::FullName_03, QString(), Msg(772, lfUpperFirst)); }

void TFormMain::I_ListFilesActualSetClick() {
    if (!Catalogue->PostPendingSet()) return;
    const int id01 = TableSet->Active() && !TableSet->IsEmpty() ? Int(TableSet, Fld::Id_01) : 0;
    ShowFileList(Fld::FullName_03, Fld::Id_01 + u'=' + QString::number(id01),
                 Msg(771, lfUpperFirst) + QString::number(id01));
}

// ---------------------------------------------------------------- selection and the Files page

void TFormMain::AddToSelection(int id01, int id02, int id03) { SelectionList.AddIfAbsent(MakeFSKey(id01, id02, id03)); }

void TFormMain::CB_SelectedClick() {
    if (!TableFile->Active() || TableFile->IsEmpty()) return;
    const QString key = MakeFSKey(Int(TableFile, Fld::Id_01), Int(TableFile, Fld::Id_02), Int(TableFile, Fld::Id_03));
    const qsizetype at = SelectionList.indexOf(key);
    if (CB_Selected->isChecked() && at < 0) {
        SelectionList.append(key);
    } else if (!CB_Selected->isChecked() && at >= 0) {
        SelectionList.removeAt(at);
        if (SelectionIndex == at)
            SelectionIndex = -1;
        else if (SelectionIndex > at)
            --SelectionIndex;
    }
}

void TFormMain::SystemPageControlChange() {
    if (SystemPageControl->currentWidget() != SheetFiles || !CB_open->isChecked() || ListFiles->count() != 1) return;
    ListFiles->setCurrentRow(0);
    I_FileViewClick();
}
