// The control panel showing one page: its script (rotation, page text,
// details), decoding the page file at the chosen JPEG scale, turning it,
// sizing it by the zoom, centring it in the image window and captioning
// that window; the zoom box and region copies.
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include "FImPanel.h"
#include "LangVer.h"
#include "PageDecoder.h"
#include "PageDetail.h"
#include "PageList.h"
#include "PageScript.h"
#include "PageTransform.h"
#include "PageWidgets.h"
#include "PathUnit.h"
#include "ProgramVariant.h"
#include "Prompt.h"
#include "TextFile.h"
#include "UAddress.h"

namespace {

// " (1000)" up to a thousand pixels, else " (1.001k)" in the locale's digits.
QString pixelCount(qint64 width, qint64 height) {
    const qint64 product = width * height;
    if (product <= 1000) return QStringLiteral(" (%1)").arg(product);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral(" (%1k)").arg(locale.toString(double(product) / 1000.0, 'f', QLocale::FloatingPointShortest));
}

QString notIntegerMessage(const QString& text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }

const QString Hash = QStringLiteral("#");

}  // namespace

// The locale's long time format without the time zone that Qt's long
// format adds ("10:00:00 CET"): the file's time is local time anyway.
QString LongTimeText(const QTime& time, const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') continue;
        kept += c;
    }
    return locale.toString(time, kept.trimmed());
}

QString TFormImPanel::selectedName() const {
    return PageList->currentIndex() >= 0 ? PageList->currentText() : QString();
}

