// Printing of pages without widgets: the picture's place, the writers, and
// the sheets of a job on a printer.
#include "PrintLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace PrintLayout {

// The border is a percent of each side. For example, a 1000 x 1400 page with border 10 gives BX
// 100, BY 140, AW 800 and AH 1120.
Area AreaOf(QSizeF page, int border) {
    Area a;
    a.BX = border * page.width() / 100.0;
    a.BY = border * page.height() / 100.0;
    a.AW = page.width() - 2 * a.BX;
    a.AH = page.height() - 2 * a.BY;
    return a;
}

// The aspect ratios are compared by cross-multiplying to find the side that limits the fit. For
// example, a 2000 x 1000 picture in an 800 x 1120 area: 2000*1120 > 1000*800, so fitting =
// 800/2000 = 0.4, and size 50 gives 0.2.
double ScaleOf(QSizeF page, QSizeF picture, const Conditions& conditions) {
    if (conditions.fit || picture.isEmpty()) return 1.0;
    const Area a = AreaOf(page, conditions.border);
    const double fitting = picture.width() * a.AH > picture.height() * a.AW ? a.AW / picture.width()
                                                                          : a.AH / picture.height();
    return conditions.size / 100.0 * fitting;
}

QRectF PicturePlace(QSizeF page, QSizeF picture, const Conditions& conditions, double scale, double textEnd) {
    if (picture.isEmpty() || scale <= 0) return {};
    const Area a = AreaOf(page, conditions.border);
    const double Y0 = textEnd;
    // AH2 is the height left between the end of the text and the bottom margin.
    const double AH2 = page.height() - a.BY - Y0;
    double W = picture.width() * scale, H = picture.height() * scale;
    const double R = W / H;
    // Fit mode enlarges a small picture to the free height or width.
    if (conditions.fit && W < a.AW && H < AH2) {
        // A tall picture is stretched to the free height, and a wide or square one to the area
        // width. The caps below still shrink it if it overflows the other way.
        if (W < H) {
            H = AH2;
            W = H * R;
        } else {
            W = a.AW;
            H = W / R;
        }
    }
    double X, Y;
    if (W > a.AW) {
        W = a.AW;
        H = W / R;
        X = a.BX;
    } else {
        X = (page.width() - W) / 2;
    }
    // Centred in the space between the text's end and the bottom margin.
    if (H > AH2) {
        H = AH2;
        W = H * R;
        Y = Y0;
    } else {
        // The picture is centred on the page and then pushed down by half the text's height. For
        // example, page height 1400, BY 140 and text ending at 400 add (400-140)/2 = 130 to the
        // centred Y. With no text, textEnd equals BY and there is no shift.
        Y = (page.height() - H) / 2 + (Y0 - a.BY) / 2;
    }
    return {X, Y, W, H};
}

// The edges are truncated rather than the width, so x 10.7 with width 5.6 gives left 10, right 16
// and width 6.
QRect Drawn(const QRectF& place) {
    const int left = static_cast<int>(std::trunc(place.x()));
    const int top = static_cast<int>(std::trunc(place.y()));
    const int right = static_cast<int>(std::trunc(place.x() + place.width()));
    const int bottom = static_cast<int>(std::trunc(place.y() + place.height()));
    return {left, top, right - left, bottom - top};
}

// ---- The writers

int SplitPoint(const QString& line, double widthLimit, const Sheets& sheets) {
    // At a blank: the longest run of whole words (each with its blank)
    // that fits.
    qsizetype start = 0;
    // start is the end of the words that fit so far, counting each word's trailing blank.
    for (;;) {
        const qsizetype blank = line.indexOf(u' ', start);
        if (blank < 0) {
            if (start > 0) return static_cast<int>(start);
            break;
        }
        // A line that opens with a blank goes straight to the cut by characters.
        if (blank == 0) break;
        if (sheets.TextWidth(line.left(blank + 1)) <= widthLimit) {
            start = blank + 1;
            continue;
        }
        if (start > 0) return static_cast<int>(start);
        break;  // the first word alone is too wide
    }
    // By characters: before the first character that passes the limit.
    for (qsizetype n = 2; n <= line.size(); ++n)
        if (sheets.TextWidth(line.left(n)) > widthLimit) return static_cast<int>(n - 1);
    // Zero comes back only when no prefix of two or more characters is too wide, as for a line of
    // one character. For example, "ab cd" where "ab " fits but the whole line does not is cut at
    // 3.
    return 0;
}

