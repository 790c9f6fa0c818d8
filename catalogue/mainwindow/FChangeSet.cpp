/*
 * Builds a two-column grid with one fixed header row above OK and Cancel buttons. The header is
 * written in the constructor and again on every show, so the second column's caption follows the
 * current message language.
 */
#include "FChangeSet.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QPushButton>

#include "LangVer.h"
#include "Prompt.h"
#include "StringGrid.h"

TFormChangeSet::TFormChangeSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormChangeSet"));
    setWindowTitle(QStringLiteral("Change Set"));
    SG_SetList = new TStringGrid(this);
    SG_SetList->setObjectName(QStringLiteral("SG_SetList"));
    SG_SetList->SetColCount(2);
    SG_SetList->SetRowCount(1);
    // Row 0 stays the header; set rows go below it, so an empty list is just the header.
    SG_SetList->SetFixedRows(1);
    SG_SetList->setColumnWidth(0, 64);
    SG_SetList->setColumnWidth(1, 189);
    SG_SetList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG_SetList->setSelectionMode(QAbstractItemView::SingleSelection);
    SG_SetList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(SG_SetList, 0, 0, 1, 2);
    grid->addWidget(BtnOK, 1, 0);
    grid->addWidget(BtnCancel, 1, 1);
    resize(300, 320);
    // OK and Cancel end the dialog with the Prompt unit's result ids, which callers compare
    // against.
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(Prompt::IdOK); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(Prompt::IdCancel); });
    FormActivate();
}

// Each show rewrites the header captions.
void TFormChangeSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TFormChangeSet::FormActivate() {
    SG_SetList->SetCells(0, 0, QStringLiteral("ID"));
    SG_SetList->SetCells(1, 0, LangMessage(1580, lfUpperFirst));
}
