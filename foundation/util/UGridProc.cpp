/*
 * Sorts a string grid's data rows by building one text entry per row: a padded sort key, a tab,
 * then the row's cells joined by GridSeparator. The entries are collated and the cells written
 * back. scanColumn decides once whether the column is numeric and how wide keys must be. sortKey
 * then turns each cell into a key that orders correctly as plain text. DeleteGridRow shifts rows
 * up in place.
 */
#include "UGridProc.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "StringGrid.h"

QChar GridSeparator = u';';

namespace {

// Result of scanning one column: whether its keys are numeric, the offset values are shifted by,
// and the key geometry.
struct ColumnScan {
    bool numeric = false;
    double smallest = 0;
    int keyWidth = 0;  // W: where the decimal separator stands in a numeric key
    int length = 0;    // L: the length every key is padded to
};

ColumnScan scanColumn(const TStringGrid& grid, int col) {
    ColumnScan s;
    const QLocale locale;
    bool any = false;
    bool allNumbers = true;
    double lo = 0, hi = 0;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        const QString cell = grid.Cells(col, r);
        if (cell.isEmpty()) continue;
        // The length counts every non-empty cell, numbers or not, before the numeric test.
        s.length = std::max(s.length, static_cast<int>(cell.size()));
        bool ok = false;
        const double v = locale.toDouble(cell.trimmed(), &ok);
        if (!ok) {
            allNumbers = false;
            continue;
        }
        if (!any || v < lo) lo = v;
        if (!any || v > hi) hi = v;
        any = true;
    }
    // A single non-number makes the whole column sort as text; so does a column with no filled
    // cells.
    if (!any || !allNumbers) return s;
    double span;
    // Without negatives the offset stays 0 and the span is the maximum: cells 5 and 120 give span
    // 120. Cells -3 and 40 give span 43 and offset -3.
    if (lo < 0) {
        span = hi - lo;
    } else {
        span = hi;
        lo = 0;
    }
    // Equal values throughout, or all zeros, give span 0; text keys are used then.
    if (span == 0) return s;
    s.numeric = true;
    s.smallest = lo;
    // W is the digit count of the span's integer part plus four, and at least 6. Span 120 gives
    // max(1, trunc(2.08)) + 5 = 7; spans below 10 give 6.
    s.keyWidth = std::max(1, static_cast<int>(std::trunc(std::log10(span)))) + 5;
    if (s.length <= s.keyWidth) s.length = s.keyWidth + 1;
    return s;
}

QString sortKey(const QString& cell, const ColumnScan& s) {
    QString key = cell;
    if (s.numeric && !cell.isEmpty()) {
        const QLocale locale;
        // Adding 1 minus the offset makes every value at least 1, so no key carries a minus sign.
        // With offset -3, cell -3 becomes 1 and cell 40 becomes 44.
        const double v = locale.toDouble(cell.trimmed()) + 1 - s.smallest;
        // At most W significant digits, then four decimals.
        const double rounded = QString::number(v, 'g', s.keyWidth).toDouble();
        key = locale.toString(rounded, 'f', 4);
        key.remove(locale.groupSeparator());
        qsizetype sep = key.indexOf(locale.decimalPoint());
        if (sep < 0) sep = key.size();
        // The separator (or the end) stands at position W, counted from 1.
        if (sep < s.keyWidth - 1) key.prepend(QString(s.keyWidth - 1 - sep, u' '));
        if (key.size() > s.length) key.truncate(s.length);
    }
    // Keys are padded to L on the right so the tab and row text that follow never take part before
    // the whole key has been compared.
    if (key.size() < s.length) key += QString(s.length - key.size(), u' ');
    return key;
}

}  // namespace

void SortGridByColumn(TStringGrid& grid, int col) {
    if (col < 0 || col >= grid.ColCount()) return;
    const ColumnScan scan = scanColumn(grid, col);

    QStringList entries;
    const QString sep(GridSeparator);
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        const QStringList cells = grid.RowTexts(r);
        // Every data row is emptied, whether kept or not, so dropped rows vanish when the row
        // count is cut afterwards.
        if (cells.value(0).isEmpty()) continue;
        const bool more = std::any_of(cells.begin() + 1, cells.end(), [](const QString& c) { return !c.isEmpty(); });
        if (more) {
            const QString rowText = cells.join(sep);
            // Column 0 sorts by the row text itself, which starts with that cell.
            entries << (col > 0 ? sortKey(cells.value(col), scan) + u'\t' + rowText : rowText);
        }
        grid.SetRowTexts(r, {});
    }

    // The user's collation; the C locale would compare code points and put
    // digits before punctuation, unlike every real locale.
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });

    // The row count becomes the number of kept entries; with none kept only the fixed rows remain.
    grid.SetRowCount(grid.FixedRows() + static_cast<int>(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const QString& e = entries[i];
        const qsizetype tab = e.indexOf(u'\t');
        const QStringList parts = (tab < 0 ? e : e.mid(tab + 1)).split(GridSeparator);
        // Columns are added when a row splits into more parts than the grid has.
        if (parts.size() > grid.ColCount()) grid.SetColCount(static_cast<int>(parts.size()));
        const int row = grid.FixedRows() + i;
        for (int c = 0; c < parts.size(); ++c) grid.SetCells(c, row, parts[c].trimmed());
    }
}

void DeleteGridRow(TStringGrid& grid, int row) {
    if (row < 0 || row >= grid.RowCount()) return;
    // Each row takes the texts of the one below, down to the second-to-last row; the last row is
    // then emptied.
    for (int r = row; r < grid.RowCount() - 1; ++r) grid.SetRowTexts(r, grid.RowTexts(r + 1));
    grid.SetRowTexts(grid.RowCount() - 1, {});
    if (grid.RowCount() > grid.FixedRows() + 1) grid.SetRowCount(grid.RowCount() - 1);
}
