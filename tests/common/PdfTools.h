// PDF files read back by poppler's tools (pdfinfo, pdftotext, pdftoppm), an
// independent reader of what the programs print.
#pragma once
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace PdfTools {

// The first of the tools that is not installed, or empty.
QString MissingTool();
// "Pages", "Title", "Page size" ... of pdfinfo; empty when the file is not a PDF.
QString Info(const QString& pdf, const QString& key);
int Pages(const QString& pdf);
// The size of the first page in points.
QSizeF PageSize(const QString& pdf);
// The text of each sheet, in reading order.
QStringList SheetTexts(const QString& pdf);
// One sheet (from 1) rendered at that resolution.
QImage Render(const QString& pdf, int sheet, int dpi);
// The bounding box of the pixels that are not near white.
QRect InkBox(const QImage& image);

}  // namespace PdfTools
