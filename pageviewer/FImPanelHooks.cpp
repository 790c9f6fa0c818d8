// The control panel's rotation buttons, and the commands that the printing,
// slide-show, page-file, page-table, HTML, overlay-server and page-text
// units carry out. Until a unit is in place its command leaves the page as
// it is; each handler here is the one place where that unit is called.
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include "FImPanel.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "PathUnit.h"

// ---- Rotation

namespace {

void markDefault(TRadioButton* chosen, std::initializer_list<TRadioButton*> all) {
    for (TRadioButton* b : all) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Window, pal.color(b == chosen ? QPalette::Dark : QPalette::Button));
        b->setPalette(pal);
    }
}

}  // namespace

void TFormImPanel::rotationClick(quint8 value, TRadioButton* button, QObject* Sender) {
    if (Printing) return;
    Rotation = value;
    for (TRadioButton* b : {RBnormal, RBcounter, RBclock, RBhalfround}) b->setChecked(b == button);
    if (isVisible()) PageList->setFocus();
    // A user's click shows the page again in the new rotation.
    if (Sender) ShowCurrentPage(nullptr);
}

void TFormImPanel::rotationDblClick(quint8 value, TRadioButton* button) {
    if (Printing) return;
    DefaultRotation = value;
    markDefault(button, {RBnormal, RBcounter, RBclock, RBhalfround});
}

void TFormImPanel::RBnormalClick(QObject* Sender) { rotationClick(0, RBnormal, Sender); }
void TFormImPanel::RBcounterClick(QObject* Sender) { rotationClick(1, RBcounter, Sender); }
void TFormImPanel::RBclockClick(QObject* Sender) { rotationClick(2, RBclock, Sender); }
void TFormImPanel::RBhalfroundClick(QObject* Sender) { rotationClick(3, RBhalfround, Sender); }
void TFormImPanel::RBnormalDblClick() { rotationDblClick(0, RBnormal); }
void TFormImPanel::RBcounterDblClick() { rotationDblClick(1, RBcounter); }
void TFormImPanel::RBclockDblClick() { rotationDblClick(2, RBclock); }
void TFormImPanel::RBhalfroundDblClick() { rotationDblClick(3, RBhalfround); }

void TFormImPanel::BtnRefreshClick() { ShowCurrentPage(BtnRefresh); }

// ---- Page scripts, details and page text

void TFormImPanel::SaveScriptClick() {}

void TFormImPanel::DeleteScriptClick() {
    const QString name = PageList->currentIndex() >= 0 ? PageList->currentText() : QString();
    if (name.isEmpty()) return;
    const QString script = PageList::CompanionFile(PageDirectory + name, QStringLiteral("scr"));
    if (PathUnit::fileExists(script)) PathUnit::deleteFile(script);
}

void TFormImPanel::Text1Click() {}
void TFormImPanel::CreateDetail(int, int, int, int) {}

// ---- Printing and slide show

void TFormImPanel::Setup1Click() {}
void TFormImPanel::Print1Click() {}
void TFormImPanel::Animate1Click() {}
void TFormImPanel::Timer1Timer() {}
void TFormImPanel::SlideMouseCheck() {}

// ---- Page files

void TFormImPanel::Rename1Click() {}
void TFormImPanel::RenameSeries1Click() {}
void TFormImPanel::RenamePageDialog(QPoint) {}
void TFormImPanel::SaveAsBMP1Click() {}
void TFormImPanel::Wall1Click() {}
void TFormImPanel::ProcessOCR1Click() {}
void TFormImPanel::PageDelete1Click() {}
void TFormImPanel::CreateHTML1Click() {}

// ---- The page table (a no-op in the viewer program)

void TFormImPanel::CreateDBtable1Click() {}
void TFormImPanel::ModifyDBtable1Click() {}
void TFormImPanel::ShowDBtable1Click() {}
void TFormImPanel::ExportAccess1Click() {}
void TFormImPanel::PackDBtable1Click() {}
void TFormImPanel::OpenPageTable(const QString&) {}
void TFormImPanel::ClosePageTable() {}
void TFormImPanel::PostPageRecord() {}
void TFormImPanel::SyncPageRecord(const QString&) {}
void TFormImPanel::SetFieldPanelsVisible(bool) {}
void TFormImPanel::ClosePageTableGrid() {}
bool TFormImPanel::PageTableGridActive() const { return false; }

// ---- The overlay server (main program only)

void TFormImPanel::Vellumcast1Click() {}
void TFormImPanel::AddtoVellumcast1Click() {}
void TFormImPanel::ReplaceinVellumcast1Click() {}

// ---- The FTP session that opened the viewer

namespace {

QString lastComponent(const QString& fileName) {
    const int slash = std::max(fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'));
    return fileName.mid(slash + 1);
}

}  // namespace

void TFormImPanel::UploadToSession(const QString& FileName) {
    if (FTPSession && FTPSession->Synchronizing()) FTPSession->UploadMatching(lastComponent(FileName));
}

void TFormImPanel::DeleteInSession(const QString& FileName) {
    if (FTPSession && FTPSession->Synchronizing()) FTPSession->DeleteRemote(lastComponent(FileName));
}

void TFormImPanel::MarkSessionChanged() {
    if (FTPSession) FTPSession->SetTableChanged(true);
}
