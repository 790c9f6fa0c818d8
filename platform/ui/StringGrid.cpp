/*
 * A QTableWidget addressed as (col, row) whose leading rows and columns can be fixed: fixed cells
 * are drawn in button colours and cannot be selected or edited. Items are created lazily, when a
 * cell is first set, except in fixed cells, where restyle creates them so the heading colours
 * show. Changing the fixed counts restyles the whole grid, and growing the grid restyles only when
 * new rows or columns fall inside the fixed area. When column sizing is on, viewportEvent lets a
 * drag on a heading cell's right edge set that column's width.
 */
#include "StringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The grid starts at 5 by 5, with one fixed row and one fixed column.
    setRowCount(5);
    setColumnCount(5);
    SetFixedRows(1);
    SetFixedCols(1);
}

// Qt addresses cells as (row, col), so the arguments are swapped. A cell never set reads as empty.
QString TStringGrid::Cells(int col, int row) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

// Addresses outside the grid are ignored. An existing item keeps its style and changes only its
// text.
void TStringGrid::SetCells(int col, int row, const QString& text) {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        // Made whole before it joins the grid: each change of a cell in the
        // grid is a model signal, and grids of ten thousand rows are filled.
        it = new QTableWidgetItem(text);
        styleItem(it, col, row);
        setItem(row, col, it);
        return;
    }
    it->setText(text);
}

// A negative count becomes 0. Restyling is needed only when added rows reach into the fixed area.
// For example, with 2 fixed rows, growing from 1 row to 4 rows makes row 1 fixed.
void TStringGrid::SetRowCount(int rows) {
    const int old = rowCount();
    setRowCount(qMax(0, rows));
    if (rows > old && old < fixedRows_) restyle();
}

void TStringGrid::SetColCount(int cols) {
    const int old = columnCount();
    setColumnCount(qMax(0, cols));
    if (cols > old && old < fixedCols_) restyle();
}

// Cells can move between fixed and editable, so every cell is restyled.
void TStringGrid::SetFixedRows(int rows) {
    fixedRows_ = qMax(0, rows);
    restyle();
}

void TStringGrid::SetFixedCols(int cols) {
    fixedCols_ = qMax(0, cols);
    restyle();
}

QStringList TStringGrid::RowTexts(int row) const {
    QStringList out;
    for (int c = 0; c < columnCount(); ++c) out << Cells(c, row);
    return out;
}

void TStringGrid::SetRowTexts(int row, const QStringList& texts) {
    for (int c = 0; c < columnCount(); ++c) SetCells(c, row, c < texts.size() ? texts[c] : QString());
}

void TStringGrid::styleCell(int col, int row) {
    if (QTableWidgetItem* it = item(row, col)) styleItem(it, col, row);
}

// A fixed cell is only enabled, so it can be neither selected nor edited. Other cells return to
// the view's default colours.
void TStringGrid::styleItem(QTableWidgetItem* it, int col, int row) const {
    if (IsFixed(col, row)) {
        it->setFlags(Qt::ItemIsEnabled);
        it->setBackground(palette().button());
        it->setForeground(palette().buttonText());
    } else {
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        it->setData(Qt::BackgroundRole, QVariant());
        it->setData(Qt::ForegroundRole, QVariant());
    }
}

// Fixed cells without items get empty ones so their background is drawn. The loop visits rows ×
// columns cells.
void TStringGrid::restyle() {
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (!item(r, c) && IsFixed(c, r)) setItem(r, c, new QTableWidgetItem);
            styleCell(c, r);
        }
    }
}

// Mouse tracking makes hover moves arrive, so the cursor can change over an edge with no button
// held. Switching sizing off ends any drag under way.
void TStringGrid::SetColSizing(bool on) {
    colSizing_ = on;
    viewport()->setMouseTracking(on);
    if (!on) {
        sizingCol_ = -1;
        viewport()->unsetCursor();
    }
}

// Only points in the fixed rows count. The first column whose right edge lies within 3 pixels
// wins: a column at 0 with width 64 matches x from 61 to 67.
int TStringGrid::sizingEdgeAt(const QPoint& p) const {
    const int row = rowAt(p.y());
    if (row < 0 || row >= fixedRows_) return -1;
    constexpr int grip = 3;
    for (int c = 0; c < columnCount(); ++c) {
        const int right = columnViewportPosition(c) + columnWidth(c);
        if (qAbs(p.x() - right) <= grip) return c;
    }
    return -1;
}

bool TStringGrid::viewportEvent(QEvent* event) {
    if (!colSizing_) return QTableWidget::viewportEvent(event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* me = static_cast<QMouseEvent*>(event);
            // A press on an edge starts a drag and is consumed, so it does not select cells.
            const int col = me->button() == Qt::LeftButton ? sizingEdgeAt(me->position().toPoint()) : -1;
            if (col < 0) break;
            sizingCol_ = col;
            sizingFromX_ = me->position().toPoint().x();
            sizingFromWidth_ = columnWidth(col);
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (sizingCol_ >= 0) {
                // The width follows the mouse from where the drag started, but never goes below 8.
                // Starting from width 64 at x 64, a move to 40 gives 40, while a move to 0 gives
                // 8.
                setColumnWidth(sizingCol_, qMax(8, sizingFromWidth_ + p.x() - sizingFromX_));
                return true;
            }
            if (sizingEdgeAt(p) >= 0)
                viewport()->setCursor(Qt::SplitHCursor);
            else
                viewport()->unsetCursor();
            break;
        }
        // The release of a drag is consumed. Any other release goes to the table.
        case QEvent::MouseButtonRelease:
            if (sizingCol_ < 0) break;
            sizingCol_ = -1;
            return true;
        default:
            break;
    }
    return QTableWidget::viewportEvent(event);
}
