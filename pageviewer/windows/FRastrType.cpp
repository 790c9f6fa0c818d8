// The raster-type dialog.
#include "FRastrType.h"

#include <QEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "LangVer.h"
#include "Prompt.h"

// Set only by SelectRasterType, while its modal dialog runs.
QPointer<TFormRastrType> FormRastrType;

TFormRastrType::TFormRastrType(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormRastrType"));
    setWindowTitle(QStringLiteral("Rastr type"));
    // These flags replace those given to the base constructor, leaving a fixed-size dialog with a
    // title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    // Makes one choice as a radio button, adds it to the vertical layout and connects its click to
    // its own handler.
    const auto button = [&](QRadioButton*& rb, const char* name, const QString& caption, void (TFormRastrType::*handler)()) {
        rb = new QRadioButton(caption, this);
        rb->setObjectName(QLatin1String(name));
        // Every choice closes the dialog at once, so none stays checked.
        rb->setAutoExclusive(false);
        connect(rb, &QRadioButton::clicked, this, handler);
        layout->addWidget(rb);
    };
    button(RB_BMP, "RB_BMP", QStringLiteral("&BMP"), &TFormRastrType::RB_BMPClick);
    button(RB_JPG, "RB_JPG", QStringLiteral("&JPG"), &TFormRastrType::RB_JPGClick);
    button(RB_TIF, "RB_TIF", QStringLiteral("&TIF"), &TFormRastrType::RB_TIFClick);
    button(RB_GIF, "RB_GIF", QStringLiteral("&GIF"), &TFormRastrType::RB_GIFClick);
    button(RB_null, "RB_null", QStringLiteral("undefined"), &TFormRastrType::RB_nullClick);
    setMinimumWidth(180);
}

void TFormRastrType::FormActivate() {
    // Captions are applied on every showing and every reactivation, not once.
    setWindowTitle(LangMessage(1350, lfUpperFirst));
    RB_null->setText(LangMessage(1760));
}

void TFormRastrType::choose(const QString& type) {
    // The choice is stored before accept(), so SelectRasterType can read it after the modal loop
    // ends.
    RasterType = type;
    accept();
}

void TFormRastrType::RB_BMPClick() { choose(QStringLiteral("BMP")); }
void TFormRastrType::RB_JPGClick() { choose(QStringLiteral("JPG")); }
void TFormRastrType::RB_TIFClick() { choose(QStringLiteral("TIF")); }
void TFormRastrType::RB_GIFClick() { choose(QStringLiteral("GIF")); }
// This gives the same empty result as closing the dialog without a choice.
void TFormRastrType::RB_nullClick() { choose(QString()); }

void TFormRastrType::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TFormRastrType::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

QString SelectRasterType(bool HideUndefined) {
    // The dialog lives on the stack, only for this call. The global is set for the run and cleared
    // before the dialog is destroyed.
    TFormRastrType dialog;
    FormRastrType = &dialog;
    dialog.RB_null->setVisible(!HideUndefined);
    dialog.FormActivate();
    // The result of RunModal is ignored. Closing without a click leaves RasterType empty, so the
    // call returns "".
    Prompt::RunModal(&dialog);
    FormRastrType = nullptr;
    return dialog.RasterType;
}
