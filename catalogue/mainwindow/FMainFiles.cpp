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

namespace {

// The extension of a file name without its dot, empty when it has none.
QStringView ExtensionView(QStringView file) {
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype dir = qMax(qMax(file.lastIndexOf(u'\\'), file.lastIndexOf(u'/')), file.lastIndexOf(u':'));
    return dot > dir ? file.sliced(dot + 1) : QStringView();
}

// A file of a file list and a document that lists it.
struct TFileUse {
    int file;
    qint32 id01, id02, id03;
};

// The distinct names of a file list, each found by its text without a
// string built for every line: open addressing over indexes into the names.
class TNameTable {
public:
    TNameTable() : slots_(1024, -1) {}
    // The index of name, which is added when it is new.
    int IndexOf(QStringView name) {
        const size_t hash = qHash(name, 0);
        const size_t mask = slots_.size() - 1;
        size_t slot = hash & mask;
        for (int at; (at = slots_[slot]) >= 0; slot = (slot + 1) & mask)
            if (hashes_[static_cast<size_t>(at)] == hash && QStringView(names_[static_cast<size_t>(at)]) == name)
                return at;
        const int at = static_cast<int>(names_.size());
        names_.push_back(name.toString());
        hashes_.push_back(hash);
        if (names_.size() * 2 > slots_.size())
            Rehash(slots_.size() * 2);
        else
            slots_[slot] = at;
        return at;
    }
    std::vector<QString>& Names() { return names_; }

private:
    void Rehash(size_t size) {
        slots_.assign(size, -1);
        const size_t mask = size - 1;
        for (size_t i = 0; i < names_.size(); ++i) {
            size_t slot = hashes_[i] & mask;
            while (slots_[slot] >= 0) slot = (slot + 1) & mask;
            slots_[slot] = static_cast<int>(i);
        }
    }

    std::vector<int> slots_;  // -1 where empty
    std::vector<QString> names_;
    std::vector<size_t> hashes_;
};

}  // namespace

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
    value = value.trimmed();
    if (value.isEmpty()) return false;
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
        // spelling): copying it onto itself would lose it.
        if (PathUnit::sameFile(src, target)) {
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
    TItemList result;
    if (ok) *ok = false;
    QString filter;
    if (withSets)
        filter = AsciiLower(Prompt::InputBox(Msg(1541, lfUpperFirst), Msg(1751, lfUpperFirst), QString())).trimmed();
    QString sql = QStringLiteral("SELECT ") + TDatabase::QuoteName(fieldName);
    if (withSets) sql += QStringLiteral(", %1, %2, %3").arg(Fld::Id_01, Fld::Id_02, Fld::Id_03);
    sql += QStringLiteral(" FROM ") + Tbl::t03_files;
    if (!where.isEmpty()) sql += QStringLiteral("\nWHERE ") + where;
    if (!DatabaseWords->Connected() && !DatabaseWords->Open()) return result;
    TSqliteStatement query;
    if (!query.Prepare(DatabaseWords->Handle(), sql) || !query.exec()) {
        Prompt::MessageBox(query.errorText(), Prompt::DlgType::Error, Prompt::Buttons::OK);
        return result;
    }
    TNameTable names;
    // Every (file, document) pair in the order read; grouped per file once
    // the names are sorted.
    std::vector<TFileUse> uses;
    while (query.next()) {
        QString memo = query.value(0).toString();
        if (memo.isEmpty()) continue;
        // Lowered once as a whole: the lines are views into it, and only a
        // name not seen before is copied out.
        AsciiLowerInPlace(memo);
        const QStringView text(memo);
        const qsizetype size = text.size();
        qsizetype from = 0;
        while (from < size) {
            qsizetype to = from;
            while (to < size && text[to] != u'\n' && text[to] != u'\r') ++to;
            const QStringView name = text.sliced(from, to - from);
            from = to + 1;
            if (name.isEmpty()) continue;
            if (!filter.isEmpty()) {
                const QStringView ext = ExtensionView(name);
                if (ext.isEmpty() || !filter.contains(ext)) continue;
            }
            const int file = names.IndexOf(name);
            if (withSets)
                uses.push_back({file, static_cast<qint32>(query.key(1)), static_cast<qint32>(query.key(2)),
                                static_cast<qint32>(query.key(3))});
        }
    }
    if (query.failed()) {
        Prompt::MessageBox(query.errorText(), Prompt::DlgType::Error, Prompt::Buttons::OK);
        return result;
    }
    query.finish();
    std::vector<QString>& list = names.Names();
    const int count = static_cast<int>(list.size());
    // Sorted without regard to case: each name is folded once, not on every
    // comparison; a name in ASCII is folded already (lowered above).
    std::vector<std::pair<QString, int>> order;
    order.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QString& n = list[static_cast<size_t>(i)];
        const bool ascii = std::all_of(n.cbegin(), n.cend(), [](QChar c) { return c.unicode() < 0x80; });
        order.emplace_back(ascii ? n : n.toCaseFolded(), i);
    }
    std::sort(order.begin(), order.end(), [&list](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : list[static_cast<size_t>(a.second)] < list[static_cast<size_t>(b.second)];
    });
    result.Items.reserve(count);
    for (const auto& entry : order) result.Items << std::move(list[static_cast<size_t>(entry.second)]);
    if (withSets) {
        // Each file's documents sized exactly, then filled in the order read.
        std::vector<int> rank(static_cast<size_t>(count)), fill(static_cast<size_t>(count), 0);
        for (int r = 0; r < count; ++r) rank[static_cast<size_t>(order[static_cast<size_t>(r)].second)] = r;
        std::vector<int> perFile(static_cast<size_t>(count), 0);
        for (const TFileUse& u : uses) ++perFile[static_cast<size_t>(u.file)];
        result.Sets.resize(count);
        for (int i = 0; i < count; ++i) {
            TFileSetList& set = result.Sets[rank[static_cast<size_t>(i)]];
            const int n = perFile[static_cast<size_t>(i)];
            set.Ids.resize(n);
        }
        for (const TFileUse& u : uses) {
            TFileSetList& set = result.Sets[rank[static_cast<size_t>(u.file)]];
            set.Ids[fill[static_cast<size_t>(u.file)]++] = {u.id01, u.id02, u.id03};
        }
    }
    if (ok) *ok = true;
    return result;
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