bool TFormImPanel::ShowCurrentPage(QObject* Sender) {
    if (TextView && TextView->IsVisible()) TextView->CloseText();
    if (ComboSize->currentIndex() < 0) ComboSize->setCurrentIndex(0);
    const int i = PageList->currentIndex();
    const int last = PageList->count() - 1;
    BtnFirst->setEnabled(i != 0);
    BtnPrior->setEnabled(i != 0);
    BtnNext->setEnabled(i != last);
    BtnLast->setEnabled(i != last);
    const QString name = selectedName();

    if (FTPSession && !name.isEmpty() && !PathUnit::fileExists(PageDirectory + name)) {
        const int dot = name.lastIndexOf(u'.');
        const QString mask = (dot >= 0 ? name.left(dot) : name) + QStringLiteral(".*");
        if (FTPSession->DownloadMatching(mask, false) == 0) return false;
    }
    LabelPage->setText(LangMessage(1230, lfUpperFirst | lfBlankAfter) + QString::number(i));

    // The page's script says how it is shown; a page without one takes the
    // default rotation when a user chose it.
    QString textSwitch, detailValue;
    const PageScript::Values script =
        name.isEmpty() ? PageScript::Values{} : PageScript::Read(PageScript::ScriptFile(PageDirectory + name));
    int rotation = -1;
    if (script.exists) {
        rotation = PageScript::RotationOf(script.rotate);
        textSwitch = script.hasText ? script.text : (TextView ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        detailValue = script.detail;
    } else if (Sender && DefaultRotation != Rotation) {
        rotation = DefaultRotation;
    }
    switch (rotation) {
    case 0: RBnormalClick(nullptr); break;
    case 1: RBcounterClick(nullptr); break;
    case 2: RBclockClick(nullptr); break;
    case 3: RBhalfroundClick(nullptr); break;
    default: break;
    }
    const bool result = LoadPage(PageDirectory + name, textSwitch, detailValue);
    ShownIndex = i;
    if (!ProgramVariant::IsViewer() && !PageTable.isEmpty()) {
        // Without a record of its own the page must not show, nor take
        // typing into, the record of another page.
        const bool ownRecord = !name.isEmpty() && SyncPageRecord(name);
        SetFieldPanelsVisible(ownRecord);
    }
    // The page a Next would show is decoded meanwhile, turned as its script
    // or the default rotation will turn it.
    if (!name.isEmpty() && PageList->count() > 2) {
        const QString next = PageDirectory + PageList->itemText(i >= last ? 1 : i + 1);
        const PageScript::Values nextScript = PageScript::Read(PageScript::ScriptFile(next));
        const int scripted = PageScript::RotationOf(nextScript.rotate);
        const int nextRotation = !nextScript.exists ? DefaultRotation : scripted >= 0 ? scripted : Rotation;
        Prefetch.Start(PageDecoder::NativePageFile(next), RasterType, JpegDivisor, nextRotation);
    }
    return result;
}

void TFormImPanel::freeDetails() {
    if (!Details) return;
    qDeleteAll(*Details);
    delete Details;
    Details = nullptr;
}

bool TFormImPanel::LoadPage(const QString& Path, const QString& TextSwitch, const QString& DetailValue) {
    if (DetailsChanged) SaveDetails();
    const bool detailPage = DetailValue == Hash;
    if (!detailPage) freeDetails();
    else if (Details)
        for (TDetail* d : *Details) d->SetShown(false);
    if (ClearSelection) ClearSelection();
    if (Image) Image->ClearPicture();
    if (ScrollBox) {
        ScrollBox->SetHorzPosition(0);
        ScrollBox->SetVertPosition(0);
    }
    bool result = false;
    if (Path == PageDirectory) {
        ShownPath.clear();
        if (Image) Image->setGeometry(0, 0, 10, 10);
        if (ImageWindow) ImageWindow->setWindowTitle(LangMessage(870, lfUpperFirst) + QStringLiteral(" []"));
    } else {
        ShownPath = Path;
        result = LoadPageImage(Path, TextSwitch);
    }
    if (!detailPage) {
        DetailsPage = ShownPath;
        if (!DetailValue.isEmpty() && !ShownPath.isEmpty()) {
            Details = new QList<TDetail*>;
            for (const QString& part : DetailValue.split(u';', Qt::SkipEmptyParts)) Details->append(new TDetail(this, part));
        }
    }
    DetailPageShown = detailPage;
    BtnRefresh->setVisible(detailPage);
    DetailsChanged = false;
    return result;
}

bool TFormImPanel::LoadPageImage(const QString& Path, const QString& TextSwitch) {
    PageDecoder::Result decoded;
    bool notTurned = false;
    {
        WaitCursor wait;
        static const int divisors[] = {1, 2, 4, 8};
        const int index = ComboSize->currentIndex();
        JpegDivisor = index >= 0 && index < 4 ? divisors[index] : 1;
        bool ok = false;
        const int percent = ComboPrc->currentText().toInt(&ok);
        if (ok && percent > 0) Zoom = percent / 100.0;
        // A PNG page that has gone since the listing shows empty.
        const bool gone = RasterType.toUpper() == QLatin1String("PNG") && !PathUnit::fileExists(Path);
        bool turned = false;
        if (!gone) decoded = Prefetch.Take(PageDecoder::NativePageFile(Path), RasterType, JpegDivisor, Rotation, &turned);
        QImage shown = decoded.image;
        if (Rotation != 0 && !turned && !shown.isNull()) {
            if (!PageTransform::Supported(shown.format())) {
                notTurned = true;
            } else {
                QString error;
                shown = PageTransform::Rotate(decoded.image, Rotation, &error);
                if (shown.isNull() && decoded.error.isEmpty()) decoded.error = error;
            }
        }
        decoded.image = QImage();  // the unturned page goes now, not with the next one
        if (Image) {
            SizeFromBitmap(shown.size());
            Image->SetPicture(shown);
        }
        CenterImage();
        showPageText(TextSwitch);
        captionPage(Path, decoded.fullSize.isValid() ? decoded.fullSize : QSize(0, 0));
        if (ProgramVariant::IsViewer() || PageTable.isEmpty() || !PageTableGridActive())
            if (ImageWindow) ImageWindow->activateWindow();
        if (!shown.isNull()) decoded.image = shown;
    }
    if (notTurned) Prompt::MessageBox(LangMessage(1730, lfUpperFirst), Prompt::DlgType::Warning);
    // A damaged page shows what could be decoded, and says so.
    if (decoded.error.isEmpty() && !decoded.warning.isEmpty())
        Prompt::MessageBox(decoded.warning, Prompt::DlgType::Warning);
    if (!decoded.error.isEmpty()) {
        Prompt::MessageBox(decoded.error, Prompt::DlgType::Error);
        return false;
    }
    return decoded.ok();
}

// The page text window shows the text of the selected page when the script
// asks for it or the page has one; otherwise it goes.
void TFormImPanel::showPageText(const QString& TextSwitch) {
    const QString name = selectedName();
    const QString textFile = PageList::CompanionFile(PageDirectory + name, QStringLiteral("txt"));
    const bool wanted = TextSwitch == QLatin1String("TRUE") ||
                        (TextSwitch != QLatin1String("FALSE") && !name.isEmpty() && PathUnit::fileExists(textFile));
    if (wanted) {
        if (!TextView && PageTextView::Create) TextView = PageTextView::Create();
        if (!TextView) return;
        // The text shows beside the page but the keyboard stays with the
        // viewer: a key meant for it must not land in the text and be saved.
        TextView->ShowPageText(x(), y() + height(), textFile);
    } else {
        TextView.reset();
    }
}

// "Image file [p1.jpg] 2000x1000 (2000k) 13.12.2026 10:00:00": the name,
// full size and time of the file on display.
void TFormImPanel::captionPage(const QString& Path, QSize full) {
    captionSize_ = full;
    if (!ImageWindow) return;
    const QString native = PageDecoder::NativePageFile(Path);
    const QFileInfo info(native);
    const int slash = std::max(Path.lastIndexOf(u'\\'), Path.lastIndexOf(u'/'));
    const QString name = info.exists() ? info.fileName() : Path.mid(slash + 1);
    QString caption = LangMessage(870, lfUpperFirst) + QStringLiteral(" [") + name + QStringLiteral("] ") +
                      QString::number(full.width()) + u'x' + QString::number(full.height()) +
                      pixelCount(full.width(), full.height());
    if (info.exists()) {
        const QDateTime t = info.lastModified();
        QLocale locale;
        caption += u' ' + locale.toString(t.date(), QLocale::ShortFormat) + u' ' + LongTimeText(t.time(), locale);
    }
    ImageWindow->setWindowTitle(caption);
}

void TFormImPanel::SizeFromBitmap(const QSize& bitmap) {
    if (!Image) return;
    Image->resize(int(bitmap.width() * Zoom), int(bitmap.height() * Zoom));
}

void TFormImPanel::CenterImage() {
    if (!Image || !ImageWindow) return;
    const QWidget* client = ScrollBox ? static_cast<const QWidget*>(ScrollBox) : ImageWindow;
    const int cw = client->width(), ch = client->height();
    const int left = cw > Image->width() ? (cw - Image->width()) / 2 : 0;
    const int top = ch - 24 > Image->height() ? (ch - 24 - Image->height()) / 2 : 0;
    Image->move(left, top);
    if (ScrollBox) {
        ScrollBox->UpdateExtent();
        // A page larger than the window is read from its top left corner.
        ScrollBox->SetHorzPosition(0);
        ScrollBox->SetVertPosition(0);
    }
}

void TFormImPanel::ComboPrcChange() {
    bool ok = false;
    const int percent = ComboPrc->currentText().toInt(&ok);
    // A zoom of 0 or less would leave the page without a size.
    if (!ok || percent <= 0) {
        Prompt::MessageBox(notIntegerMessage(ComboPrc->currentText()), Prompt::DlgType::Error);
        return;
    }
    Zoom = percent / 100.0;
    if (Image) SizeFromBitmap(Image->Picture().size());
    CenterImage();
}

void TFormImPanel::ZoomStep(int Step) {
    bool ok = false;
    const int percent = ComboPrc->currentText().toInt(&ok);
    if (ok && percent + Step > 0) ComboPrc->setCurrentText(QString::number(percent + Step));
    ComboPrcChange();
}

// ---- Details

QPoint TFormImPanel::ScreenToPage(QPoint s) const {
    if (!Image || Zoom <= 0) return {};
    const int l = Image->x(), t = Image->y(), w = Image->width(), h = Image->height();
    QPoint p;
    switch (Rotation) {
    case 1: p = QPoint(t + h - s.y(), s.x() - l); break;
    case 2: p = QPoint(s.y() - t, l + w - s.x()); break;
    case 3: p = QPoint(l + w - s.x(), t + h - s.y()); break;
    default: p = QPoint(s.x() - l, s.y() - t); break;
    }
    return QPoint(int(p.x() / Zoom), int(p.y() / Zoom));
}

QPoint TFormImPanel::PageToScreen(QPoint p) const {
    if (!Image) return {};
    const int l = Image->x(), t = Image->y(), w = Image->width(), h = Image->height();
    const int a = int(p.x() * Zoom), b = int(p.y() * Zoom);
    switch (Rotation) {
    case 1: return {b + l, t + h - a};
    case 2: return {l + w - b, a + t};
    case 3: return {l + w - a, t + h - b};
    default: return {a + l, b + t};
    }
}

void TFormImPanel::CreateDetail(int Left, int Top, int Height, int Width) {
    // A detail page shown in place of the page takes no details: they would
    // go among the hidden details of the page below.
    if (DetailPageShown || ShownPath.isEmpty()) return;
    OpenDlgDetail.caption = LangMessage(1495, lfUpperFirst);
    OpenDlgDetail.filter = RasterType.toUpper() + QStringLiteral(" image (*.") + RasterType.toLower() + u')';
    OpenDlgDetail.initialDir = PageDirectory;
    QString file;
    if (!Prompt::OpenFile(OpenDlgDetail, file)) return;
    const QString page = file.startsWith(PageDirectory, Qt::CaseInsensitive) ? file.mid(PageDirectory.size())
                                                                              : UnmapAddress(file);
    const QPoint a = ScreenToPage(QPoint(Left, Top));
    const QPoint b = ScreenToPage(QPoint(Left + Width, Top + Height));
    const QString definition = QStringLiteral("%1,%2,%3,%4,%5")
                                   .arg(page)
                                   .arg(std::min(a.x(), b.x()))
                                   .arg(std::min(a.y(), b.y()))
                                   .arg(std::abs(a.x() - b.x()))
                                   .arg(std::abs(a.y() - b.y()));
    if (!Details) Details = new QList<TDetail*>;
    Details->append(new TDetail(this, definition));
    DetailsChanged = true;
}

namespace {

QString definitions(const QList<TDetail*>& details) {
    QStringList parts;
    for (const TDetail* d : details) parts << d->Definition;
    return parts.join(u';');
}

void reportNotWritten(const QString& file, const QString& error) {
    Prompt::MessageBox(QStringLiteral("Cannot write %1: %2").arg(file, error), Prompt::DlgType::Error);
}

}  // namespace

void TFormImPanel::SaveDetails() {
    if (!Details || !DetailsChanged || Details->isEmpty() || DetailsPage.isEmpty()) return;
    // Into the page they were made on, whatever the list shows now.
    const QString file = PageScript::ScriptFile(DetailsPage);
    const QStringList lines =
        PageScript::WithValue(PageScript::Read(file).lines, QStringLiteral("Detail"), definitions(*Details));
    QString error;
    if (!PageScript::Write(file, lines, &error)) reportNotWritten(file, error);
    DetailsChanged = false;
}

void TFormImPanel::SaveScriptClick() {
    const QString name = selectedName();
    if (name.isEmpty()) return;
    const QString page = PageDirectory + name;
    QStringList lines{PageScript::RotateLine(Rotation), PageScript::TextLine(TextView && TextView->IsVisible())};
    // The page's details stay in its script, changed or not.
    if (Details && !Details->isEmpty() && DetailsPage.compare(page, Qt::CaseInsensitive) == 0)
        lines << QStringLiteral("Detail=") + definitions(*Details);
    const QString file = PageScript::ScriptFile(page);
    QString error;
    if (!PageScript::Write(file, lines, &error)) {
        reportNotWritten(file, error);
        return;
    }
    DetailsChanged = false;
}

void TFormImPanel::DeleteScriptClick() {
    const QString name = selectedName();
    if (name.isEmpty()) return;
    const QString script = PathUnit::findExisting(PageScript::ScriptFile(PageDirectory + name));
    if (!script.isEmpty()) PathUnit::deleteFile(script);
}

void TFormImPanel::BtnRefreshClick() { ShowCurrentPage(BtnRefresh); }

// ---- Region of the page bitmap

void TFormImPanel::CopyRegion(QPoint TopLeft, QPoint BottomRight, bool SaveToFile) {
    if (!Image) return;
    QString fileName;
    if (SaveToFile) {
        SaveDlg.initialDir = PageDirectory;
        if (!Prompt::SaveFile(SaveDlg, fileName)) return;
    }
    const QImage region = PageTransform::Region(Image->Picture(), TopLeft, BottomRight);
    if (region.isNull()) {
        Prompt::MessageBox(LangMessage(30, lfUpperFirst), Prompt::DlgType::Warning);
        return;
    }
    if (!SaveToFile) {
        QGuiApplication::clipboard()->setImage(region);
    } else {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QString error;
        if (!region.save(&buffer, "BMP") || !TextFile::writeBytes(fileName, bytes, &error)) {
            reportNotWritten(fileName, error);
            return;
        }
        Prompt::MessageBox(LangMessage(130, lfUpperFirst | lfBlankAfter) + fileName, Prompt::DlgType::Information);
    }
    focusPageList();
}
