// Two small helpers for writing RIS text by hand: "RIS Tag Edit" puts the
// start of a tag line on the clipboard, and "Document types" picks the
// code of the TY line.
#pragma once
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QListWidget;
class QPushButton;

class TFormTyp : public QDialog {
    Q_OBJECT
public:
    explicit TFormTyp(QWidget* parent = nullptr);
    // The code chosen by a double click; empty when the window was closed
    // without one.
    QString TypeCode;
    QListWidget* ListBoxTyp;
    void FormActivate() { TypeCode.clear(); }
    void ListBoxTypDblClick();

protected:
    void showEvent(QShowEvent* event) override;
};

class TFormRISMain : public QDialog {
    Q_OBJECT
public:
    explicit TFormRISMain(QWidget* parent = nullptr);
    QListWidget* ListBox;
    QCheckBox* CB_wrap;
    QPushButton* BitBtn1;
    // The tag line of the double-clicked item on the clipboard.
    void ListBoxDblClick();
    // The text that item index puts on the clipboard (the type code for TY).
    QString TagText(int index, const QString& typeCode) const;

private:
    QPointer<TFormTyp> formTyp_;
};

extern QPointer<TFormRISMain> FormRISMain;

// Created on first use and kept; shown without waiting.
void ShowRISTagWindow(QWidget* owner);
