/*
 * Builds the two-choice language dialog in code and maps between the radio ids and LanguageCode.
 * The radio ids are 0 for English and 1 for Czech. Showing the dialog selects the item of the
 * current code and centres the dialog. OK writes the chosen code and Cancel leaves it untouched.
 * RunLanguageDialog reports whether the code changed.
 */
#include "FLanguage.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "LangVer.h"
#include "Prompt.h"

TFormLanguage::TFormLanguage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormLanguage"));
    setWindowTitle(QStringLiteral("Language setting"));
    // A dialog border without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    RGlanguage = new QGroupBox(this);
    RGlanguage->setObjectName(QStringLiteral("RGlanguage"));
    // The group's ids are what ItemIndex returns, so they must stay 0 English and 1 Czech.
    items_ = new QButtonGroup(RGlanguage);
    auto* groupLayout = new QVBoxLayout(RGlanguage);
    const QString names[] = {QStringLiteral("English"), QStringLiteral("Česky / Czech")};
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(names[i], RGlanguage);
        items_->addButton(item, i);
        groupLayout->addWidget(item);
    }

    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, &TFormLanguage::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFormLanguage::BtnCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RGlanguage);
    layout->addLayout(buttons);
}

int TFormLanguage::ItemIndex() const { return items_->checkedId(); }

void TFormLanguage::SetItemIndex(int index) {
    // An id with no button, such as -1, falls through to clearing the current choice.
    if (QAbstractButton* b = items_->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked item go.
    if (QAbstractButton* b = items_->checkedButton()) {
        items_->setExclusive(false);
        b->setChecked(false);
        items_->setExclusive(true);
    }
}

void TFormLanguage::FormActivate() {
    // A code that is neither 405 nor 409, such as the initial 0, leaves no item checked.
    SetItemIndex(LanguageCode == 405 ? 1 : LanguageCode == 409 ? 0 : -1);
}

void TFormLanguage::BtnOKClick() {
    // No choice counts as English, so OK always stores 405 or 409.
    LanguageCode = ItemIndex() == 1 ? 405 : 409;
    accept();
}

void TFormLanguage::BtnCancelClick() { reject(); }

void TFormLanguage::showEvent(QShowEvent* event) {
    // Shown only modally, so being shown is its activation.
    FormActivate();
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Centres on the free area of the screen the dialog is on, after the layout has given it
        // its size.
        move(area.center() - rect().center());
    }
    QDialog::showEvent(event);
}

bool RunLanguageDialog(QWidget* parent) {
    const quint16 before = LanguageCode;
    TFormLanguage dialog(parent);
    Prompt::RunModal(&dialog);
    // OK with the same choice returns false, but OK from code 0 stores 409 and returns true.
    return LanguageCode != before;
}
