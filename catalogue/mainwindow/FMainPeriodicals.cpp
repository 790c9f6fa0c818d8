// The periodicals commands of the main window: the catalogue's periodicals
// table (CataloguePeriodicals.cpp) switched on and off, actualized from the
// documents and edited, with its menu items.
#include <QAction>
#include <QMenu>

#include "Catalogue.h"
#include "CatalogueDB.h"
#include "FInfo.h"
#include "FMain.h"
#include "MainHooks.h"
#include "Prompt.h"
#include "SqlDataSet.h"

namespace {
// Searches the window's descendants for an action with that object name and gives nullptr when
// there is none. Each caller tests the result before using it.
QAction* Item(TFormMain* form, const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
}  // namespace

// The item is relabelled only when the table really opened. When it fails to open, the caption is
// left as it was.
bool TFormMain::ActivatePeriodicals() {
    const bool open = Catalogue->OpenPeriodicals();
    if (QAction* a = Item(this, "ITBPeriodicals_Activate"); a && open) a->setText(QStringLiteral("Deactivate"));
    return open;
}

void TFormMain::DeactivatePeriodicals() {
    Catalogue->ClosePeriodicals();
    if (QAction* a = Item(this, "ITBPeriodicals_Activate")) a->setText(QStringLiteral("Activate"));
}

void TFormMain::FreePeriodicalsTable() { Catalogue->FreePeriodicalsTable(); }

// A negative count means the actualizing failed, and the caption is then left alone. Zero still
// counts as success.
int TFormMain::ActualizePeriodicals() {
    const int added = Catalogue->ActualizePeriodicals();
    // The table is open now: its menu item offers to deactivate it.
    if (QAction* a = Item(this, "ITBPeriodicals_Activate"); a && added >= 0) a->setText(QStringLiteral("Deactivate"));
    return added;
}

QString TFormMain::PeriodicalFullName(const QString& abbrev) { return Catalogue->PeriodicalFullName(abbrev); }

QString TFormMain::PeriodicalFileName(const QString& periodical) { return Catalogue->PeriodicalFileName(periodical); }

// Runs as the Periodicals submenu opens. Edit is enabled only when a periodicals table object
// exists, which overrides its disabled starting state.
void TFormMain::I_TBPeriodicalsClick() {
    if (QAction* a = Item(this, "ITBPeriodicals_Edit")) a->setEnabled(PeriodicalsTable != nullptr);
}

void TFormMain::ITBPeriodicals_ActualizeClick() {
    if (ActualizePeriodicals() < 0) return;
    Prompt::MessageBox(QStringLiteral("The table of periodicals was actualized."), Prompt::DlgType::Information);
}

// Toggles on the table's current active state. A missing table counts as inactive.
void TFormMain::ITBPeriodicals_ActivateClick() {
    if (!PeriodicalsTable || !PeriodicalsTable->Active())
        ActivatePeriodicals();
    else
        DeactivatePeriodicals();
    // The state is read back after the toggle, so the stored setting records whether the table is
    // actually open, even when opening failed.
    if (FormInfo)
        FormInfo->RegWriteBool(QStringLiteral("UsePeriodicalTable"), PeriodicalsTable && PeriodicalsTable->Active());
}

void TFormMain::ITBPeriodicals_EditClick() {
    if (!PeriodicalsTable) return;
    ShowTableFile(DatabasePath() + CatalogueDB::PeriodicalTable);
}
