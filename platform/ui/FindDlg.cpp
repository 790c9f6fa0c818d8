/*
 * Builds the find dialog's widgets, names each one so that windows and tests can find it, and lays
 * them out. Clicking Find Next only emits FindNext, so the caller does the search. Cancel hides
 * the dialog without deleting it, so the same dialog and its text can be shown again.
 */
#include "FindDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget* parent, bool wholeWord) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDlg"));
    setWindowTitle(QStringLiteral("Find"));
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    MatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    WholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    // The check box is made in every case, so callers can always read it; when hidden, it is also
    // left out of the layout below.
    WholeWord->setVisible(wholeWord);
    BtnFindNext = new QPushButton(QStringLiteral("Find &Next"), this);
    BtnFindNext->setObjectName(QStringLiteral("BtnFindNext"));
    BtnFindNext->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnFindNext, &QPushButton::clicked, this, &TFindDialog::FindNext);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::hide);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), this));
    row->addWidget(FindText, 1);
    layout->addLayout(row);
    layout->addWidget(MatchCase);
    if (wholeWord) layout->addWidget(WholeWord);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnFindNext);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
}
