// The control panel's page table in the CD/DVD viewer, which has none: its
// menu items stay hidden and the shared panel's questions find no table.
#include "FImPanel.h"

void TFormImPanel::CreateDBtable1Click() {}
void TFormImPanel::ModifyDBtable1Click() {}
void TFormImPanel::ShowDBtable1Click() {}
void TFormImPanel::ExportAccess1Click() {}
void TFormImPanel::PackDBtable1Click() {}
void TFormImPanel::OpenPageTable(const QString&) {}
void TFormImPanel::ClosePageTable() {}
void TFormImPanel::PostPageRecord() {}
bool TFormImPanel::SyncPageRecord(const QString&) { return false; }
void TFormImPanel::SetPageRecordFollowing(bool) {}
bool TFormImPanel::RenamePageRecord(const QString&, const QString&) { return true; }
void TFormImPanel::DeletePageRecord(const QString&) {}
void TFormImPanel::SetFieldPanelsVisible(bool) {}
void TFormImPanel::ClosePageTableGrid() {}
bool TFormImPanel::PageTableGridActive() const { return false; }
