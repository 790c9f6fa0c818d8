// The print conditions dialog.
#include "FPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include "LangVer.h"
#include "Prompt.h"

// Set by the constructor. The destructor clears it only while it still names that same dialog, so
// clearing never drops a newer dialog.
QPointer<TFormPrint> FormPrint;

// These bounds are the same ranges that EditSizeExit and EditBorderExit pass to printEditInRange,
// so each warning states what its check accepts.
QString PrintSizeWarning() { return QStringLiteral("Value must be an integer between 1 and 100"); }
QString PrintBorderWarning() { return QStringLiteral("Value must be an integer between 0 and 45"); }

namespace {

// Names a child and puts it at a fixed pixel rectangle, then returns it with its own type, so each
// constructor line can assign straight into its typed member.
template <class W>
W* printPlace(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// The integer of an edit when it lies in [low, high].
bool printEditInRange(const QLineEdit* edit, int low, int high) {
    // Blanks around the number are ignored. An empty text, a fraction or letters make toInt fail.
    // For example, " 45 " passes for [0, 45], but "12.5" and "" do not.
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok && value >= low && value <= high;
}

}  // namespace

// With CustomizeWindowHint and only WindowTitleHint, the title bar has none of the default window
// buttons.
TFormPrint::TFormPrint(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    FormPrint = this;
    setObjectName(QStringLiteral("FormPrint"));
    setWindowTitle(QStringLiteral("Print conditions"));
    // Every child is placed in absolute pixels below, so the window must not be resized.
    setFixedSize(177, 232);
    // A small fixed layout: a small font keeps the Czech captions whole.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    // Kept for the program's life; its exit frees no windows.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);

    // Panel1 holds the scaling choices. Its children's coordinates are relative to the panel, not
    // to the dialog.
    Panel1 = printPlace(new QFrame(this), "Panel1", 4, 4, 169, 130);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    RB1 = printPlace(new QRadioButton(QStringLiteral("Fit to Page"), Panel1), "RB1", 8, 6, 150, 20);
    // RB1 starts checked and EditSize starts disabled. This matches the click handlers, which
    // enable the edit only while RB2 is checked.
    RB1->setChecked(true);
    RB2 = printPlace(new QRadioButton(QStringLiteral("Size (%)"), Panel1), "RB2", 8, 30, 88, 20);
    // "100" is also the value that EditSizeExit puts back after a rejected entry.
    EditSize = printPlace(new QLineEdit(QStringLiteral("100"), Panel1), "EditSize", 104, 30, 50, 20);
    EditSize->setEnabled(false);
    Label1 = printPlace(new QLabel(QStringLiteral("Page border (%)"), Panel1), "Label1", 8, 56, 94, 20);
    // "10" is also the value that EditBorderExit puts back after a rejected entry.
    EditBorder = printPlace(new QLineEdit(QStringLiteral("10"), Panel1), "EditBorder", 104, 56, 50, 20);
    CBmatch = printPlace(new QCheckBox(QStringLiteral("Matching orientation"), Panel1), "CBmatch", 8, 80, 155, 20);
    CBmatch->setChecked(true);
    BtnFont = printPlace(new QToolButton(Panel1), "BtnFont", 138, 102, 24, 22);
    BtnFont->setText(QStringLiteral("F"));
    BtnFont->setToolTip(QStringLiteral("Basic font"));
    BtnFont->setAutoRaise(true);

    CBfirstblank = printPlace(new QCheckBox(QStringLiteral("First separating page"), this), "CBfirstblank", 10, 142,
                              160, 20);
    CBpagenumbers = printPlace(new QCheckBox(QStringLiteral("Print page numbers"), this), "CBpagenumbers", 10, 166,
                               160, 20);
    BtnOK = printPlace(new QPushButton(QStringLiteral("OK"), this), "BtnOK", 10, 198, 75, 25);
    BtnOK->setDefault(true);
    BtnCancel = printPlace(new QPushButton(QStringLiteral("Cancel"), this), "BtnCancel", 92, 198, 75, 25);

    // One font dialog is owned by this form and reused on every BtnFontClick. DontUseNativeDialog
    // makes it Qt's own dialog.
    FontDlg = new QFontDialog(this);
    FontDlg->setObjectName(QStringLiteral("FontDlg"));
    FontDlg->setOptions(QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);

    connect(RB1, &QRadioButton::clicked, this, &TFormPrint::RB1Click);
    connect(RB2, &QRadioButton::clicked, this, &TFormPrint::RB2Click);
    connect(BtnFont, &QToolButton::clicked, this, &TFormPrint::BtnFontClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFormPrint::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFormPrint::BtnCancelClick);
    // These filters send focus loss on the two edits to the range checks in eventFilter.
    EditSize->installEventFilter(this);
    EditBorder->installEventFilter(this);
}

TFormPrint::~TFormPrint() {
    if (FormPrint == this) FormPrint = nullptr;
}

void TFormPrint::FormActivate() {
    // Every showing starts with OKPressed false. A dialog closed without the OK button therefore
    // reads as cancelled.
    OKPressed = false;
    // Captions are translated only when the language differs from the one last applied.
    // CaptionLanguage then records that language, so later showings skip the work.
    if (LanguageCode == CaptionLanguage) return;
    setWindowTitle(LangMessage(1291, lfUpperFirst));
    RB1->setText(LangMessage(810, lfUpperFirst));
    RB2->setText(LangMessage(1590, lfUpperFirst));
    Label1->setText(LangMessage(1220, lfUpperFirst));
    CBmatch->setText(LangMessage(1030, lfUpperFirst));
    CBfirstblank->setText(LangMessage(791, lfUpperFirst));
    CaptionLanguage = LanguageCode;
}

void TFormPrint::RB1Click() {
    // After either click, the edit's enabled state follows RB2. For example, choosing RB1 disables
    // EditSize.
    if (RB1->isChecked()) RB2->setChecked(false);
    EditSize->setEnabled(RB2->isChecked());
}

void TFormPrint::RB2Click() {
    if (RB2->isChecked()) RB1->setChecked(false);
    EditSize->setEnabled(RB2->isChecked());
}

void TFormPrint::EditSizeExit() {
    // Valid text leaves the edit as it is. Otherwise the user gets a warning, the default comes
    // back and focus returns here. For example, "0" or "150" both become "100".
    if (printEditInRange(EditSize, 1, 100)) return;
    Prompt::MessageBox(PrintSizeWarning(), Prompt::DlgType::Warning, Prompt::Buttons::OK);
    EditSize->setText(QStringLiteral("100"));
    EditSize->setFocus();
}

// A border of half the page or more leaves no width to print in.
void TFormPrint::EditBorderExit() {
    // For example, "50" is rejected and replaced by "10", while "0" is accepted.
    if (printEditInRange(EditBorder, 0, 45)) return;
    Prompt::MessageBox(PrintBorderWarning(), Prompt::DlgType::Warning, Prompt::Buttons::OK);
    EditBorder->setText(QStringLiteral("10"));
    EditBorder->setFocus();
}

void TFormPrint::BtnFontClick() {
    // The font dialog opens at the last confirmed font, or at the dialog's own font before any is
    // confirmed. Cancelling leaves ChosenFont unchanged.
    FontDlg->setCurrentFont(ChosenFont ? *ChosenFont : font());
    if (Prompt::RunModal(FontDlg) == Prompt::IdOK) ChosenFont = FontDlg->currentFont();
}

void TFormPrint::BtnOKClick() {
    // OKPressed is set before accept(), so the caller can read it once the dialog has closed.
    OKPressed = true;
    accept();
}

void TFormPrint::BtnCancelClick() {
    OKPressed = false;
    reject();
}

void TFormPrint::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is centred on the available area of its screen each time it is shown. The frame
    // geometry includes the title bar, so the whole window is centred. With no screen, the dialog
    // is not moved.
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // FormActivate runs after the base handler, so OKPressed and the captions are reset on every
    // showing.
    FormActivate();
}

bool TFormPrint::eventFilter(QObject* watched, QEvent* event) {
    // Leaving an edit for another control checks it; a window losing the
    // keyboard (to a message box, say) does not.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A focus loss while the dialog is hidden is not checked.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible()) {
            if (watched == EditSize) EditSizeExit();
            else if (watched == EditBorder) EditBorderExit();
        }
    }
    // The base result is returned, so the edits still receive their focus events.
    return QDialog::eventFilter(watched, event);
}
