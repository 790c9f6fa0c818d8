// Jumping to a set or a document: the pick lists that drop over the name
// fields, making a document current by its ids or by its entry in the
// selection, and the Find file system command that fills the selection.
#include <QCollator>
#include <QListWidget>
#include <QVariant>

#include "CatalogueDB.h"
#include "DBControls.h"
#include "Catalogue.h"
#include "CatalogueFields.h"
#include "FMain.h"
#include "FSKey.h"
#include "MainHooks.h"
#include "Prompt.h"
#include "SqlDataSet.h"

// What a pick-list entry stands for: the set's Id_01, or the document's
// Id_03 and Id_02.
struct TIntegerObj {
    qint32 Id = 0;
    qint32 Id02 = 0;
};
// Registers the struct with Qt's meta-type system, which QVariant::fromValue and
// value<TIntegerObj>() need to store it in an item and read it back.
Q_DECLARE_METATYPE(TIntegerObj)

namespace {

// Entries sort by their text as the user reads it: without regard to case.
class TPickItem : public QListWidgetItem {
public:
    TPickItem(const QString& text, TIntegerObj obj) : QListWidgetItem(text) {
        setData(Qt::UserRole, QVariant::fromValue(obj));
    }
    // Used whenever the list sorts its items. The collator is built once and shared by every
    // comparison, and it ignores case, so "alpha" sorts before "Beta".
    bool operator<(const QListWidgetItem& other) const override {
        static const QCollator collator = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        return collator.compare(text(), other.text()) < 0;
    }
};

QString SqlTable(const QString& fileName) { return TDatabase::QuoteName(TDatabase::SqlTableName(fileName)); }

}  // namespace

// Mode 2 matches neither branch of SelectListChoose, so a list left in this state leads to no
// record.
void TFormMain::ClearSelectList() {
    SelectList->clear();
    SelectMode = 2;
}

// The list covers the field's width. Its height is at least the field's height and at most 14 text
// lines plus 8 pixels, cut to the room below the field less 4. For example, with a line spacing of
// 16 the limit is 232. At y 400 in an area 500 high the room is 96, and with a 22-pixel field the
// result is 96.
void TFormMain::PlaceSelectList(QWidget* over) {
    QWidget* area = centralWidget();
    const QPoint p = over->mapTo(area, QPoint(0, 0));
    const int rows = SelectList->fontMetrics().lineSpacing() * 14 + 8;
    SelectList->setGeometry(p.x(), p.y(), over->width(), qMax(over->height(), qMin(rows, area->height() - p.y() - 4)));
    SelectList->raise();
}

// If the query fails, the function returns with the list empty, not shown, and in mode 2. Each
// entry reads "name[id]" and carries the set's id.
void TFormMain::BtnSelectSetClick() {
    ClearSelectList();
    PlaceSelectList(DBEditSetName);
    Query1->Close();
    Query1->ClearParams();
    Query1->SQL().clear();
    Query1->SQL() << QStringLiteral("SELECT %1,%2 FROM %3").arg(Fld::Id_01, Fld::SetName_01, SqlTable(CatalogueDB::SetTable));
    if (!Query1->Open()) return;
    for (Query1->First(); !Query1->Eof(); Query1->Next()) {
        const int id = Query1->Field(0)->AsInteger();
        SelectList->addItem(new TPickItem(Query1->Field(1)->AsString() + u'[' + QString::number(id) + u']', {id, 0}));
    }
    Query1->Close();
    SelectMode = 0;
    SelectList->setCurrentRow(-1);
    SelectList->show();
    SelectList->setFocus(Qt::OtherFocusReason);
}

// Returns early when the pending set cannot be posted, before the list is touched.
void TFormMain::BtnSelectFileClick() {
    if (!Catalogue->PostPendingSet()) return;
    ClearSelectList();
    PlaceSelectList(DBEditFileName);
    Query1->Close();
    Query1->ClearParams();
    Query1->SQL().clear();
    Query1->SQL() << QStringLiteral("SELECT max(%1) FROM %2").arg(Fld::Id_03, SqlTable(CatalogueDB::FileTable));
    if (!Query1->Open()) return;
    // The number of digits in the largest document id. For example, with a largest id of 1234 the
    // width is 4, so id 7 is shown as "[   7]", padded on the left.
    const int width = static_cast<int>(QString::number(Query1->Field(0)->AsLargeInt()).size());
    Query1->Close();
    // Uses the current set, or 0 when the set table is closed or empty. In that case only
    // documents of set 0 are listed.
    const int set = TableSet->Active() && !TableSet->IsEmpty()
                        ? TableSet->FindField(Fld::Id_01)->AsInteger()
                        : 0;
    Query1->SQL().clear();
    Query1->SQL() << QStringLiteral("SELECT %1,%2,%3,%4,%5 FROM %6")
                         .arg(Fld::Id_01, Fld::Id_02, Fld::Id_03, Fld::Name_03, Fld::Year_03,
                              SqlTable(CatalogueDB::FileTable))
                  << QStringLiteral("WHERE %1=:set").arg(Fld::Id_01);
    Query1->SetParamByName(QStringLiteral("set"), set);
    if (!Query1->Open()) return;
    for (Query1->First(); !Query1->Eof(); Query1->Next()) {
        const int id02 = Query1->Field(1)->AsInteger();
        const int id03 = Query1->Field(2)->AsInteger();
        const QString text = Query1->Field(3)->AsString() + QStringLiteral(" (") + Query1->Field(4)->AsString() +
                             QStringLiteral(") [") + QStringLiteral("%1").arg(id03, width) + u']';
        SelectList->addItem(new TPickItem(text, {id03, id02}));
    }
    Query1->Close();
    Query1->ClearParams();
    SelectMode = 1;
    SelectList->setCurrentRow(-1);
    SelectList->show();
    SelectList->setFocus(Qt::OtherFocusReason);
}

