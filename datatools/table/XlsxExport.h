// The rows of a data set as an Excel workbook (OOXML, whatever the name's
// extension), through libxlsxwriter: the field names in the first row, then
// one row per record with typed cells (numbers, logical values, dates and
// times as such, text as text, empty values as blank cells).
//
// The workbook is written under another name beside the target, synced and
// only then given the target's name: a failure or a cancel leaves an
// existing file as it was.
#pragma once
#include <QString>
#include <functional>

class TDataSet;

namespace XlsxExport {

// progress(rows written, rows in all) is called every few rows; false
// cancels (*cancelled set, nothing written). False with the reason in
// *error when the workbook cannot be written.
bool WriteDataSet(TDataSet* dataSet, const QString& nativePath, const std::function<bool(int, int)>& progress,
                  QString* error, bool* cancelled = nullptr);

}  // namespace XlsxExport
