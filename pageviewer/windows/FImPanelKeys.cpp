// The control panel's keys, its activity menu, dragging the borderless
// panel, closing the viewer, and the captions in the current language.
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "FImPanel.h"
#include "FirstUse.h"
#include "LangVer.h"
#include "PageDecoder.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "PathUnit.h"
#include "ProgramVariant.h"
#include "UAddress.h"

// Does nothing when the panel is visible. Otherwise it covers both ways of being unseen,
// explicitly hidden or never hidden but not shown, by hiding first when needed and then showing.
void TFormImPanel::ShowAgain() {
    if (isVisible()) return;
    if (!isHidden()) hide();
    show();
}

// Key is in and out: it is set to 0 when the panel handled the key, and left as it is for keys the
// page list should still receive.
void TFormImPanel::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    // While the slide-show timer runs, any key only stops the show and is consumed.
    if (Timer1->isActive()) {
        StopSlideShow();
        Key = 0;
        return;
    }
    const bool shift = Shift & Qt::ShiftModifier;
    const bool keypad = Shift & Qt::KeypadModifier;
    // The new vertical position is clamped to 0..VertRange. From position 3, Up (-5) gives 0, and
    // the Shift step of 10000 jumps to either end.
    const auto scrollBy = [this](int step) {
        if (ScrollBox) ScrollBox->SetVertPosition(std::max(0, std::min(ScrollBox->VertPosition() + step, ScrollBox->VertRange())));
    };
    switch (Key) {
    // A bare modifier key, or a key already set to 0, returns at once with Key unchanged.
    case 0:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return;
    case Qt::Key_Escape: BtnCancelClick(); break;
    // PageUp and PageDown jump to the first and last page.
    case Qt::Key_PageUp: BtnFirstClick(this); break;
    case Qt::Key_PageDown: BtnLastClick(this); break;
    // Left and Right step through pages; with Shift they scroll the image fully left or right
    // instead.
    case Qt::Key_Left:
        if (!shift) BtnPriorClick(this);
        else if (ScrollBox) ScrollBox->SetHorzPosition(0);
        break;
    case Qt::Key_Right:
        if (!shift) BtnNextClick(this);
        else if (ScrollBox) ScrollBox->SetHorzPosition(ScrollBox->HorzRange());
        break;
    case Qt::Key_Up: scrollBy(shift ? -10000 : -5); break;
    case Qt::Key_Down: scrollBy(shift ? 10000 : 5); break;
    case Qt::Key_Delete:
        // Delete removes a page only with Ctrl held; without Ctrl the key is still consumed.
        if (Shift & Qt::ControlModifier) PageDelete1Click();
        break;
    case Qt::Key_A: Animate1Click(); break;
    case Qt::Key_B: SaveAsBMP1Click(); break;
    case Qt::Key_D: Directory1Click(); break;
    case Qt::Key_H: Hide1Click(); break;
    case Qt::Key_P: Print1Click(); break;
    case Qt::Key_R:
        // The rename dialog is centred on the image window; without an image window, R does
        // nothing.
        if (ImageWindow) {
            const QRect f = ImageWindow->frameGeometry();
            RenamePageDialog(QPoint(f.left() + f.width() / 2, f.top() + f.height() / 2));
        }
        break;
    case Qt::Key_S: Setup1Click(); break;
    case Qt::Key_T: Text1Click(); break;
    case Qt::Key_W: Wall1Click(); break;
    case Qt::Key_F2: ShowControlform1Click(); break;
    case Qt::Key_F3: ShowMainform1Click(); break;
    // F5 brings the panel back and opens the activity menu at its button.
    case Qt::Key_F5:
        ShowAgain();
        activateWindow();
        ShowMenuClick();
        break;
    case Qt::Key_0:
    case Qt::Key_1:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // Keypad 0, 1, + and - set the rotation. The same keys off the keypad fall through to the
        // default branch.
        if (keypad) {
            if (Key == Qt::Key_0) RBnormalClick(RBnormal);
            else if (Key == Qt::Key_1) RBhalfroundClick(RBhalfround);
            else if (Key == Qt::Key_Plus) RBcounterClick(RBcounter);
            else RBclockClick(RBclock);
            break;
        }
        [[fallthrough]];
    default:
        // Any other key brings the panel back; the list's own letter search
        // still gets the key.
        ShowAgain();
        activateWindow();
        PageList->setFocus();
        return;
    }
    // Every handled key is consumed here; the default branch returns before this point, so the
    // list still sees its key.
    Key = 0;
}

// The menu opens at the top-left corner of the ShowMenu button, mapped to screen coordinates.
void TFormImPanel::ShowMenuClick() { PopupActivity->popup(mapToGlobal(ShowMenu->geometry().topLeft())); }

