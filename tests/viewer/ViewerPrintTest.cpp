// The viewer program prints pages as the main program does.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>

#include "FImPanel.h"
#include "FImages.h"
#include "FPrint.h"
#include "PdfTools.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"

// Three red BMP pages are put in a folder and shown in the image window. The print dialog is
// scripted to send pages 2 to 3 to a PDF file, and the PDF must then hold exactly two pages.
TEST(ViewerPrint, PageRangeToAPdf) {
    if (!PdfTools::MissingTool().isEmpty()) GTEST_SKIP() << PdfTools::MissingTool().toStdString() << " is not installed";
    TestDir dir, out;
    QImage page(60, 30, QImage::Format_RGB32);
    page.fill(Qt::red);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) ASSERT_TRUE(page.save(dir.file(QString::fromLatin1(name)), "BMP"));
    auto window = std::make_unique<TFormImages>();
    window->ShowPagesQuiet(dir.winPath(), QStringLiteral("BMP"), nullptr);
    TFormImPanel* panel = FormImPanel;
    ASSERT_NE(panel, nullptr);
    const QString pdf = out.file(QStringLiteral("pages.pdf"));
    ScriptedPrompts sp;
    // The scripted modal stands in for the user: it switches the printer to PDF output, narrows
    // the range, and returns 1 to accept.
    sp.Modal([&](QDialog* d) {
        auto* p = qobject_cast<QPrintDialog*>(d);
        EXPECT_NE(p, nullptr);
        if (!p) return 0;
        p->printer()->setOutputFormat(QPrinter::PdfFormat);
        p->printer()->setOutputFileName(pdf);
        p->setPrintRange(QAbstractPrintDialog::PageRange);
        p->setFromTo(2, 3);
        return 1;
    });
    // A second modal, the print form, follows the print dialog and is accepted through its BtnOK
    // button.
    sp.ModalClick(QStringLiteral("BtnOK"));
    panel->Print1Click();
    // Zero pending means both scripted dialogs really came up.
    EXPECT_EQ(sp.Pending(), 0);
    EXPECT_EQ(PdfTools::Pages(pdf), 2);
    // After printing, the panel's page list is on c.bmp, the last page of the range.
    EXPECT_EQ(panel->PageList->currentText(), QStringLiteral("c.bmp"));
    // FormPrint is made during printing and is deleted here so that it does not carry over into
    // later tests.
    delete FormPrint.data();
}