// The line is drawn at the truncated position, and Y moves down by 1.2 text heights. With a bottom
// limit of 0, any positive Y passes it, so each line ends its sheet.
void Writer::drawFitting(const QString& line, double bottomLimit) {
    sheets_.DrawText(static_cast<int>(std::trunc(X)), static_cast<int>(std::trunc(Y)), line);
    Y += sheets_.TextHeight(line) * 1.2;
    if (Y > bottomLimit) {
        sheets_.NewSheet();
        Y = TopMargin;
    }
}

// Each left part returned by SplitPoint fits the limit, so the recursive call draws it at once.
// The loop then goes on with the remainder until what is left fits.
void Writer::WriteLine(const QString& line, double widthLimit, double bottomLimit) {
    QString rest = line;
    while (sheets_.TextWidth(rest) > widthLimit) {
        const int cut = SplitPoint(rest, widthLimit, sheets_);
        // A single character wider than the limit is drawn as it is.
        if (cut <= 0) break;
        WriteLine(rest.left(cut), widthLimit, bottomLimit);
        rest = rest.mid(cut);
    }
    drawFitting(rest, bottomLimit);
}

// For example, "a\r\n  b" is written as the lines "a" and "b". A LF without a CR is not a line
// end.
void Writer::WriteText(const QString& text, double widthLimit, double bottomLimit) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype cr = text.indexOf(u'\r', start);
        if (cr < 0) break;
        WriteLine(text.mid(start, cr - start), widthLimit, bottomLimit);
        start = cr + 1;
        if (start < text.size() && text[start] == u'\n') ++start;
        while (start < text.size() && text[start] == u' ') ++start;
    }
    WriteLine(text.mid(start), widthLimit, bottomLimit);
}

// ---- The sheets of a printer

PrinterSheets::PrinterSheets(QPrinter* printer, const QFont& font)
    : printer_(printer), painter_(new QPainter), font_(new QFont(font)), metrics_(new QFontMetricsF(font, printer)) {}

// End runs first, so the painter is ended before it is deleted. Because End sets ended_, a job
// already ended is not ended twice.
PrinterSheets::~PrinterSheets() {
    End();
    delete painter_;
    delete font_;
    delete metrics_;
}

QSizeF PrinterSheets::PageSize(const QPrinter* printer) { return printer->pageRect(QPrinter::DevicePixel).size(); }

double PrinterSheets::TextWidth(const QString& text) const {
    return metrics_->horizontalAdvance(text);
}

double PrinterSheets::TextHeight(const QString&) const { return metrics_->height(); }

// The job begins lazily on the first draw, and begin opens sheet 1. Later sheets start only when
// NewSheet left pending_ set and something is then drawn. Once failed_ is set it stays set, and
// every later draw is dropped.
bool PrinterSheets::ready() {
    if (failed_ || ended_) return false;
    if (!begun_) {
        begun_ = true;
        if (!painter_->begin(printer_)) {
            failed_ = true;
            return false;
        }
        painter_->setFont(*font_);
        sheets_ = 1;
        pending_ = false;
        return true;
    }
    if (pending_) {
        pending_ = false;
        if (!printer_->newPage()) {
            failed_ = true;
            return false;
        }
        ++sheets_;
    }
    return true;
}

void PrinterSheets::DrawText(int x, int y, const QString& text) {
    // An empty line marks no sheet.
    if (text.isEmpty() || !ready()) return;
    // drawText places the baseline at the point, so the ascent is added to make y the top of the
    // text.
    painter_->drawText(QPointF(x, y + metrics_->ascent()), text);
}

// A NewSheet before anything is drawn does nothing, because the first sheet is the one begin
// opens.
void PrinterSheets::NewSheet() {
    if (begun_) pending_ = true;
}

void PrinterSheets::DrawPicture(const QRect& rect, const QImage& picture) {
    if (rect.isEmpty() || picture.isNull() || !ready()) return;
    painter_->fillRect(rect, Qt::white);
    painter_->drawImage(QRectF(rect), picture);
}

bool PrinterSheets::End() {
    // failed_ collects a failed painter end and a printer left in the error state, so the result
    // also reports failures from earlier sheets.
    if (begun_ && !ended_ && painter_->isActive() && !painter_->end()) failed_ = true;
    ended_ = true;
    if (begun_ && printer_->printerState() == QPrinter::Error) failed_ = true;
    return !failed_;
}

}  // namespace PrintLayout
