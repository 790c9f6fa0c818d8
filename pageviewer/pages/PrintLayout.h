// Printing of pages without widgets: where a page's picture goes on a sheet,
// and the line and text writers that lay text out on the sheets of a job.
// Measures are device pixels of the printer's printable area, kept as
// floating-point numbers and truncated only when drawn.
#pragma once
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QFont;
class QFontMetricsF;
class QImage;
class QPainter;
class QPrinter;

namespace PrintLayout {

// The print conditions that decide the picture's place.
struct Conditions {
    bool fit = true;  // fit to page; otherwise size percent
    int size = 100;   // 1 to 100, in size mode
    int border = 10;  // percent of the page width (left, right) and height (top, bottom)
};

// The margins BX, BY and the printable area AW x AH inside them.
struct Area {
    double BX = 0, BY = 0, AW = 0, AH = 0;
};
Area AreaOf(QSizeF page, int border);

// The scale S of a job, worked out once from the picture on display: in fit
// mode 1, in size mode the size share of the scale that fits the picture
// to the printable area's width or height.
double ScaleOf(QSizeF page, QSizeF picture, const Conditions& conditions);

// Where a picture goes on a sheet whose page text (if any) ended at
// textEnd (the top margin when there is none).
QRectF PicturePlace(QSizeF page, QSizeF picture, const Conditions& conditions, double scale, double textEnd);
// The drawn rectangle: corners truncated.
QRect Drawn(const QRectF& place);

// What the writers draw on: the sheets of one job.
class Sheets {
public:
    virtual ~Sheets() = default;
    virtual double TextWidth(const QString& text) const = 0;
    virtual double TextHeight(const QString& text) const = 0;
    // The text with its top-left corner at (x, y).
    virtual void DrawText(int x, int y, const QString& text) = 0;
    virtual void NewSheet() = 0;
};

// Writes lines down a column of the sheets: Y advances, X stays. When a
// line ends below the bottom limit a new sheet starts and Y goes back to
// the top margin; a bottom limit of 0 ends the sheet after the line.
class Writer {
public:
    Writer(Sheets& sheets, double x, double y, double topMargin)
        : X(x), Y(y), TopMargin(topMargin), sheets_(sheets) {}

    // A line too wide for the limit is split at a blank, else by characters.
    void WriteLine(const QString& line, double widthLimit, double bottomLimit);
    // Lines end at CR; a LF after it and the blanks that open the next line go.
    void WriteText(const QString& text, double widthLimit, double bottomLimit);

    double X, Y, TopMargin;

private:
    void drawFitting(const QString& line, double bottomLimit);
    Sheets& sheets_;
};

// Where a line wider than the limit is cut: the length of its left part
// (0 when it cannot be cut: a single character).
int SplitPoint(const QString& line, double widthLimit, const Sheets& sheets);

// The sheets of a job on a printer. The job begins with the first thing
// drawn, and a new sheet begins only when something is drawn on it, so a
// job never ends on an empty sheet and a job with nothing drawn prints
// nothing.
class PrinterSheets : public Sheets {
public:
    PrinterSheets(QPrinter* printer, const QFont& font);
    ~PrinterSheets() override;
    PrinterSheets(const PrinterSheets&) = delete;
    PrinterSheets& operator=(const PrinterSheets&) = delete;

    // The printable area in device pixels (PW x PH).
    static QSizeF PageSize(const QPrinter* printer);

    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;
    void DrawText(int x, int y, const QString& text) override;
    void NewSheet() override;
    // A white rectangle, then the picture stretched into it.
    void DrawPicture(const QRect& rect, const QImage& picture);

    // The job ends; false when the printer failed (then or before).
    bool End();
    bool Failed() const { return failed_; }
    int SheetsBegun() const { return sheets_; }

private:
    bool ready();  // the job begun and a sheet open to draw on
    QPrinter* printer_;
    QPainter* painter_;
    QFont* font_;
    QFontMetricsF* metrics_;  // the printer's, for the font
    bool begun_ = false, ended_ = false, pending_ = false, failed_ = false;
    int sheets_ = 0;
};

}  // namespace PrintLayout
