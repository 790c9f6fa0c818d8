/*
 * Builds the fixed-size Copy and move dialog: check boxes for what to copy or move, an editable
 * destination box with preset entries, and a button that opens a directory chooser. The captions
 * are translated on each show, but only when the message language differs from the one they were
 * last set in. The directory button turns the destination text into a starting folder and writes
 * the chosen directory back into the box.
 */
#include "FCopyMove.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "LangVer.h"
#include "Prompt.h"
#include "UAddress.h"
#include "UCommon.h"
#include "Wdir.h"

TFormCopyMove::TFormCopyMove(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormCopyMove"));
    // Creates each check box with its object name and an English caption that FormActivate may
    // later replace.
    const auto box = [this](QCheckBox*& b, const char* name, const char* caption) {
        b = new QCheckBox(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
    };
    box(CB_FileSystem, "CB_FileSystem", "File system");
    box(CB_Text, "CB_Text", "Text files");
    box(CB_Bitmaps, "CB_Bitmaps", "Bitmaps");
    box(CB_TextMove, "CB_TextMove", "move");
    box(CB_BitmapsMove, "CB_BitmapsMove", "move");
    CB_destination = new QComboBox(this);
    CB_destination->setObjectName(QStringLiteral("CB_destination"));
    CB_destination->setEditable(true);
    CB_destination->setInsertPolicy(QComboBox::NoInsert);
    // Preset destinations; the box is editable, so any typed address is accepted too, and NoInsert
    // keeps typed text out of the list.
    CB_destination->addItems({QStringLiteral("@WorkDir"), QStringLiteral("@TempDir"), QStringLiteral("@NewCDPath"),
                              QStringLiteral("#\\"), QStringLiteral("#\\..\\")});
    // The destination starts blank instead of on the first preset, so an unset destination opens
    // the chooser at SourceDir.
    CB_destination->setCurrentIndex(-1);
    CB_destination->setEditText(QString());
    LabelDes = new QLabel(QStringLiteral("Destination"), this);
    LabelDes->setObjectName(QStringLiteral("LabelDes"));
    SpeedBtnDir = new QToolButton(this);
    SpeedBtnDir->setObjectName(QStringLiteral("SpeedBtnDir"));
    SpeedBtnDir->setText(QStringLiteral("..."));
    SpeedBtnDir->setToolTip(QStringLiteral("Select directory"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(CB_FileSystem, 0, 0);
    grid->addWidget(CB_Text, 1, 0);
    grid->addWidget(CB_TextMove, 1, 1);
    grid->addWidget(CB_Bitmaps, 2, 0);
    grid->addWidget(CB_BitmapsMove, 2, 1);
    grid->addWidget(LabelDes, 3, 0, 1, 2);
    grid->addWidget(CB_destination, 4, 0, 1, 2);
    grid->addWidget(SpeedBtnDir, 4, 2);
    grid->addWidget(BtnOK, 5, 0);
    grid->addWidget(BtnCancel, 5, 1);
    // A fixed-size dialog.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Paired with the layout's fixed size constraint, so the window cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(LangMessage(265, lfUpperFirst));

    connect(BtnOK, &QPushButton::clicked, this, [this] { done(Prompt::IdOK); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(Prompt::IdCancel); });
    connect(SpeedBtnDir, &QToolButton::clicked, this, &TFormCopyMove::SpeedBtnDirClick);
}

void TFormCopyMove::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TFormCopyMove::FormActivate() {
    setWindowTitle(LangMessage(265, lfUpperFirst));
    // The captions are already in this language, so the messages are not looked up again; only the
    // title is refreshed each time.
    if (LanguageCode == CaptionLanguage) return;
    CB_FileSystem->setText(LangMessage(730, lfUpperFirst));
    CB_Text->setText(LangMessage(1690, lfUpperFirst));
    CB_Bitmaps->setText(LangMessage(151, lfUpperFirst));
    CB_TextMove->setText(LangMessage(1050));
    CB_BitmapsMove->setText(LangMessage(1050));
    LabelDes->setText(LangMessage(450, lfUpperFirst));
    SpeedBtnDir->setToolTip(LangMessage(1470, lfUpperFirst));
    // Records the language the captions now use; the next activation in the same language skips
    // the block above.
    CaptionLanguage = LanguageCode;
}

// Picks the chooser's start folder from the trimmed destination text: empty uses SourceDir, the
// three placeholders map to their directories with a trailing backslash, and any other text is
// used as TypedAddress returns it.
void TFormCopyMove::SpeedBtnDirClick() {
    QString start = TypedAddress(CB_destination->currentText().trimmed());
    if (start.isEmpty()) start = SourceDir;
    else if (start == QLatin1String("@WorkDir")) start = AddBackslash(WorkDir);
    else if (start == QLatin1String("@TempDir")) start = AddBackslash(TempDir);
    else if (start == QLatin1String("@NewCDPath")) start = AddBackslash(NewCDPath);
    // "#" destinations start where they lead.
    else if (start.startsWith(u'#')) start = ExpandAddress(start);
    TFormDirSelect dialog(this);
    SetDirSelectPath(&dialog, start);
    Prompt::RunModal(&dialog);
    // On Cancel the destination box keeps its text.
    if (dialog.Accepted) CB_destination->setEditText(dialog.Directory());
}
