// Printing a document from the control panel (offscreen): 100 A4 pages at
// 600 dpi (JPEG), range "all", fit mode, to a PDF file through Print1Click,
// beside PageDecoder::DecodePage of the same files and QPainter::drawImage
// into the same rectangles of a QPrinter PDF. A few pages are made here and
// linked under 100 names (LV_PRINT_PAGES sets another count).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include "FImPanel.h"
#include "FImages.h"
#include "FPrint.h"
#include "PageDecoder.h"
#include "PageFiles.h"
#include "PathUnit.h"
#include "PrintLayout.h"
#include "ScriptedPrompts.h"

namespace {

// Unset or non-numeric values read as 0, and anything below 2 falls back to 100 pages.
int pageCount() {
    const int n = qEnvironmentVariableIntValue("LV_PRINT_PAGES");
    return n > 1 ? n : 100;
}


// Made once on first use and shared by both benchmarks. Page i is a hard link to source i % 3, so
// p0004.jpg links src1.jpeg and the pages take the space of three files.
struct Pages {
    QTemporaryDir dir;
    QString windowsDir;
    QStringList files;  // native
    Pages() {
        const QString pageDir = dir.path() + QStringLiteral("/doc/");
        QDir(dir.path()).mkdir(QStringLiteral("doc"));
        QStringList sources;
        for (int i = 0; i < 3; ++i)
            sources << PageFiles::WriteJpeg(dir.path() + QStringLiteral("/src%1.jpeg").arg(i), PageFiles::ScannedPage(i),
                                            PageFiles::JpegKind::Rgb, 85);
        for (int i = 0; i < pageCount(); ++i) {
            files << pageDir + QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            ::link(sources[i % 3].toLocal8Bit().constData(), files.last().toLocal8Bit().constData());
        }
        windowsDir = PathUnit::fromNative(pageDir);
    }
    // Output files go into the same temporary directory and are removed with it.
    QString Pdf(const char* name) const { return dir.path() + u'/' + QLatin1String(name); }
};

Pages& pages() {
    static Pages p;
    return p;
}

// Sends the printer's output to a PDF file instead of a printing device.
void UsePdf(QPrinter* printer, const QString& file) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
}

// Building the window, opening the document and scripting the prompts are untimed; only
// Print1Click is timed. The print dialog is steered to a PDF of all pages and accepted with 1, and
// a dialog's BtnOK is then clicked.
void BM_PrintAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TFormImages>();
        window->resize(1000, 800);
        TFormImPanel* panel = FormImPanel;
        panel->ComboSize->setCurrentIndex(0);
        window->ShowPagesQuiet(pages().windowsDir, QStringLiteral("JPG"), nullptr);
        ScriptedPrompts prompts;
        prompts.Modal([](QDialog* d) {
            auto* p = qobject_cast<QPrintDialog*>(d);
            UsePdf(p->printer(), pages().Pdf("panel.pdf"));
            p->setPrintRange(QAbstractPrintDialog::AllPages);
            return 1;
        });
        prompts.ModalClick(QStringLiteral("BtnOK"));
        state.ResumeTiming();
        panel->Print1Click();
        state.PauseTiming();
        // Answers left unused mean the print took another path, so the run is marked as failed.
        if (prompts.Pending() != 0) state.SkipWithError("the print was not answered as scripted");
        // The print form and the window are deleted so the next iteration builds both anew.
        delete FormPrint.data();
        window.reset();
        state.ResumeTiming();
    }
}

// The same pages decoded and drawn where the print puts them, on a printer
// set up alike (high resolution, fit mode, border 10 %).
void BM_DecodeAndDraw(benchmark::State& state) {
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        UsePdf(&printer, pages().Pdf("plain.pdf"));
        // Page size, and the top of the area inside the default border, come from PrintLayout with
        // default Conditions.
        const QSizeF page = PrintLayout::PrinterSheets::PageSize(&printer);
        const PrintLayout::Conditions fit;
        const double top = PrintLayout::AreaOf(page, fit.border).BY;
        QPainter painter;
        bool first = true;
        for (const QString& file : pages().files) {
            const PageDecoder::Result r = PageDecoder::DecodePage(file, QStringLiteral("JPG"), 1);
            const QRect rect = PrintLayout::Drawn(PrintLayout::PicturePlace(page, r.image.size(), fit, 1.0, top));
            // begin opens the PDF with its first page, so newPage is called only from the second
            // page on.
            if (first) painter.begin(&printer);
            else printer.newPage();
            first = false;
            painter.drawImage(QRectF(rect), r.image);
        }
        // end finishes the PDF file.
        painter.end();
    }
}

}  // namespace

// One iteration each, reported in real time, since one print of every page is the unit measured.
BENCHMARK(BM_DecodeAndDraw)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PrintAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Widgets such as the print dialog need a QApplication, and the offscreen platform lets them run
// without a display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
