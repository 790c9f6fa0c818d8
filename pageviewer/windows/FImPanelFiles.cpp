// The control panel's page file commands: renaming a page (with its page
// text and script) or a whole series, deleting a page, saving the page on
// display as a BMP file or as the desktop wallpaper, and handing the page
// to the user's OCR program.
//
// A rename moves the page and its companions together or not at all, and a
// page table that refuses the new name gets the files moved back.
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include "AppDirs.h"
#include "FImPanel.h"
#include "FNameEdit.h"
#include "LangVer.h"
#include "PageFileOps.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "PathUnit.h"
#include "ProgramVariant.h"
#include "Prompt.h"
#include "Shell.h"
#include "TextFile.h"
#include "UAddress.h"
#include "UCommon.h"
#include "Wallpaper.h"

namespace {

void warn(const QString& text) { Prompt::MessageBox(text, Prompt::DlgType::Warning, Prompt::Buttons::OK); }

// The picture encoded as a Windows bitmap; empty when it cannot be.
QByteArray bmpBytes(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "BMP")) return {};
    return bytes;
}

}  // namespace

// Message id with its flags, and the reason on a line of its own.
void TFormImPanel::pageError(int id, const QString& reason) {
    QString text = LangMessage(id, lfUpperFirst | lfPeriod);
    if (!reason.isEmpty()) text += u'\n' + reason;
    warn(text);
}

// ---- Renaming

void TFormImPanel::Rename1Click() {
    if (!ImageWindow) return;
    const QRect f = ImageWindow->frameGeometry();
    RenamePageDialog(QPoint(f.left() + f.width() / 2, f.top() + f.height() / 2));
}

void TFormImPanel::RenamePageDialog(QPoint At) {
    const QString name = selectedName();
    if (name.isEmpty() || PageFileOps::Protected(PageDirectory + name)) return;
    TFileNameEdit dialog(this);
    dialog.CB_ListPosition->setChecked(KeepListPosition);
    dialog.move(At.x() - width() / 2, At.y() - height() / 2);
    dialog.EditName->setText(name);
    for (;;) {
        const int result = dialog.RunModal();
        KeepListPosition = dialog.CB_ListPosition->isChecked();
        if (result != Prompt::IdOK) return;
        const QString edited = dialog.EditName->text();
        if (edited == name) return;
        if (!PageFileOps::AcceptableName(edited)) {
            pageError(920, QString());
            continue;
        }
        const QString target = PageDirectory + edited;
        if (PathUnit::fileExists(target) && !PathUnit::sameFile(target, PageDirectory + name)) {
            warn(LangMessage(750, lfUpperFirst | lfBlankAfter) + edited + LangMessage(650, lfPeriod | lfBlankBefore) +
                 LangMessage(860, lfUpperFirst | lfPeriod | lfBlankBefore));
            continue;
        }
        RenamePage(edited);
        return;
    }
}

bool TFormImPanel::RenamePage(const QString& NewName) {
    const QString oldName = selectedName();
    const int i = PageList->currentIndex();
    if (oldName.isEmpty() || i <= 0) return false;
    if (!PageFileOps::AcceptableName(NewName)) {
        pageError(920, QString());
        return false;
    }
    // Details not yet saved belong to the old name's script.
    if (DetailsChanged) SaveDetails();
    QList<PageFileOps::Move> moved;
    QString error;
    if (!PageFileOps::RenamePage(PageDirectory, oldName, NewName, &moved, &error)) {
        pageError(920, error);
        return false;
    }
    const bool table = !ProgramVariant::IsViewer() && !PageTable.isEmpty();
    if (table) SetPageRecordFollowing(false);

    QStringList items = pageItems();
    items.removeAt(i);
    const int n = pageListSorted_ ? PageList::SortedPosition(items, NewName) : int(items.size());
    items.insert(n, NewName);
    setPageItems(items);
    // What is on display now lives under the new name, its open text too:
    // a save under the old name would leave the page's text behind.
    const QString oldPath = PageDirectory + oldName, newPath = PageDirectory + NewName;
    if (ShownPath.compare(oldPath, Qt::CaseInsensitive) == 0) ShownPath = newPath;
    if (DetailsPage.compare(oldPath, Qt::CaseInsensitive) == 0) DetailsPage = newPath;
    const QString oldText = PageList::CompanionFile(oldPath, QStringLiteral("txt"));
    const QString newText = PageList::CompanionFile(newPath, QStringLiteral("txt"));
    if (TextView) TextView->PageTextRenamed(oldText, newText);

    if (table) {
        if (!RenamePageRecord(oldName, NewName)) {
            QString back;
            if (!PageFileOps::MoveBack(moved, &back)) pageError(920, back);
            items.removeAt(n);
            items.insert(i, oldName);
            setPageItems(items);
            selectPage(i);
            if (ShownPath == newPath) ShownPath = oldPath;
            if (DetailsPage == newPath) DetailsPage = oldPath;
            if (TextView) TextView->PageTextRenamed(newText, oldText);
            SetPageRecordFollowing(true);
            return false;
        }
        SetPageRecordFollowing(true);
    }

    if (KeepListPosition) {
        const int last = PageList->count() - 1;
        const int k = std::min(i > n ? i + 1 : i, last);
        selectPage(k);
        LabelPage->setText(LangMessage(1230, lfUpperFirst | lfBlankAfter) + QString::number(k));
        ShowCurrentPage(nullptr);
        if (table) SyncPageRecord(PageList->currentText());
    } else {
        selectPage(n);
        LabelPage->setText(LangMessage(1230, lfUpperFirst | lfBlankAfter) + QString::number(n));
    }
    // The page still on display goes by its new name.
    if (ShownPath == newPath) captionPage(newPath, captionSize_);
    return true;
}

