/*
 * Lists found documents in a string grid, where row 0 holds column titles and rows 1 to
 * BrowseCount hold documents with their three ids first. AddRow appends one row. BeginBatch and
 * EndBatch bracket many adds, pausing repaints and state updates while rows are grown ahead. The
 * buttons act on the current row through the BrowseDoors callbacks, sort by a chosen column,
 * remove rows, or save chosen columns as text through a popup list. ShowBrowse reaches the window
 * through MadeOnFirstUse, and the destructor clears the global pointer.
 */
#include "FBrowse.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "FSelectCase.h"
#include "Named.h"
#include "Prompt.h"
#include "SettingsStore.h"
#include "StringGrid.h"
#include "TextFile.h"
#include "UGridProc.h"
#include "FirstUse.h"

TBrowseDoors BrowseDoors;
QPointer<TFormBrowse> FormBrowse;

namespace {

// The titles also find the movable columns later: AddRow looks up columns 3 to 7 by title, not by
// position.
const char* const kTitles[] = {"Set", "Disk", "FS", "Name", "Year", "Title", "Periodical", "Value"};
const int kWidths[] = {30, 30, 40, 120, 60, 200, 120, 50};
// A value equal to this leaves the Value cell empty.
constexpr double kNoValue = -9999.0;

// The row's texts go through the grid's sort, which joins cells by ";".
QString NoSemicolons(QString s) { return s.replace(u';', u','); }

}  // namespace

TFormBrowse::TFormBrowse(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FormBrowse"));
    // Closing only hides the window, so its rows survive until cleared.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Grid = Named<TStringGrid>("Grid", this);
    Grid->SetColCount(8);
    // A header row and one data row are the minimum; the clear actions blank row 1 instead of
    // removing it.
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(3);
    for (int c = 0; c < 8; ++c) {
        Grid->SetCells(c, 0, QLatin1String(kTitles[c]));
        Grid->setColumnWidth(c, kWidths[c]);
    }
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->SetColSizing(true);
    Grid->horizontalHeader()->setSectionsMovable(true);
    Grid->verticalHeader()->setSectionsMovable(true);

    auto button = [this](const char* name, const QString& text) {
        auto* b = Named<QPushButton>(name, this);
        b->setText(text);
        return b;
    };
    btnClear = button("btnClear", QStringLiteral("Clear FS"));
    btnClearAll = button("btnClearAll", QStringLiteral("Clear All"));
    btnSort = button("btnSort", QStringLiteral("Sort"));
    btnSelect = button("btnSelect", QStringLiteral("Select FS"));
    btnSelectAll = button("btnSelectAll", QStringLiteral("Select All"));
    btnSaveTxt = button("btnSaveTxt", QStringLiteral("Save as text"));
    btnGo = button("btnGo", QStringLiteral("Go"));
    ListCols = Named<QListWidget>("ListCols", this);
    ListCols->setSelectionMode(QAbstractItemView::MultiSelection);
    ListCols->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnClear, btnClearAll, btnSort, btnSelect, btnSelectAll, btnSaveTxt, btnGo})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid);
    layout->addLayout(buttons);
    resize(700, 360);

    connect(btnClear, &QPushButton::clicked, this, &TFormBrowse::btnClearClick);
    connect(btnClearAll, &QPushButton::clicked, this, &TFormBrowse::ClearAll);
    connect(btnSort, &QPushButton::clicked, this, &TFormBrowse::btnSortClick);
    connect(btnSelect, &QPushButton::clicked, this, &TFormBrowse::btnSelectClick);
    connect(btnSelectAll, &QPushButton::clicked, this, &TFormBrowse::btnSelectAllClick);
    connect(btnSaveTxt, &QPushButton::clicked, this, &TFormBrowse::btnSaveTxtClick);
    connect(btnGo, &QPushButton::clicked, this, &TFormBrowse::btnGoClick);
    UpdateState();
}

TFormBrowse::~TFormBrowse() {
    // Only a pointer to this window is cleared, so a newer window stays registered.
    if (FormBrowse == this) FormBrowse = nullptr;
}

