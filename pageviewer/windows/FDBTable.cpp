/*
 * One page-table grid window is shared through the guarded global FormDBTable. ShowPageTableGrid
 * creates the window on demand, restores its stored position, binds the data source, raises it and
 * keeps it on screen. Closing by the window or by ClosePageTableGrid unbinds the grid's data
 * source and clears the global, so the next show builds a new window. Only ClosePageTableGrid
 * stores the window's position; the window deletes itself on a user close.
 */
#include "FDBTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QVBoxLayout>

#include "DBControls.h"
#include "FInfo.h"
#include "FirstUse.h"

QPointer<TFormDBTable> FormDBTable;

TFormDBTable::TFormDBTable(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormDBTable"));
    setWindowTitle(QStringLiteral("Image DB Table"));
    setAttribute(Qt::WA_DeleteOnClose);
    DBGrid = new TDBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->horizontalHeader()->setSectionsMovable(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(DBGrid);
    resize(600, 300);
}

TFormDBTable::~TFormDBTable() {
    if (FormDBTable == this) FormDBTable = nullptr;
}

void TFormDBTable::FormClose() {
    // The grid lets go of the data source before the window is deleted.
    DBGrid->SetDataSource(nullptr);
    if (FormDBTable == this) FormDBTable = nullptr;
}

void TFormDBTable::closeEvent(QCloseEvent* e) {
    FormClose();
    e->accept();
}

void ShowPageTableGrid(TDataSource* DataSource, const QString& Caption) {
    if (!FormDBTable) {
        FormDBTable = new TFormDBTable;
        if (FormInfo) FormInfo->RegLoadFormPos(QStringLiteral("FormDBTable"), FormDBTable);
    }
    if (!Caption.isEmpty()) FormDBTable->setWindowTitle(Caption);
    FormDBTable->DBGrid->SetDataSource(DataSource);
    BringToFront(FormDBTable);
    KeepWithinScreen(FormDBTable);
}

void ClosePageTableGrid() {
    if (!FormDBTable) return;
    TFormDBTable* f = FormDBTable;
    if (FormInfo) FormInfo->RegSaveFormPos(QStringLiteral("FormDBTable"), f);
    f->DBGrid->SetDataSource(nullptr);
    // The global is cleared before delete, so the destructor's check finds nothing to clear.
    FormDBTable = nullptr;
    delete f;
}

// True only when the grid window exists and is the application's active window.
bool PageTableGridActive() { return FormDBTable && QApplication::activeWindow() == FormDBTable; }