void TFormImPanel::RenameSeries1Click() {
    const QString prefix =
        Prompt::InputBox(QStringLiteral("Rename the series of bitmaps"), QStringLiteral("File name prefix"), QStringLiteral("_"));
    KeepListPosition = false;
    const QStringList copy = pageItems();
    if (copy.size() <= 1) return;
    const int n = int(copy.size()) - 1;
    const int digits = PageFileOps::SeriesDigits(n);
    // Each rename looks up names that do not exist yet: the directory is
    // listed once for the series, not once for each page.
    PathUnit::Batch batch;
    for (int i = 1; i <= n; ++i) {
        const QString& name = copy[i];
        if (PageFileOps::Protected(PageDirectory + name)) continue;
        const int j = PageList::IndexOfText(pageItems(), name);
        if (j <= 0) continue;
        selectPage(j);
        ShowCurrentPage(nullptr);
        RenamePage(PageFileOps::SeriesName(prefix, i, digits, name));
    }
}

// ---- Deleting

void TFormImPanel::PageDelete1Click() {
    const QString name = selectedName();
    const int i = PageList->currentIndex();
    if (Prompt::MessageBox(LangMessage(340, lfUpperFirst | lfBlankAfter) + name + u'?', Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) != Prompt::IdYes)
        return;
    if (i <= 0 || PageFileOps::Protected(PageDirectory + name)) return;
    const bool table = !ProgramVariant::IsViewer() && !PageTable.isEmpty();
    if (table) SetPageRecordFollowing(false);
    QFile page(PathUnit::toNative(PageDirectory + name));
    if (!page.remove()) {
        if (table) SetPageRecordFollowing(true);
        warn(QStringLiteral("Cannot delete %1: %2").arg(PageDirectory + name, page.errorString()));
        return;
    }
    QStringList items = pageItems();
    items.removeAt(i);
    setPageItems(items);
    selectPage(i > int(items.size()) - 1 ? 0 : i);
    if (table) DeletePageRecord(name);
    ShowCurrentPage(PageDelete1);
}

// ---- Bitmaps of the page on display

void TFormImPanel::SaveAsBMP1Click() {
    const QString name = selectedName();
    if (name.isEmpty() || !Image || Image->Picture().isNull()) return;
    const QString chosen = Prompt::SelectFolder(LangMessage(480, lfUpperFirst), PageDirectory);
    if (chosen.isEmpty()) return;
    const QString target = AddBackslash(chosen) + PageFileOps::BmpName(name);
    const QString page = PageDirectory + name;
    // A BMP page saved into its own directory would be overwritten by its
    // turned and scaled copy; another spelling of that directory is the
    // directory itself until proved otherwise.
    if (target.compare(page, Qt::CaseInsensitive) == 0 ||
        (PathUnit::fileExists(target) && PathUnit::compareEntries(target, page) != PathUnit::Entries::Two)) {
        warn(LangMessage(750, lfUpperFirst | lfBlankAfter) + target +
             QStringLiteral(" is the page itself; its copy is not saved over it."));
        return;
    }
    if (PathUnit::fileExists(target) &&
        Prompt::MessageBox(LangMessage(750, lfUpperFirst | lfBlankAfter) + target + LangMessage(650, lfPeriod | lfBlankBefore) +
                               LangMessage(1386, lfUpperFirst | lfQuestion | lfBlankBefore),
                           Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) != Prompt::IdYes)
        return;
    const QByteArray bytes = bmpBytes(Image->Picture());
    QString error;
    if (bytes.isEmpty()) error = QStringLiteral("The picture cannot be encoded as a bitmap");
    if (!error.isEmpty() || !TextFile::writeBytes(target, bytes, &error)) {
        Prompt::MessageBox(QStringLiteral("Cannot write %1: %2").arg(target, error), Prompt::DlgType::Error);
        return;
    }
    Prompt::MessageBox(LangMessage(140, lfUpperFirst | lfBlankAfter) + target, Prompt::DlgType::Information,
                       Prompt::Buttons::OK);
    focusPageList();
}

void TFormImPanel::Wall1Click() {
    if (!Image || Image->Picture().isNull()) return;
    if (!Wallpaper::Supported()) {
        Prompt::MessageBox(QStringLiteral("Setting the wallpaper is not present on this desktop."),
                           Prompt::DlgType::Information, Prompt::Buttons::OK);
        return;
    }
    const QString dir = FindAppDataDirectory(QStringLiteral("Lumivardex"));
    const QString target = dir + QStringLiteral("Lumivardex.BMP");
    const QByteArray bytes = bmpBytes(Image->Picture());
    QString error;
    if (bytes.isEmpty()) error = QStringLiteral("The picture cannot be encoded as a bitmap");
    else if (!PathUnit::directoryExists(dir) && !PathUnit::forceDirectories(dir))
        error = QStringLiteral("The directory %1 cannot be created").arg(dir);
    if (!error.isEmpty() || !TextFile::writeBytes(target, bytes, &error) || !Wallpaper::Set(target, &error)) {
        Prompt::MessageBox(QStringLiteral("Cannot set %1 as the wallpaper: %2").arg(target, error), Prompt::DlgType::Error);
        return;
    }
    focusPageList();
}

// ---- OCR

void TFormImPanel::ProcessOCR1Click() {
    if (OCRProgram.isEmpty()) return;
    if (!PathUnit::fileExists(OCRProgram)) {
        warn(LangMessage(910, lfUpperFirst | lfBlankAfter) + OCRProgram);
        return;
    }
    // The page travels as one argument, blanks and all.
    Shell::Execute(OCRProgram, {PathUnit::toNative(PageDirectory + selectedName())});
}
