// The control panel showing one page: decoding the selected page file at
// the chosen JPEG scale, sizing it by the zoom, centring it in the image
// window and captioning that window; the zoom box and region copies.
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include "FImPanel.h"
#include "LangVer.h"
#include "PageDecoder.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "PathUnit.h"
#include "Prompt.h"

namespace {

// " (1000)" up to a thousand pixels, else " (1.001k)" in the locale's digits.
QString pixelCount(qint64 width, qint64 height) {
    // A product of 1000 shows as " (1000)". 1920x1080 gives 2073600, shown as " (2073.6k)" with
    // the shortest digits that round-trip.
    const qint64 product = width * height;
    if (product <= 1000) return QStringLiteral(" (%1)").arg(product);
    QLocale locale;
    // Without group separators the kilopixel count reads as one number, 2073.6 rather than
    // 2,073.6.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral(" (%1k)").arg(locale.toString(double(product) / 1000.0, 'f', QLocale::FloatingPointShortest));
}

QString notInteger(const QString& text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }

}  // namespace

bool TFormImPanel::ShowCurrentPage(QObject* Sender) {
    // The page text window closes its text here once it exists.
    if (ComboSize->currentIndex() < 0) ComboSize->setCurrentIndex(0);
    const int i = PageList->currentIndex();
    const int last = PageList->count() - 1;
    // First and prior are off on the first page; next and last are off on the final one. With an
    // empty list i and last are both -1, so next and last are off while first and prior stay on.
    BtnFirst->setEnabled(i != 0);
    BtnPrior->setEnabled(i != 0);
    BtnNext->setEnabled(i != last);
    BtnLast->setEnabled(i != last);
    const QString name = i >= 0 ? PageList->currentText() : QString();

    // In an FTP session a page missing locally is fetched together with its companion files by a
    // mask such as "page01.*". When nothing arrives, false comes back before the label or the
    // picture changes.
    if (FTPSession && !name.isEmpty() && !PathUnit::fileExists(PageDirectory + name)) {
        const int dot = name.lastIndexOf(u'.');
        const QString mask = (dot >= 0 ? name.left(dot) : name) + QStringLiteral(".*");
        if (FTPSession->DownloadMatching(mask, false) == 0) return false;
    }
    // The label shows the list index as it is, counting from 0.
    LabelPage->setText(LangMessage(1230, lfUpperFirst | lfBlankAfter) + QString::number(i));

    // The page script (rotation, page text, details) is read here; a page
    // without one takes the default rotation when a user chose it.
    QString textSwitch, detailValue;
    // Only a user's action (Sender set) restores the default rotation. The click handlers get
    // nullptr so rotationClick does not call back into this method.
    if (Sender && DefaultRotation != Rotation) {
        switch (DefaultRotation) {
        case 0: RBnormalClick(nullptr); break;
        case 1: RBcounterClick(nullptr); break;
        case 2: RBclockClick(nullptr); break;
        case 3: RBhalfroundClick(nullptr); break;
        }
    }
    // With no page, name is empty and the path equals PageDirectory, which LoadPage treats as the
    // empty page.
    const bool result = LoadPage(PageDirectory + name, textSwitch, detailValue);
    ShownIndex = i;
#ifndef LUMIVARDEX_VIEWER
    // The table record and field panels follow the shown page only while a page table is open.
    if (!PageTable.isEmpty()) {
        if (!name.isEmpty()) SyncPageRecord(name);
        SetFieldPanelsVisible(!name.isEmpty());
    }
#endif
    return result;
}

bool TFormImPanel::LoadPage(const QString& Path, const QString& TextSwitch, const QString& DetailValue) {
    // Details of the page left are saved and freed here once pages have them.
    if (ClearSelection) ClearSelection();
    if (Image) Image->ClearPicture();
    if (ScrollBox) {
        ScrollBox->SetHorzPosition(0);
        ScrollBox->SetVertPosition(0);
    }
    bool result = false;
    // The bare directory means no page: the picture shrinks to 10x10, the caption shows empty
    // brackets, and false is returned.
    if (Path == PageDirectory) {
        if (Image) Image->setGeometry(0, 0, 10, 10);
        if (ImageWindow) ImageWindow->setWindowTitle(LangMessage(870, lfUpperFirst) + QStringLiteral(" []"));
    } else {
        result = LoadPageImage(Path, TextSwitch);
    }
    // The refresh button shows only for a detail value of "#"; ShowCurrentPage passes an empty
    // value, so it stays hidden there.
    BtnRefresh->setVisible(DetailValue == QLatin1String("#"));
    DetailsChanged = false;
    return result;
}

