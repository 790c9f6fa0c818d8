/*
 * A modeless character map. A 16-by-15 grid holds codes 16 to 255, with row r and column c holding
 * code (r+1)*16+c, each decoded through Cp1250::decodeChar. Selecting a cell shows the character
 * enlarged with its code. The copy button puts it on the clipboard, while the insert button or a
 * double click types it into the target edit. One window at a time is tracked in FormCharMap,
 * which ShowCharMap reuses or creates anew.
 */
#include "FCharMap.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "Cp1250.h"
#include "FirstUse.h"
#include "StringGrid.h"

// The QPointer empties itself when the window is deleted, so ShowCharMap then makes a new one.
QPointer<TFormCharMap> FormCharMap;

namespace {

// Fifteen rows cover codes 16 to 255; the first 16 codes have no row.
constexpr int kCols = 16;
constexpr int kRows = 15;

// Only these three kinds of edit can take inserted text; any other target disables inserting.
bool isEditControl(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

}  // namespace

TFormCharMap::TFormCharMap(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormCharMap"));
    FormCharMap = this;
    // ShowCharMap makes the window without a parent, so closing it or quitting the program is what
    // frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
    setWindowTitle(QStringLiteral("Map of characters and symbols"));
    setSizeGripEnabled(true);

    CharGrid = new TStringGrid(this);
    CharGrid->setObjectName(QStringLiteral("CharGrid"));
    CharGrid->SetFixedRows(0);
    CharGrid->SetFixedCols(0);
    CharGrid->SetColCount(kCols);
    CharGrid->SetRowCount(kRows);
    CharGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CharGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CharGrid->horizontalHeader()->setMinimumSectionSize(1);
    CharGrid->verticalHeader()->setMinimumSectionSize(1);
    CharGrid->horizontalHeader()->setDefaultSectionSize(22);
    CharGrid->verticalHeader()->setDefaultSectionSize(20);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            // SetCells takes the column first and item takes the row first; e.g. r = 2, c = 1
            // holds code 49.
            CharGrid->SetCells(c, r, QString(Cp1250::decodeChar(static_cast<unsigned char>((r + 1) * 16 + c))));
            CharGrid->item(r, c)->setTextAlignment(Qt::AlignCenter);
            // Without the editable flag, cells can only be selected.
            CharGrid->item(r, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    // Leaves room for all 16 columns of 22 pixels plus the frame and 20 spare pixels, and at least
    // 8 rows of height.
    CharGrid->setMinimumSize(kCols * 22 + 2 * CharGrid->frameWidth() + 20, 8 * 20);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    LabelPom = new QLabel(panel);
    LabelPom->setObjectName(QStringLiteral("LabelPom"));
    LabelPom->setMinimumWidth(48);
    LabelPom->setAlignment(Qt::AlignCenter);
    LabelAlt = new QLabel(panel);
    LabelAlt->setObjectName(QStringLiteral("LabelAlt"));
    // Sized for "(000)" so that three-digit codes do not shift the panel.
    LabelAlt->setMinimumWidth(LabelAlt->fontMetrics().horizontalAdvance(QStringLiteral("(000)")) + 4);
    btnInsertInEdit = new QToolButton(panel);
    btnInsertInEdit->setObjectName(QStringLiteral("btnInsertInEdit"));
    btnInsertInEdit->setText(QStringLiteral("T"));
    btnInsertInEdit->setToolTip(QStringLiteral("Insert in edit"));
    btnInsertInEdit->setEnabled(false);
    btnCopy = new QToolButton(panel);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnCopy->setToolTip(QStringLiteral("Copy to clipboard"));
    // Called only after LabelPom exists, since it sets that label's font too.
    SetCharFont(font());

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(LabelPom);
    row->addWidget(LabelAlt);
    row->addStretch();
    row->addWidget(btnInsertInEdit);
    row->addWidget(btnCopy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(CharGrid, 1);
    layout->addWidget(panel);
    const int frame = 2 * CharGrid->frameWidth();
    // Initially fits all 15 rows at the default section sizes, plus the panel.
    resize(kCols * 22 + frame + 4 + 20, kRows * 20 + frame + 4 + panel->sizeHint().height() + 6);

    // The signal gives the row first; the handler takes the column first.
    connect(CharGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { CharGridSelectCell(col, row); });
    connect(CharGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { CharGridDblClick(); });
    connect(btnCopy, &QToolButton::clicked, this, &TFormCharMap::btnCopyClick);
    connect(btnInsertInEdit, &QToolButton::clicked, this, &TFormCharMap::btnInsertInEditClick);
}

void TFormCharMap::SetTargetControl(QWidget* control) {
    target_ = control;
    btnInsertInEdit->setEnabled(isEditControl(control));
}

void TFormCharMap::SetCharFont(const QFont& font) {
    CharGrid->setFont(font);
    QFont large = font;
    // A point-sized font grows by 4 points; a pixel-sized font, whose point size is not positive,
    // grows by 5 pixels.
    if (font.pointSizeF() > 0) large.setPointSizeF(font.pointSizeF() + 4);
    else large.setPixelSize(font.pixelSize() + 5);
    LabelPom->setFont(large);
}

QString TFormCharMap::SelectedChar() const {
    const int row = CharGrid->Row();
    const int col = CharGrid->Col();
    if (row < 0 || col < 0) return {};
    // The first character only, so a cell whose text decodes to more than one character still
    // inserts one.
    return CharGrid->Cells(col, row).left(1);
}

void TFormCharMap::CharGridSelectCell(int col, int row) {
    if (row < 0 || col < 0) return;
    const QString ch = CharGrid->Cells(col, row).left(1);
    LabelPom->setText(ch);
    // The code shown comes from the same formula that filled the cell.
    LabelAlt->setText(QStringLiteral("(%1)").arg((row + 1) * 16 + col));
}

void TFormCharMap::btnCopyClick() { QGuiApplication::clipboard()->setText(SelectedChar()); }

// Inserting replaces the target's selection; the edit then reports the change
// as typed, which is how bound fields learn that their record is edited.
void TFormCharMap::btnInsertInEditClick() {
    const QString ch = SelectedChar();
    // target_ is a QPointer, so a destroyed edit reads as null and nothing is inserted.
    if (ch.isEmpty() || !target_) return;
    if (auto* e = qobject_cast<QLineEdit*>(target_)) e->insert(ch);
    else if (auto* t = qobject_cast<QTextEdit*>(target_)) t->insertPlainText(ch);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(target_)) p->insertPlainText(ch);
}

void TFormCharMap::CharGridDblClick() {
    // A double click inserts only when the target is an edit that can take text.
    if (btnInsertInEdit->isEnabled()) btnInsertInEditClick();
}

void ShowCharMap() {
    if (!FormCharMap) new TFormCharMap;
    BringToFront(FormCharMap);
}
