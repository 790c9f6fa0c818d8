// Putting the main window's menus, labels and hints into the current
// interface language, and the Language command that changes it.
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

void TFormMain::SetCaptions() {
    MenuCaptions();

    auto up = [](int id) { return LangMessage(id, lfUpperFirst); };
    GroupBoxSet->setTitle(up(1580));
    LabelNam->setText(up(1080));
    LabelYea->setText(up(1880));
    LabelCom->setText(up(240));
    LabelCou->setText(up(270));
    BtnSelectSet->setToolTip(up(1540));
    const int setHints[] = {1911, 1912, 1913, 1914};
    const int fsHints[] = {1921, 1922, 1923, 1924};
    for (int b = TDBNavigator::nbFirst; b <= TDBNavigator::nbLast; ++b)
        DBNavigatorSet->ButtonOf(static_cast<TDBNavigator::Button>(b))->setToolTip(up(setHints[b]));

    GroupBoxSystem->setTitle(up(730));
    LabelDat->setText(up(310));
    LabelFNm->setText(up(1080));
    LabelFYe->setText(up(1880));
    LabelTtl->setText(up(1740));
    LabelPer->setText(up(1240));
    LabelVol->setText(up(1830));
    LabelIss->setText(up(900));
    LabelStP->setText(up(1640));
    LabelEnP->setText(LangMessageText(560));
    LabelPub->setText(up(1340));
    LabelFCo->setText(up(240));
    LabelDir->setText(up(480));
    LabelRas->setText(up(1350));
    LabelResol->setText(up(1388));
    LabelKWs->setText(up(970));
    LabelPhr->setText(up(1260));
    LabelLng1->setText(up(985));
    LabelLng2->setText(up(985));
    CB_Selected->setText(up(1551));
    BtnStandard->setText(StripAccelerators(LangCaption(815)));
    BtnExplore->setText(StripAccelerators(LangCaption(285)));
    for (TPanelButton* b : {BtnStandard, BtnExplore})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 12);

    CB_Selected->setToolTip(up(1550));
    BtnSelectFile->setToolTip(up(1480));
    BtnStandard->setToolTip(up(1635));
    BtnExplore->setToolTip(up(665));
    CB_RastrType->setToolTip(up(1490));
    ListFiles->setToolTip(up(520));
    ListKeywords->setToolTip(up(1400));
    ListPhrases->setToolTip(up(1400));
    BtnDirSelect->setToolTip(up(1470));
    BtnStdDirSelect->setToolTip(up(1471));
    for (int b = TDBNavigator::nbFirst; b <= TDBNavigator::nbLast; ++b)
        DBNavigatorFS->ButtonOf(static_cast<TDBNavigator::Button>(b))->setToolTip(up(fsHints[b]));

    GroupBoxDisk->setTitle(up(490));
    LabelDrv->setText(up(540));
    LabelLbl->setText(up(980));
    LabelGrp->setText(up(840));
    LabelPor->setText(up(1270));
    LabelNmb->setText(up(1160));
    DBExternal->setText(LangMessageText(705));
    SystemPageControl->setTabText(SystemPageControl->indexOf(SheetCommon), up(245));
    SystemPageControl->setTabText(SystemPageControl->indexOf(SheetFiles), up(770));
    SystemPageControl->setTabText(SystemPageControl->indexOf(SheetText), up(1675));
    LabelAuthors->setText(up(115));
    CBeditor->setText(up(116));
    FitMinimumSize();
    Lang.MarkCaptioned();
}

void TFormMain::I_LanguageClick() {
    const quint16 before = LanguageCode;
    RunLanguageDialog(this);
    if (LanguageCode != before) SetCaptions();
}