bool TFormImPanel::LoadPageImage(const QString& Path, const QString& TextSwitch) {
    Q_UNUSED(TextSwitch);
    PageDecoder::Result decoded;
    {
        WaitCursor wait;
        static const int divisors[] = {1, 2, 4, 8};
        const int index = ComboSize->currentIndex();
        // Combo entries 0 to 3 decode at 1/1, 1/2, 1/4 or 1/8 scale; any other index falls back to
        // full size.
        JpegDivisor = index >= 0 && index < 4 ? divisors[index] : 1;
        bool ok = false;
        const int percent = ComboPrc->currentText().toInt(&ok);
        // A percent that is not an integer, or is not above zero, keeps the previous Zoom.
        if (ok && percent > 0) Zoom = percent / 100.0;
        // A PNG page that has gone since the listing shows empty, as before.
        const bool gone = RasterType.toUpper() == QLatin1String("PNG") && !PathUnit::fileExists(Path);
        // For a vanished PNG the decoder is skipped and the default Result is displayed.
        if (!gone) decoded = PageDecoder::DecodePage(Path, RasterType, JpegDivisor);
        if (Image) {
            SizeFromBitmap(decoded.image.size());
            Image->SetPicture(decoded.image);
        }
        CenterImage();
        // The page text window shows or closes the page's text here.
        const QString name = PageList->currentText();
        if (ImageWindow) {
            // The caption uses decoded.fullSize while the picture uses decoded.image, so a reduced
            // decode still shows the file's dimensions. An invalid size shows as 0x0 (0).
            const QSize full = decoded.fullSize.isValid() ? decoded.fullSize : QSize(0, 0);
            QString caption = LangMessage(870, lfUpperFirst) + QStringLiteral(" [") + name + QStringLiteral("] ") +
                              QString::number(full.width()) + u'x' + QString::number(full.height()) +
                              pixelCount(full.width(), full.height());
            const QFileInfo info(PathUnit::toNative(PageDirectory + name));
            // The file's date and time are added only when the file exists at its native path.
            if (info.exists()) {
                const QDateTime t = info.lastModified();
                QLocale locale;
                caption += u' ' + locale.toString(t.date(), QLocale::ShortFormat) + u' ' +
                           locale.toString(t.time(), QLocale::LongFormat);
            }
            ImageWindow->setWindowTitle(caption);
#ifndef LUMIVARDEX_VIEWER
            // In the main program the image window is raised only when no page table is open or
            // its grid is not active, so an active grid keeps the focus.
            if (PageTable.isEmpty() || !PageTableGridActive())
#endif
                ImageWindow->activateWindow();
        }
    }
    // The error box comes after the WaitCursor block ends, so the normal cursor is back while the
    // box is up.
    if (!decoded.error.isEmpty()) {
        Prompt::MessageBox(decoded.error, Prompt::DlgType::Error);
        return false;
    }
    return decoded.ok();
}

void TFormImPanel::SizeFromBitmap(const QSize& bitmap) {
    if (!Image) return;
    // Zoom 1.5 on a 400x300 bitmap gives 600x450; fractions are truncated.
    Image->resize(int(bitmap.width() * Zoom), int(bitmap.height() * Zoom));
}

void TFormImPanel::CenterImage() {
    if (!Image || !ImageWindow) return;
    const QWidget* client = ScrollBox ? static_cast<const QWidget*>(ScrollBox) : ImageWindow;
    const int cw = client->width(), ch = client->height();
    const int left = cw > Image->width() ? (cw - Image->width()) / 2 : 0;
    // 24 pixels of client height are left out of the vertical centring: a 500-high client and a
    // 276-high picture give top (476 - 276) / 2 = 100.
    const int top = ch - 24 > Image->height() ? (ch - 24 - Image->height()) / 2 : 0;
    Image->move(left, top);
    if (ScrollBox) {
        ScrollBox->UpdateExtent();
        // Once the extent is updated, the horizontal scroll position is set to half of the range
        // left beyond the client width.
        ScrollBox->SetHorzPosition((ScrollBox->HorzRange() - cw) / 2);
    }
}

void TFormImPanel::ComboPrcChange() {
    bool ok = false;
    const int percent = ComboPrc->currentText().toInt(&ok);
    // Text that is not an integer leaves Zoom and the picture unchanged after the message.
    if (!ok) {
        Prompt::MessageBox(notInteger(ComboPrc->currentText()), Prompt::DlgType::Error);
        return;
    }
    Zoom = percent / 100.0;
    if (Image) SizeFromBitmap(Image->Picture().size());
    CenterImage();
}

void TFormImPanel::ZoomStep(int Step) {
    bool ok = false;
    const int percent = ComboPrc->currentText().toInt(&ok);
    // A step that would take the percent to 0 or below leaves the text as it is. ComboPrcChange
    // still reapplies it, and reports text that is not an integer.
    if (ok && percent + Step > 0) ComboPrc->setCurrentText(QString::number(percent + Step));
    ComboPrcChange();
}

void TFormImPanel::CopyRegion(QPoint TopLeft, QPoint BottomRight, bool SaveToFile) {
    if (!Image) return;
    QString fileName;
    if (SaveToFile) {
        SaveDlg.initialDir = PageDirectory;
        if (!Prompt::SaveFile(SaveDlg, fileName)) return;
    }
    const QImage& page = Image->Picture();
    // A null picture and the 16-bit 555 and 444 formats are refused with message 30 before any
    // copy is made.
    if (page.isNull() || page.format() == QImage::Format_RGB555 || page.format() == QImage::Format_RGB444) {
        Prompt::MessageBox(LangMessage(30, lfUpperFirst), Prompt::DlgType::Warning);
        return;
    }
    // Copied whole rows at a time, keeping the page's format and palette.
    const QImage region = page.copy(QRect(TopLeft, BottomRight));
    if (!SaveToFile) {
        QGuiApplication::clipboard()->setImage(region);
    } else {
        const QString native = PathUnit::toNative(fileName);
        // When toNative gives an empty path, the dialog's name is used as written; the BMP format
        // is used whatever the extension.
        if (!region.save(native.isEmpty() ? fileName : native, "BMP")) {
            Prompt::MessageBox(QStringLiteral("Cannot write %1").arg(fileName), Prompt::DlgType::Error);
            return;
        }
        Prompt::MessageBox(LangMessage(130, lfUpperFirst | lfBlankAfter) + fileName, Prompt::DlgType::Information);
    }
    // Focus returns to the page list only after a successful copy or save; a cancel or a refusal
    // returns earlier.
    focusPageList();
}
