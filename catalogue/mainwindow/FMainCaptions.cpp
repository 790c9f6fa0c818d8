// Putting the main window's menus, labels and hints into the current
// interface language (in English, back to the texts the window was designed
// with), and the Language command that changes it.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>

#include "DBControls.h"
#include "DBdelimEdit.h"
#include "FLanguage.h"
#include "FMain.h"
#include "LangVer.h"
#include "PanelButton.h"

// Menus come first. Each title, label, page and hint then takes its message text with the first
// letter upper-cased.
void TFormMain::SetCaptions() {
    MenuCaptions();

    auto up = [](int id) { return LangMessage(id, lfUpperFirst); };
    Design.Title(GroupBoxSet, up(1580));
    Design.Text(LabelNam, up(1080));
    Design.Text(LabelYea, up(1880));
    Design.Text(LabelCom, up(240));
    Design.Text(LabelCou, up(270));
    Design.Hint(BtnSelectSet, up(1540));
    // Both hint arrays are indexed by the navigator button value itself, four entries each, one
    // for each button from nbFirst to nbLast.
    const int setHints[] = {1911, 1912, 1913, 1914};
    const int fsHints[] = {1921, 1922, 1923, 1924};
    for (int b = TDBNavigator::nbFirst; b <= TDBNavigator::nbLast; ++b)
        Design.Hint(DBNavigatorSet->ButtonOf(static_cast<TDBNavigator::Button>(b)), up(setHints[b]));

    Design.Title(GroupBoxSystem, up(730));
    Design.Text(LabelDat, up(310));
    Design.Text(LabelFNm, up(1080));
    Design.Text(LabelFYe, up(1880));
    Design.Text(LabelTtl, up(1740));
    Design.Text(LabelPer, up(1240));
    Design.Text(LabelVol, up(1830));
    Design.Text(LabelIss, up(900));
    Design.Text(LabelStP, up(1640));
    // Unlike the labels around it, the end-page label takes its message text as it stands, without
    // upper-casing.
    Design.Text(LabelEnP, LangMessageText(560));
    Design.Text(LabelPub, up(1340));
    Design.Text(LabelFCo, up(240));
    Design.Text(LabelDir, up(480));
    Design.Text(LabelRas, up(1350));
    Design.Text(LabelResol, up(1388));
    Design.Text(LabelKWs, up(970));
    Design.Text(LabelPhr, up(1260));
    Design.Text(LabelLng1, up(985));
    Design.Text(LabelLng2, up(985));
    Design.Text(CB_Selected, up(1551));
    Design.Text(BtnStandard, StripAccelerators(LangCaption(815)));
    Design.Text(BtnExplore, StripAccelerators(LangCaption(285)));
    for (TPanelButton* b : {BtnStandard, BtnExplore})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 12);

    Design.Hint(CB_Selected, up(1550));
    Design.Hint(BtnSelectFile, up(1480));
    Design.Hint(BtnStandard, up(1635));
    Design.Hint(BtnExplore, up(665));
    Design.Hint(CB_RastrType, up(1490));
    Design.Hint(ListFiles, up(520));
    Design.Hint(ListKeywords, up(1400));
    Design.Hint(ListPhrases, up(1400));
    Design.Hint(BtnDirSelect, up(1470));
    Design.Hint(BtnStdDirSelect, up(1471));
    for (int b = TDBNavigator::nbFirst; b <= TDBNavigator::nbLast; ++b)
        Design.Hint(DBNavigatorFS->ButtonOf(static_cast<TDBNavigator::Button>(b)), up(fsHints[b]));

    Design.Title(GroupBoxDisk, up(490));
    Design.Text(LabelDrv, up(540));
    Design.Text(LabelLbl, up(980));
    Design.Text(LabelGrp, up(840));
    Design.Text(LabelPor, up(1270));
    Design.Text(LabelNmb, up(1160));
    Design.Text(DBExternal, LangMessageText(705));
    Design.Page(SystemPageControl, SheetCommon, up(245));
    Design.Page(SystemPageControl, SheetFiles, up(770));
    Design.Page(SystemPageControl, SheetText, up(1675));
    Design.Text(LabelAuthors, up(115));
    Design.Text(CBeditor, up(116));
    // The minimum size is fitted only after every text that can widen the window has been set.
    FitMinimumSize();
    Lang.MarkCaptioned();
}

void TFormMain::I_LanguageClick() {
    const quint16 before = LanguageCode;
    RunLanguageDialog(this);
    // Captions are redone only when the dialog leaves a different language code; a dialog that
    // leaves the code as it was changes nothing.
    if (LanguageCode != before) SetCaptions();
}
