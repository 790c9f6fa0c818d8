// The raster-type dialog: the user picks the page file type of a directory
// whose type is not known.
#pragma once
#include <QPointer>
#include <QDialog>
#include <QString>

class QRadioButton;

class TFormRastrType : public QDialog {
    Q_OBJECT
public:
    explicit TFormRastrType(QWidget* parent = nullptr);

    QRadioButton* RB_BMP;
    QRadioButton* RB_JPG;
    QRadioButton* RB_TIF;
    QRadioButton* RB_GIF;
    QRadioButton* RB_null;

    QString RasterType;  // the choice; empty until one is made

    void FormActivate();
    void RB_BMPClick();
    void RB_JPGClick();
    void RB_TIFClick();
    void RB_GIFClick();
    void RB_nullClick();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void choose(const QString& type);
};

// The dialog while it is shown by SelectRasterType, else null.
extern QPointer<TFormRastrType> FormRastrType;

// Asks for a raster type: "BMP", "JPG", "TIF", "GIF", or "" for "undefined"
// and when the dialog is closed without a choice. HideUndefined leaves the
// "undefined" choice out.
QString SelectRasterType(bool HideUndefined);
