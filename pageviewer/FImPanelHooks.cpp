// The control panel's rotation buttons, and the commands that the printing,
// slide-show, page-file, page-table, HTML, overlay-server and page-text
// units carry out. Until a unit is in place its command says that it is not
// present; each handler here is the one place where that unit is called.
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include "FImPanel.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "LangVer.h"
#include "PathUnit.h"
#include "Prompt.h"

// A command whose unit is not in this program says so instead of doing nothing.
static void notPresent(const QString& what) {
    Prompt::MessageBox(NotPresentText(what), Prompt::DlgType::Information, Prompt::Buttons::OK);
}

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

// ---- Page text

void TFormImPanel::Text1Click() {
    // Without a page there is no text file to name.
    const QString name = selectedName();
    if (name.isEmpty()) return;
    if (!TextView) {
        if (PageTextView::Create) TextView = PageTextView::Create();
        if (!TextView) {
            notPresent(QStringLiteral("The page text window"));
            return;
        }
    }
    TextView->ShowPageText(x(), y() + height(), PageList::CompanionFile(PageDirectory + name, QStringLiteral("txt")));
    // Asked for by its own command, the text is meant to be typed into.
    TextView->TakeFocus();
}

// ---- Printing and slide show

void TFormImPanel::Setup1Click() { notPresent(QStringLiteral("Printer setup")); }
void TFormImPanel::Print1Click() { notPresent(QStringLiteral("Printing")); }
void TFormImPanel::Animate1Click() { notPresent(QStringLiteral("The slide show")); }
void TFormImPanel::Timer1Timer() {}
void TFormImPanel::SlideMouseCheck() {}

// ---- Page files

void TFormImPanel::Rename1Click() { notPresent(QStringLiteral("Bitmap rename")); }
void TFormImPanel::RenameSeries1Click() { notPresent(QStringLiteral("Renaming a series of bitmaps")); }
void TFormImPanel::RenamePageDialog(QPoint) { notPresent(QStringLiteral("Bitmap rename")); }
void TFormImPanel::SaveAsBMP1Click() { notPresent(QStringLiteral("Save as BMP")); }
void TFormImPanel::Wall1Click() { notPresent(QStringLiteral("Set as wallpaper")); }
void TFormImPanel::ProcessOCR1Click() { notPresent(QStringLiteral("Process OCR")); }
void TFormImPanel::PageDelete1Click() { notPresent(QStringLiteral("Page delete")); }
void TFormImPanel::CreateHTML1Click() { notPresent(QStringLiteral("Create HTML")); }

// ---- The page table (a no-op in the viewer program)

void TFormImPanel::CreateDBtable1Click() { notPresent(QStringLiteral("The page table")); }
void TFormImPanel::ModifyDBtable1Click() { notPresent(QStringLiteral("The page table")); }
void TFormImPanel::ShowDBtable1Click() { notPresent(QStringLiteral("The page table")); }
void TFormImPanel::ExportAccess1Click() { notPresent(QStringLiteral("Export into MS Access")); }
void TFormImPanel::PackDBtable1Click() { notPresent(QStringLiteral("The page table")); }
void TFormImPanel::OpenPageTable(const QString&) {}
void TFormImPanel::ClosePageTable() {}
void TFormImPanel::PostPageRecord() {}
void TFormImPanel::SyncPageRecord(const QString&) {}
void TFormImPanel::SetFieldPanelsVisible(bool) {}
void TFormImPanel::ClosePageTableGrid() {}
bool TFormImPanel::PageTableGridActive() const { return false; }

// ---- The overlay server (main program only)

void TFormImPanel::Vellumcast1Click() { notPresent(QStringLiteral("The Vellumcast server")); }
void TFormImPanel::AddtoVellumcast1Click() { notPresent(QStringLiteral("The Vellumcast server")); }
void TFormImPanel::ReplaceinVellumcast1Click() { notPresent(QStringLiteral("The Vellumcast server")); }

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
