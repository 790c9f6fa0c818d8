// Scripted answers for the common dialogs, found by their components' names.
#pragma once
#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <ostream>

#include "QtPrinters.h"
#include "ScriptedPrompts.h"


namespace answers {

inline QStringList caseItems(QDialog* d) {
    QStringList items;
    for (int i = 0;; ++i) {
        auto* b = d->findChild<QRadioButton*>(QStringLiteral("RadioItem%1").arg(i));
        if (!b) return items;
        items << b->text();
    }
}

inline int checkedCase(QDialog* d) {
    const auto buttons = d->findChildren<QRadioButton*>();
    for (QRadioButton* b : buttons)
        if (b->isChecked()) return b->objectName().mid(9).toInt();
    return -1;
}

// Picks case index (none for -1) and presses OK, or Cancel when cancel is set.
inline ScriptedPrompts::ModalScript chooseCase(int index, bool cancel = false, QStringList* seen = nullptr,
                                               QString* title = nullptr) {
    return [=](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("FormSelectCase"));
        if (seen) *seen = caseItems(d);
        if (title) *title = d->findChild<QGroupBox*>(QStringLiteral("RadioGroup"))->title();
        if (index >= 0) {
            auto* b = d->findChild<QRadioButton*>(QStringLiteral("RadioItem%1").arg(index));
            EXPECT_NE(b, nullptr) << "no case " << index;
            if (b) b->click();
        }
        d->findChild<QAbstractButton*>(cancel ? QStringLiteral("BtnCancel") : QStringLiteral("BtnOK"))->click();
        return d->result();
    };
}

// Answers the directory prompt with dir (Cancel when cancel is set); the
// directory it started with goes to *started.
inline ScriptedPrompts::ModalScript answerDirectory(const QString& dir, bool cancel = false,
                                                    QString* started = nullptr, QString* caption = nullptr) {
    return [=](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("FormSelectDirectory"));
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("EditDir"));
        if (started) *started = edit->text();
        if (caption) *caption = d->findChild<QLabel*>(QStringLiteral("LabelCaption"))->text();
        if (!cancel) edit->setText(dir);
        d->findChild<QAbstractButton*>(cancel ? QStringLiteral("BtnCancel") : QStringLiteral("BtnOK"))->click();
        return d->result();
    };
}

}  // namespace answers
