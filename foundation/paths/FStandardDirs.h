// The chooser of directory macros: "@WorkDir", "@TempDir", "@NewCDPath",
// "#\" and "#\..\", offered where a document's directory is set.
#pragma once
#include <QPointer>
#include <QDialog>

class QListWidget;
class QPushButton;

class TFormStandardDirs : public QDialog {
    Q_OBJECT
public:
    explicit TFormStandardDirs(QWidget* parent = nullptr);
    ~TFormStandardDirs() override;

    // The text of the selected item; empty when none is selected.
    QString SelectedText() const;

    QListWidget* ListBox1;

public slots:
    void ListBox1DblClick();

private:
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
};

// Created once, right after the main window, and kept.
extern QPointer<TFormStandardDirs> FormStandardDirs;