// The list is hidden before anything else, so it closes even when nothing is chosen. Only the
// first selected entry is used, and PostAuthors runs before the cursor moves. In mode 1 the key is
// the current set's id together with the entry's Id02 and Id. The chosen entry is deleted
// afterwards, which takes it out of the list.
void TFormMain::SelectListChoose() {
    SelectList->hide();
    const QList<QListWidgetItem*> chosen = SelectList->selectedItems();
    if (chosen.isEmpty()) return;
    QListWidgetItem* item = chosen.constFirst();
    const auto obj = item->data(Qt::UserRole).value<TIntegerObj>();
    PostAuthors();
    bool found = false;
    if (SelectMode == 0) {
        found = TableSet->FindKey({obj.Id});
        DBEditSetName->setFocus(Qt::OtherFocusReason);
    } else if (SelectMode == 1) {
        const int set = TableSet->FindField(Fld::Id_01)->AsInteger();
        found = TableFile->FindKey({set, obj.Id02, obj.Id});
        DBEditFileName->setFocus(Qt::OtherFocusReason);
    }
    if (!found) Prompt::MessageBox(QStringLiteral("Selecting error"), Prompt::DlgType::Error, Prompt::Buttons::OK);
    delete item;
}

// Both tables must be open. The file lookup runs only after the set was found, and the result is
// true only when both lookups succeed.
bool TFormMain::GoToFileSystem(int id01, int id02, int id03) {
    if (!TableSet->Active() || !TableFile->Active()) return false;
    PostAuthors();
    // The set's first document is passed over unseen: only the document
    // gone to (or the set's first when it is missing) is shown, once.
    TableFile->DisableControls();
    const bool found = TableSet->FindKey({id01}) && TableFile->FindKey({id01, id02, id03});
    TableFile->EnableControls();
    return found;
}

// Out-of-range indexes change nothing. Otherwise SelectionIndex is cleared first and is set to
// index only on success. An entry that cannot be parsed is reported and kept. An entry whose
// document is not found is removed. For example, if index 2 is removed while SelectionIndex is 5,
// SelectionIndex becomes 4.
bool TFormMain::GoToSelectionItem(int index) {
    if (index < 0 || index >= SelectionList.size()) return false;
    SelectionIndex = -1;
    int id01 = 0, id02 = 0, id03 = 0;
    if (!SplitFSKey(SelectionList[index], id01, id02, id03)) {
        Prompt::MessageBox(QStringLiteral("'%1' is not a valid document key").arg(SelectionList[index]),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return false;
    }
    if (GoToFileSystem(id01, id02, id03)) {
        SelectionIndex = index;
        return true;
    }
    SelectionList.removeAt(index);
    // Moving to the entry's set may have shown a selected document
    // further down; its position moves up with the removal.
    if (SelectionIndex > index) --SelectionIndex;
    return false;
}

// As a side effect, this sets SelectionIndex to the key's position in the list, or -1 when it is
// not there. An empty list returns false and leaves SelectionIndex unchanged.
bool TFormMain::IsSelected(int id01, int id02, int id03) {
    if (SelectionList.isEmpty()) return false;
    SelectionIndex = static_cast<int>(SelectionList.indexOf(MakeFSKey(id01, id02, id03)));
    return SelectionIndex >= 0;
}

void TFormMain::I_findFileClick() {
    if (!MainHooks::FindFileSystems) {
        MainHooks::NotPresent(QStringLiteral("The search dialog"));
        return;
    }
    const QStringList keys = MainHooks::FindFileSystems(this);
    // An empty result keeps the previous selection. A non-empty result replaces it, and the cursor
    // goes to its first entry.
    if (keys.isEmpty()) return;
    SelectionList = keys;
    GoToSelectionItem(0);
}
