/*
 * A modal number prompt with one line edit, OK and Cancel. InputIntegerValue puts the default into
 * the edit, runs the dialog through the prompt service and parses the typed text; InputInteger
 * turns an empty result into -1.
 */
#include "FInput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "Prompt.h"

TFormInput::TFormInput(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormInput"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    setMinimumWidth(240);

    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A typed -1, a Cancel and an invalid text all give -1 here; only InputIntegerValue tells them
// apart.
int InputInteger(const QString& caption, int def) { return InputIntegerValue(caption, def).value_or(-1); }

std::optional<int> InputIntegerValue(const QString& caption, int def) {
    // The unique_ptr frees the dialog on every return. The text is copied out before reset because
    // the edit goes with the dialog.
    auto form = std::make_unique<TFormInput>(Prompt::ParentWindow());
    form->setWindowTitle(caption);
    form->Edit1->setText(QString::number(def));
    if (Prompt::RunModal(form.get()) != QDialog::Accepted) return std::nullopt;
    const QString text = form->Edit1->text();
    form.reset();
    bool ok = false;
    // Parses decimal only, after trimming: " 42 " gives 42, while "0x10" and "12a" fail. The error
    // message quotes the untrimmed text.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        Prompt::MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(text), Prompt::DlgType::Error);
        return std::nullopt;
    }
    return value;
}
