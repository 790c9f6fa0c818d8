// The control panel's rotation buttons, and the commands that the printing,
// HTML, overlay-server and page-text
// units carry out. Until a unit is in place its command says that it is not
// present; each handler here is the one place where that unit is called.
#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "FImPanel.h"
#include "FOpenFTP.h"
#include "FPrint.h"
#include "HtmlPage.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "PrintLayout.h"
#include "LangVer.h"
#include "PathUnit.h"
#include "ProgramVariant.h"
#include "Prompt.h"
#include "TextFile.h"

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

// ---- Printing

namespace {

// The last component of a page directory ("E:\scans\doc1\" gives "doc1").
QString printDirectoryName(const QString& dir) {
    QString d = dir;
    while (d.endsWith(u'\\') || d.endsWith(u'/')) d.chop(1);
    const qsizetype slash = std::max(d.lastIndexOf(u'\\'), d.lastIndexOf(u'/'));
    return d.mid(slash + 1);
}

// The integer of an edit of the print dialog; false after saying why not.
bool printEditValue(const QString& text, int low, int high, const QString& rangeWarning, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    if (!ok) {
        Prompt::MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(text), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
        return false;
    }
    if (value < low || value > high) {
        Prompt::MessageBox(rangeWarning, Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return false;
    }
    return true;
}

}  // namespace

QPrinter* TFormImPanel::PrinterInUse() {
    // One printer for the panel's life: the set-up and the last print's
    // choices stay with it.
    if (!Printer) Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return Printer.get();
}

void TFormImPanel::Setup1Click() {
    QPageSetupDialog PrinterSetupDialog1(PrinterInUse(), this);
    PrinterSetupDialog1.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    Prompt::RunModal(&PrinterSetupDialog1);
    focusPageList();
}

void TFormImPanel::Print1Click() {
    const int count = PageList->count();
    if (count < 2) return;
    if (!FormPrint) new TFormPrint;
    QPrinter* printer = PrinterInUse();
    const int lastPage = count - 1;
    {
        QPrintDialog PrintDialog1(printer, this);
        PrintDialog1.setObjectName(QStringLiteral("PrintDialog1"));
        PrintDialog1.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                                QAbstractPrintDialog::PrintSelection);
        PrintDialog1.setMinMax(1, lastPage);
        PrintDialog1.setFromTo(1, lastPage);
        if (Prompt::RunModal(&PrintDialog1) != Prompt::IdOK) {
            focusPageList();
            return;
        }
    }

    // The range, and the job's title.
    int first = 1, last = lastPage;
    const bool single = printer->printRange() == QPrinter::Selection || printer->printRange() == QPrinter::CurrentPage;
    if (printer->printRange() == QPrinter::PageRange) {
        if (printer->fromPage() > 0) first = std::clamp(printer->fromPage(), 1, lastPage);
        if (printer->toPage() > 0) last = std::clamp(printer->toPage(), first, lastPage);
    }
    QString title;
    if (single) {
        first = last = PageList->currentIndex();
        title = selectedName();
    } else {
        title = printDirectoryName(PageDirectory) + u'_' + QString::number(first) + u'-' + QString::number(last);
        if (PageList->currentIndex() != first) {
            selectPage(first);
            ShowCurrentPage(nullptr);
        }
    }

    // Several pages have several shapes: no one orientation matches them.
    FormPrint->CBmatch->setEnabled(single);
    if (!single) FormPrint->CBmatch->setChecked(false);
    if (Prompt::RunModal(FormPrint) != Prompt::IdOK || !FormPrint->OKPressed) {
        focusPageList();
        return;
    }
    PrintLayout::Conditions conditions;
    conditions.fit = !FormPrint->RB2->isChecked();
    if ((!conditions.fit &&
         !printEditValue(FormPrint->EditSize->text(), 1, 100, PrintSizeWarning(), conditions.size)) ||
        !printEditValue(FormPrint->EditBorder->text(), 0, 45, PrintBorderWarning(), conditions.border)) {
        focusPageList();
        return;
    }
    const bool pageNumbers = FormPrint->CBpagenumbers->isChecked();