// Runs before the menu opens and sets each item's state from the selected page and the panel's
// state.
void TFormImPanel::PopupActivityPopup() {
    const QString name = PageList->currentIndex() >= 0 ? PageList->currentText() : QString();
    const bool page = !name.isEmpty();
    for (QAction* a : {SaveAsBMP1, Wall1, Text1, Savescript}) a->setEnabled(page);
    // The script can be deleted only when the page has a .scr companion file.
    DeleteScript->setEnabled(page && PathUnit::fileExists(PageList::CompanionFile(PageDirectory + name, QStringLiteral("scr"))));
    ShowControlform1->setVisible(CallerForm != nullptr);
    ShowMainform1->setVisible(MainForm != nullptr);
    ProcessOCR1->setEnabled(!OCRProgram.isEmpty());
    // A read-only page file can be neither renamed nor deleted; the owner's
    // write permission stands for the read-only attribute.
    const QFileInfo info(PathUnit::toNative(PageDirectory + name));
    // With no page selected, or no file, readOnly is false and both items stay enabled.
    const bool readOnly = page && info.exists() && !info.permission(QFileDevice::WriteOwner);
    Rename1->setEnabled(!readOnly);
    PageDelete1->setEnabled(!readOnly);
    // Each sort item is checked only when SortMode equals its own mode.
    OrderbyName->setChecked(SortMode == PageList::ByName);
    OrderbySize->setChecked(SortMode == PageList::BySize);
    OrderbyDate->setChecked(SortMode == PageList::ByDate);
    OrderbyIndex->setChecked(SortMode == PageList::ByIndex);
    Randomly1->setChecked(SortMode == PageList::Unsorted);
    // In the main program, adding and replacing need a connected overlay server.
    if (!ProgramVariant::IsViewer()) {
        AddtoVellumcast1->setEnabled(OverlayServer != nullptr);
        ReplaceinVellumcast1->setEnabled(OverlayServer != nullptr);
    }
}

namespace {

// Returns at once on a null window; otherwise brings the window to the front and gives it focus.
void bringForward(QWidget* w) {
    if (!w) return;
    BringToFront(w);
    w->setFocus();
}

}  // namespace

void TFormImPanel::ShowControlform1Click() { bringForward(CallerForm); }
void TFormImPanel::ShowMainform1Click() { bringForward(MainForm); }
void TFormImPanel::Hide1Click() { hide(); }

void TFormImPanel::FormMouseDown(Qt::MouseButton Button, int X, int Y) {
    // A left press records the grab point in panel coordinates.
    if (Button == Qt::LeftButton) DragStart = QPoint(X, Y);
}

void TFormImPanel::FormMouseMove(int X, int Y) {
    // (-1,-1) marks that no drag is under way. While dragging, the panel moves by the pointer's
    // offset from the grab point, which keeps that point under the pointer.
    if (DragStart.x() != -1 || DragStart.y() != -1) move(pos() + QPoint(X - DragStart.x(), Y - DragStart.y()));
}

// Releasing the button ends the drag by restoring the (-1,-1) marker.
void TFormImPanel::FormMouseUp() { DragStart = QPoint(-1, -1); }

void TFormImPanel::BtnCancelClick() {
    // In the main program, the grid and table are closed first. Then the image window is closed,
    // the panel hidden and the decoder's cached memory released.
    if (!ProgramVariant::IsViewer() && !PageTable.isEmpty()) {
        ClosePageTableGrid();
        ClosePageTable();
        PageTable.clear();
    }
    if (ImageWindow) ImageWindow->close();
    hide();
    PageDecoder::ReleaseCachedMemory();
    // The window the pages were opened from takes the keyboard back, so
    // that no window is left without it.
    QWidget* back = CallerForm ? CallerForm.data() : MainForm.data();
    if (back && back->isVisible()) back->activateWindow();
}

// The overlay server is disconnected and dropped even if disconnecting fails, the current record
// is written, and the settings are saved last.
void TFormImPanel::FormClose() {
    if (!ProgramVariant::IsViewer()) {
        // The menu item keeps its check mark: the user did not disconnect.
        if (OverlayServer) {
            OverlayCallOk(OverlayServer->Disconnect());
            OverlayServer.reset();
        }
        if (!PageTable.isEmpty()) PostPageRecord();
    }
    writeSettings();
}

void TFormImPanel::FormActivate() {
    // Captions are reloaded only when the language has changed; CaptionLanguage records the
    // language they were last set in.
    if (LanguageCode == CaptionLanguage) return;
    const auto msg = [](int id) { return LangMessage(id, lfUpperFirst); };
    LabelSiz->setText(msg(1600));
    BtnCancel->setText(msg(230));
    BtnCancel->setToolTip(msg(661));
    ShowMenu->setText(msg(40));
    ShowMenu->setToolTip(msg(1210));
    PageList->setToolTip(msg(1530));
    BtnFirst->setToolTip(msg(790));
    BtnPrior->setToolTip(msg(1310));
    BtnNext->setToolTip(msg(1110));
    BtnLast->setToolTip(msg(990));
    BtnRefresh->setToolTip(msg(1365));
    RBnormal->setToolTip(msg(1150));
    RBhalfround->setToolTip(msg(850));
    RBclock->setToolTip(msg(210));
    RBcounter->setToolTip(msg(280));
    const std::pair<QAction*, int> captions[] = {
        {Directory1, 240}, {SortPages1, 810}, {OrderbyName, 560}, {OrderbySize, 570},  {OrderbyDate, 540},
        {OrderbyIndex, 550}, {Randomly1, 665}, {Setup1, 640},     {Print1, 630},       {Animate1, 60},
        {Rename1, 70},     {Text1, 590},     {Savescript, 720},   {DeleteScript, 230}, {CreateHTML1, 175},
        {SaveAsBMP1, 710}, {Wall1, 770},     {ProcessOCR1, 650},  {PageDelete1, 580},  {ShowControlform1, 780},
        {ShowMainform1, 790}, {Hide1, 360},
    };
    // Menu item texts come from LangCaption, while the labels and tooltips above use LangMessage.
    for (const auto& [action, id] : captions) action->setText(LangCaption(id));
    CaptionLanguage = LanguageCode;
}
