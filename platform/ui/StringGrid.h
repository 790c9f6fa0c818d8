// A grid of text cells addressed by column and row, whose first rows and
// columns may be fixed (headings: drawn apart and not editable). Row 0 is
// the first row whether it is fixed or not, so cell addresses stay those of
// the window descriptions.
#pragma once
#include <QTableWidget>

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);

    int RowCount() const { return rowCount(); }
    void SetRowCount(int rows);
    int ColCount() const { return columnCount(); }
    void SetColCount(int cols);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int cols);

    // The current cell; -1 when there is none.
    int Row() const { return currentRow(); }
    int Col() const { return currentColumn(); }
    void SetRow(int row) { setCurrentCell(row, qMax(0, qMax(currentColumn(), fixedCols_))); }

    // The cells of one row, all columns.
    QStringList RowTexts(int row) const;
    void SetRowTexts(int row, const QStringList& texts);

    bool IsFixed(int col, int row) const { return row < fixedRows_ || col < fixedCols_; }

    // Columns are widened and narrowed by dragging the right edge of a
    // heading cell (a cell of the fixed rows).
    bool ColSizing() const { return colSizing_; }
    void SetColSizing(bool on);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    // The column whose right edge lies at p in a heading row; -1 if none.
    int sizingEdgeAt(const QPoint& p) const;
    bool colSizing_ = false;
    int sizingCol_ = -1;
    int sizingFromX_ = 0;
    int sizingFromWidth_ = 0;

    void styleCell(int col, int row);
    void styleItem(QTableWidgetItem* it, int col, int row) const;
    void restyle();
    int fixedRows_ = 0;
    int fixedCols_ = 0;
};
