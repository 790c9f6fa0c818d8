// String-grid routines of the main program: sorting the data rows by one
// column and deleting a row.
#pragma once
#include <QChar>

class TStringGrid;

// The character that joins and splits the cells of a row while sorting;
// ";" from program start.
extern QChar GridSeparator;

// Sorts the data rows by column col: numerically when every non-empty cell
// of the column is a number, else as text without regard to case. Rows whose
// first cell is empty, or whose other cells are all empty, are dropped; cells
// are trimmed. Nothing happens for a column outside the grid.
void SortGridByColumn(TStringGrid& grid, int col);

// Moves the rows below row up one place, empties the last row and drops the
// row count by one (a grid keeps at least one data row).
void DeleteGridRow(TStringGrid& grid, int row);