void TFormBrowse::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Wherever the window manager puts it, its buttons stay within reach.
    KeepWithinScreen(this);
}

// Titles match without regard to case; -1 means none, and AddRow then writes no cell for it.
int TFormBrowse::ColumnOf(const QString& title) const {
    for (int c = 0; c < Grid->ColCount(); ++c)
        if (Grid->Cells(c, 0).compare(title, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void TFormBrowse::UpdateState() {
    // Inside a batch the title and buttons wait for EndBatch.
    if (batch_ > 0) return;
    setWindowTitle(QStringLiteral("Browse (count %1)").arg(BrowseCount));
    const bool any = BrowseCount > 0;
    for (QPushButton* b : {btnClear, btnClearAll, btnSelect, btnSelectAll, btnGo}) b->setEnabled(any);
    btnSort->setEnabled(BrowseCount >= 2);
}

void TFormBrowse::BeginBatch() {
    // Only the outermost BeginBatch acts. -2 marks the column cache stale, because -1 already
    // means "column not found".
    if (batch_++ == 0) {
        Grid->setUpdatesEnabled(false);
        cols_[0] = -2;
    }
}

void TFormBrowse::EndBatch() {
    // An EndBatch without a BeginBatch is ignored, and nested ones only count down.
    if (batch_ == 0 || --batch_ > 0) return;
    // Rows reserved ahead of the adds are given back.
    Grid->SetRowCount(qMax(2, BrowseCount + 1));
    Grid->setUpdatesEnabled(true);
    UpdateState();
}

void TFormBrowse::AddRow(int id01, int id02, double value, const QString& periodical, const QString& title,
                         const QString& name, int year, int id03) {
    ++BrowseCount;
    // Row 0 is the header, so the new count is also the new row's index.
    const int row = BrowseCount;
    if (batch_ > 0) {
        // Grown by halves: the grid is not resized for each row.
        if (Grid->RowCount() < row + 1) Grid->SetRowCount(qMax(row + 1, Grid->RowCount() * 3 / 2));
    } else {
        Grid->SetRowCount(row + 1);
    }
    Grid->SetCells(0, row, QString::number(id01));
    Grid->SetCells(1, row, QString::number(id02));
    Grid->SetCells(2, row, QString::number(id03));
    // The titles cannot move while a batch is added: found once for it.
    if (batch_ == 0 || cols_[0] < -1)
        for (int i = 0; i < 5; ++i) cols_[i] = ColumnOf(QLatin1String(kTitles[3 + i]));
    auto put = [&](int c, const QString& text) {
        if (c >= 0) Grid->SetCells(c, row, text);
    };
    put(cols_[0], NoSemicolons(name));
    put(cols_[1], QString::number(year));
    put(cols_[2], NoSemicolons(title));
    put(cols_[3], NoSemicolons(periodical));
    if (value != kNoValue) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Eight significant digits at most, five decimals.
        const QString text = qAbs(value) < 1e3 ? locale.toString(value, 'f', 5) : locale.toString(value, 'g', 8);
        put(cols_[4], u'|' + text);
    }
    UpdateState();
}

void TFormBrowse::ClearAll() {
    // Rows are removed from the bottom up down to row 2, then row 1 is blanked.
    for (int r = Grid->RowCount() - 1; r > 1; --r) Grid->removeRow(r);
    Grid->SetRowCount(2);
    Grid->SetRowTexts(1, {});
    BrowseCount = 0;
    UpdateState();
}

void TFormBrowse::btnClearClick() {
    const int r = Grid->Row();
    if (r <= 0 || r > BrowseCount) return;
    // The last data row is blanked, not deleted, so the grid keeps its one data row.
    if (r == 1 && Grid->RowCount() == 2)
        Grid->SetRowTexts(1, {});
    else
        DeleteGridRow(*Grid, r);
    BrowseCount = qMax(0, BrowseCount - 1);
    UpdateState();
}

void TFormBrowse::btnSortClick() {
    QStringList titles;
    // SelectCase receives quoted titles joined by ';'; a negative result means no column was
    // picked.
    for (int c = 0; c < Grid->ColCount(); ++c) titles << u'"' + Grid->Cells(c, 0) + u'"';
    const int col = SelectCase(this, QStringLiteral("Sort"), QStringLiteral("Column"), titles.join(u';'), -1);
    if (col < 0) return;
    SortGridByColumn(*Grid, col);
}

// Rows outside 1 to BrowseCount, or id cells that are not integers, give false.
bool TFormBrowse::RowIds(int row, int& id01, int& id02, int& id03) const {
    if (row <= 0 || row > BrowseCount) return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    id01 = Grid->Cells(0, row).toInt(&ok1);
    id02 = Grid->Cells(1, row).toInt(&ok2);
    id03 = Grid->Cells(2, row).toInt(&ok3);
    return ok1 && ok2 && ok3;
}

void TFormBrowse::btnGoClick() {
    int id01, id02, id03;
    if (!RowIds(Grid->Row(), id01, id02, id03) || !BrowseDoors.GoTo) return;
    // A document deleted since it was listed is simply not found.
    BrowseDoors.GoTo(id01, id02, id03);
}

void TFormBrowse::SelectRow(int row) {
    int id01, id02, id03;
    if (RowIds(row, id01, id02, id03) && BrowseDoors.Select) BrowseDoors.Select(id01, id02, id03);
}

void TFormBrowse::btnSelectClick() { SelectRow(Grid->Row()); }

void TFormBrowse::btnSelectAllClick() {
    // Each listed row is passed to Select in grid order, and rows with bad ids are skipped.
    for (int r = 1; r <= BrowseCount; ++r) SelectRow(r);
}

void TFormBrowse::btnSaveTxtClick() {
    // The first click shows the column list and relabels the button; the second click hides it and
    // saves the chosen columns.
    if (ListCols->isHidden()) {
        ListCols->clear();
        for (int c = 0; c < Grid->ColCount(); ++c) ListCols->addItem(Grid->Cells(c, 0));
        const QRect buttonRect = btnSaveTxt->geometry();
        // The height is capped at the button's top, so the list fits in the window above the
        // button.
        const int height = qMin(ListCols->sizeHintForRow(0) * Grid->ColCount() + 6, buttonRect.top());
        ListCols->setGeometry(buttonRect.left(), buttonRect.top() - height - 4, 120, height);
        ListCols->raise();
        ListCols->show();
        ListCols->setFocus();
        btnSaveTxt->setText(QStringLiteral("Save cols"));
        return;
    }
    ListCols->hide();
    QList<int> cols;
    // List items were added in grid column order, so an item's index is its column.
    for (int c = 0; c < ListCols->count(); ++c)
        if (ListCols->item(c)->isSelected()) cols << c;
    btnSaveTxt->setText(QStringLiteral("Save as text"));
    if (cols.isEmpty()) return;
    Prompt::FileRequest request;
    request.caption = QStringLiteral("Save as text");
    request.filter = QStringLiteral("Text file (*.txt);;Any file (*)");
    request.filterExts = {QStringLiteral("txt"), QString()};
    request.defaultExt = QStringLiteral("txt");
    QString fileName;
    if (!Prompt::SaveFile(request, fileName)) return;
    QStringList lines;
    lines.reserve(Grid->RowCount());
    // Leading empty cells are skipped, while later empty cells still add a blank: cells "", "12",
    // "" give "12 ".
    for (int r = 1; r < Grid->RowCount(); ++r) {
        QString line;
        for (int c : cols) {
            const QString cell = Grid->Cells(c, r);
            if (cell.isEmpty() && line.isEmpty()) continue;
            if (!line.isEmpty()) line += u' ';
            line += cell;
        }
        lines << line;
    }
    QString error;
    if (!TextFile::writeLinesLossless(fileName, lines, &error))
        Prompt::MessageBox(QStringLiteral("Cannot write %1: %2").arg(fileName, error), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
}

void ShowBrowse(bool show) {
    // With show false the window is only reached through MadeOnFirstUse and is not brought
    // forward.
    MadeOnFirstUse(FormBrowse, BrowseDoors.Owner);
    if (show) BringToFront(FormBrowse);
}
