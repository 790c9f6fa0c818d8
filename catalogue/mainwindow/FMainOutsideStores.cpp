// The main window's doors to the outside stores: the MS SQL server menu,
// and the MS Access export that the page table's record form calls.
#include "FImageDB.h"
#include "FMain.h"
#include "UMSAccess.h"
#include "UMSSql.h"

void TFormMain::I_MSSQLsettingClick() { ShowMSSqlSettings(); }

void TFormMain::I_MSSQLshowTableClick() { ShowMSSqlTable(this); }

void TFormMain::InstallOutsideStores() {
    PageTableHooks::ExportToMSAccess = [](TDataSet* dataSet, const QString& file, TDatabase* database, QWidget* owner) {
        return ExportToMSAccess(dataSet, file, database, nullptr, owner);
    };
}