    const auto picture = [this]() { return Image ? Image->Picture() : QImage(); };
    if (FormPrint->CBmatch->isChecked() && !picture().isNull())
        printer->setPageOrientation(picture().width() >= picture().height() ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
    printer->setDocName(title);
    const QSizeF page = PrintLayout::PrinterSheets::PageSize(printer);
    const double PW = page.width(), PH = page.height();
    bool failed = false;
    {
        PrintLayout::PrinterSheets sheets(printer, FormPrint->ChosenFont ? *FormPrint->ChosenFont : QFont());
        if (FormPrint->CBfirstblank->isChecked()) {
            const double X = std::trunc(PW / 10), Y = std::trunc(PH / 10);
            PrintLayout::Writer w(sheets, X, Y, Y);
            w.WriteLine(QStringLiteral("Lumivardex print"), 8 * X, 0.9 * PH);
            w.WriteLine(QStringLiteral("Directory ") + PageDirectory, 8 * X, 0.9 * PH);
            w.WriteLine(QStringLiteral("Date ") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat), 8 * X,
                        0);
        }
        // Every page is printed turned as the pages were when the job began.
        Printing = true;
        const PrintLayout::Area area = PrintLayout::AreaOf(page, conditions.border);
        double scale = picture().isNull() ? 0 : PrintLayout::ScaleOf(page, picture().size(), conditions);
        const auto printPage = [&](int index, const QImage& shown) {
            if (scale <= 0) scale = PrintLayout::ScaleOf(page, shown.size(), conditions);
            double textEnd = area.BY;
            if (TextView && TextView->HasPageText()) {
                PrintLayout::Writer w(sheets, area.BX, area.BY, area.BY);
                w.WriteText(TextView->PageText(), area.AW, PH - area.BY);
                if (w.Y > area.BY + area.AH / 2)
                    w.WriteLine(u'[' + LangMessage(1110) + u']', area.AW, 0);
                textEnd = w.Y;
            }
            sheets.DrawPicture(PrintLayout::Drawn(PrintLayout::PicturePlace(page, shown.size(), conditions, scale, textEnd)),
                               shown);
            if (pageNumbers) {
                PrintLayout::Writer w(sheets, area.BX, PH - 0.75 * area.BY, area.BY);
                w.WriteLine(u'-' + QString::number(index) + u'-', area.AW, 0);
            } else {
                sheets.NewSheet();
            }
        };
        QProgressDialog progress(QStringLiteral("Printing pages"), QStringLiteral("Cancel"), first, last, this);
        progress.setObjectName(QStringLiteral("PrintProgress"));
        progress.setWindowTitle(title);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(1000);
        progress.setAutoReset(false);
        int index = PageList->currentIndex();
        // A page that was not loaded has no picture and is skipped.
        bool loaded = index > 0 && !picture().isNull();
        for (;;) {
            if (loaded) printPage(index, picture());
            if (sheets.Failed() || single || index >= last) break;
            progress.setValue(index);
            if (progress.wasCanceled()) break;
            selectPage(++index);
            loaded = ShowCurrentPage(nullptr) && !picture().isNull();
        }
        failed = !sheets.End();
        Printing = false;
    }
    if (failed) {
        const QString target = printer->outputFileName().isEmpty()
                                   ? QStringLiteral("the printer \"%1\"").arg(printer->printerName())
                                   : QStringLiteral("\"%1\"").arg(printer->outputFileName());
        Prompt::MessageBox(QStringLiteral("Printing failed: cannot print to %1").arg(target), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
    }
    focusPageList();
}

// ---- HTML pages

namespace {

// The HTML page of the page selected in the panel; false after telling the
// user that it could not be written.
bool WritePageHtml(TFormImPanel* panel, const HtmlPage::PageSettings& settings) {
    const int index = panel->PageList->currentIndex();
    const QString name = index >= 0 ? panel->PageList->currentText() : QString();
    if (name.isEmpty()) return true;
    const QString page = panel->PageDirectory + name;
    const QString textFile = PageList::CompanionFile(page, QStringLiteral("txt"));
    const QStringList text = PathUnit::fileExists(textFile) ? TextFile::readLines(textFile) : QStringList();
    const int width = panel->Image ? panel->Image->width() : 0;
    const QString target = PageList::CompanionFile(page, QStringLiteral("htm"));
    QString error;
    if (TextFile::writeBytes(target, HtmlPage::EncodeLines(HtmlPage::PageLines(name, index, text, width, settings)),
                             &error))
        return true;
    Prompt::MessageBox(QStringLiteral("Cannot write file \"%1\": %2").arg(target, error), Prompt::DlgType::Error,
                       Prompt::Buttons::OK);
    return false;
}

}  // namespace

void TFormImPanel::CreateHTML1Click() {
    HtmlPage::PageSettings settings;
    settings.h1 = Prompt::InputBox(LangMessage(1741, lfUpperFirst), QStringLiteral("H1 HTML tag"), QString());
    settings.css = Prompt::InputBox(LangMessage(1775, lfUpperFirst | lfQuestion), LangMessage(1765, lfUpperFirst),
                                    QString());
    const QString limit =
        Prompt::InputBox(LangMessage(1874, lfUpperFirst), LangMessage(1197, lfUpperFirst), QStringLiteral("0"));
    bool ok = false;
    settings.widthLimit = limit.trimmed().toInt(&ok);
    if (!ok) {
        Prompt::MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(limit), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
        return;
    }
    if (Prompt::MessageBox(LangMessage(1875, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) != Prompt::IdYes) {
        WritePageHtml(this, settings);
        return;
    }
    // Each page is shown before its HTML is written: the width written is
    // the one it is displayed with.
    const int last = PageList->count() - 1;
    QProgressDialog progress(QStringLiteral("Writing HTML pages"), QStringLiteral("Cancel"), 0, last, this);
    progress.setObjectName(QStringLiteral("HtmlProgress"));
    progress.setWindowTitle(QStringLiteral("Create HTML"));
    progress.setMinimumDuration(1000);
    progress.setAutoReset(false);
    for (int i = 1; i <= last; ++i) {
        progress.setValue(i - 1);
        if (progress.wasCanceled()) break;
        PageList->setCurrentIndex(i);
        ShowCurrentPage(CreateHTML1);
        if (!WritePageHtml(this, settings)) break;
    }
}

// ---- The overlay server (main program only)

bool TFormImPanel::OverlayCallOk(const VellumcastResult& Result) {
    if (!Result.Failed()) return true;
    Prompt::MessageBox(Result.message.isEmpty() ? QStringLiteral("Error code %1").arg(Result.code) : Result.message,
                       Prompt::DlgType::Error, Prompt::Buttons::OK);
    return false;
}

// The viewer program has no overlay server; its items are hidden.
void TFormImPanel::Vellumcast1Click() {
    if (ProgramVariant::IsViewer()) return;
    if (!OverlayServer) {
        QString error;
        OverlayServer = Vellumcast::CreateServer(error);
        Vellumcast1->setChecked(OverlayServer != nullptr);
        if (!OverlayServer) {
            Prompt::MessageBox(error, Prompt::DlgType::Error, Prompt::Buttons::OK);
            return;
        }
        OverlayCallOk(OverlayServer->SetDirectory(PageDirectory));
        return;
    }
    if (!OverlayCallOk(OverlayServer->Disconnect())) {
        Vellumcast1->setChecked(true);
        return;
    }
    OverlayServer.reset();
    Vellumcast1->setChecked(false);
}

void TFormImPanel::AddtoVellumcast1Click() {
    if (ProgramVariant::IsViewer()) return;
    const QString name = selectedName();
    if (!OverlayServer || name.isEmpty()) return;
    OverlayCallOk(OverlayServer->AddPage(PageDirectory + name));
}

void TFormImPanel::ReplaceinVellumcast1Click() {
    if (ProgramVariant::IsViewer()) return;
    const QString name = selectedName();
    if (!OverlayServer || name.isEmpty()) return;
    if (!OverlayCallOk(OverlayServer->BeginReplace())) return;
    if (!OverlayCallOk(OverlayServer->AddPage(PageDirectory + name))) return;
    OverlayCallOk(OverlayServer->EndReplace());
}

// ---- The FTP session that opened the viewer

void TFormImPanel::OpenFTP1Click() { ShowOpenFTP(); }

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
