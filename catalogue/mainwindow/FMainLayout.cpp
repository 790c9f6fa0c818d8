// The main window's components: the set, disk and document groups with
// their data-aware controls, the document's three pages, the hidden pick
// list, the menus and the context menus. Texts are the English design
// texts; SetCaptions puts them into the current language.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "DBControls.h"
#include "DBdelimEdit.h"
#include "CatalogueFields.h"
#include "FMain.h"
#include "Named.h"
#include "PanelButton.h"

// In entries with two parenthesised groups, the first group is only text to show and the last
// holds the space-separated patterns; the order of the list is the order offered in the open
// dialog.
const QStringList TFormMain::OpenDlgFilters = {
    QStringLiteral("Text file (*.txt, *.ris) (*.txt *.ris)"),
    QStringLiteral("Reach text file (*.rtf) (*.rtf)"),
    QStringLiteral("HTML file (*.htm) (*.htm *.html)"),
    QStringLiteral("Bitmap BMP (*.bmp)"),
    QStringLiteral("Bitmap TIFF (*.tif *.tiff)"),
    QStringLiteral("Bitmap GIF (*.gif)"),
    QStringLiteral("Acrobat PDF (*.pdf)"),
    QStringLiteral("Data selection file (*.dat) (*.dat)"),
    QStringLiteral("Any file (*)"),
};

namespace {

// Plain label with an object name and no data binding, used for every caption on the window.
QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Tool button with its text and tooltip; an empty hint leaves the button without a tooltip, as for
// the title case buttons.
QToolButton* Tool(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = Named<QToolButton>(name, parent);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

// With no data source the edit is left unbound and the field name is ignored; DBEditDno is made
// this way.
TDBEdit* Edit(QWidget* parent, const char* name, TDataSource* source, const QString& field) {
    auto* e = Named<TDBEdit>(name, parent);
    if (source) {
        e->SetDataSource(source);
        e->SetDataField(field);
    }
    return e;
}

// The minimum width is the width of sample in the control's own font, so it follows font changes
// at creation: "0000-00-00" for a date, "SCANS000000" for a disk label, six zeros otherwise.
TDBText* Text(QWidget* parent, const char* name, TDataSource* source, const QString& field,
             const char* sample = "000000") {
    auto* t = Named<TDBText>(name, parent);
    t->SetDataSource(source);
    t->SetDataField(field);
    // Room for the widest usual value: ids of six digits, a date, a label.
    t->setMinimumWidth(t->fontMetrics().horizontalAdvance(QLatin1String(sample)));
    return t;
}

// Only first, prior, next and last are shown, so these navigators move through records but offer
// no insert, delete or post.
TDBNavigator* Navigator(QWidget* parent, const char* name, TDataSource* source) {
    auto* n = Named<TDBNavigator>(name, parent);
    n->SetDataSource(source);
    n->SetVisibleButtons({TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext, TDBNavigator::nbLast});
    return n;
}

// A drop-down list style combo bound to a field, so the value is picked from items rather than
// typed; the items are set before the field is bound.
TDBComboBox* Combo(QWidget* parent, const char* name, TDataSource* source, const QString& field,
                   const QStringList& items) {
    auto* c = Named<TDBComboBox>(name, parent);
    c->SetStyle(TDBComboBox::Style::DropDownList);
    c->SetItems(items);
    c->SetDataSource(source);
    c->SetDataField(field);
    return c;
}

// The languages of a document and of its comment.
QStringList LanguageItems() {
    // The empty entry allows a document with no language; the keyword search uses the whole title
    // only for the empty value and "en".
    return {QString(),           QStringLiteral("--"), QStringLiteral("cz"), QStringLiteral("en"),
            QStringLiteral("fr"), QStringLiteral("ge"), QStringLiteral("it"), QStringLiteral("pl"),
            QStringLiteral("sk"), QStringLiteral("sp")};
}

}  // namespace

// The three groups are built first because the layouts below place the group members they assign.
void TFormMain::CreateComponents() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelMain"));
    setCentralWidget(central);

    CreateSetGroup(central);
    CreateDiskGroup(central);
    CreateSystemGroup(central);

    // Set and disk share the upper row in a 3:2 width ratio; the document group below takes the
    // spare height.
    auto* upper = new QHBoxLayout;
    upper->addWidget(GroupBoxSet, 3);
    upper->addWidget(GroupBoxDisk, 2);
    auto* main = new QVBoxLayout(central);
    main->addLayout(upper);
    main->addWidget(GroupBoxSystem, 1);

    // The pick list drops over the name fields; it is no part of the layout.
    SelectList = Named<QListWidget>("SelectList", central);
    // The pick list is a child of the central widget but belongs to no layout, so layouts never
    // move it; it starts hidden.
    SelectList->setSortingEnabled(true);
    SelectList->hide();
}

// The set: its name, year and comment, its navigator and document count.
void TFormMain::CreateSetGroup(QWidget* central) {
    GroupBoxSet = Named<QGroupBox>("GroupBoxSet", central);
    GroupBoxSet->setTitle(QStringLiteral("Set"));
    DBText1 = Text(GroupBoxSet, "DBText1", DS_Set, Fld::Id_01);
    LabelNam = Label(GroupBoxSet, "LabelNam", QStringLiteral("Name"));
    DBEditSetName = Edit(GroupBoxSet, "DBEditSetName", DS_Set, Fld::SetName_01);
    BtnSelectSet = Tool(GroupBoxSet, "BtnSelectSet", QStringLiteral("?"), QStringLiteral("Select set from list"));
    LabelYea = Label(GroupBoxSet, "LabelYea", QStringLiteral("Year"));
    DBEditYear = Edit(GroupBoxSet, "DBEditYear", DS_Set, Fld::Year_01);
    // Six digits plus 16 pixels of room for the frame and margins; the width is fixed, so the year
    // box never grows with the window.
    DBEditYear->setFixedWidth(DBEditYear->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    DBEditSetName->setMinimumWidth(DBEditSetName->fontMetrics().horizontalAdvance(QStringLiteral("Geological map")));
    LabelCom = Label(GroupBoxSet, "LabelCom", QStringLiteral("Comment"));
    DBMemo1 = Named<TDBMemo>("DBMemo1", GroupBoxSet);
    DBMemo1->SetDataSource(DS_Set);
    DBMemo1->SetDataField(Fld::Comment_01);
    // Three text lines plus 10 pixels, fixed, so the set comment never takes height from the
    // document group.
    DBMemo1->setFixedHeight(DBMemo1->fontMetrics().lineSpacing() * 3 + 10);
    DBNavigatorSet = Navigator(GroupBoxSet, "DBNavigatorSet", DS_Set);
    LabelCou = Label(GroupBoxSet, "LabelCou", QStringLiteral("Count"));
    LabelFileCount = Label(GroupBoxSet, "LabelFileCount", QStringLiteral("0"));
    {
        auto* g = new QGridLayout(GroupBoxSet);
        g->addWidget(LabelNam, 0, 0);
        g->addWidget(DBEditSetName, 0, 1);
        g->addWidget(BtnSelectSet, 0, 2);
        g->addWidget(LabelYea, 0, 3);
        g->addWidget(DBEditYear, 0, 4);
        // Row 0 holds name, select button, year and, right-aligned, the set id; row 1 spans the
        // comment across columns 1 to 5.
        g->addWidget(DBText1, 0, 5, Qt::AlignRight);
        g->addWidget(LabelCom, 1, 0, Qt::AlignTop);
        g->addWidget(DBMemo1, 1, 1, 1, 5);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(DBNavigatorSet);
        bottom->addStretch();
        bottom->addWidget(LabelCou);
        bottom->addWidget(LabelFileCount);
        // The navigator and document count share one sub-layout across all six columns, pushed
        // apart by the stretch.
        g->addLayout(bottom, 2, 0, 1, 6);
        // Only the name column takes extra width.
        g->setColumnStretch(1, 1);
    }
}

// The disk the document lies on.
void TFormMain::CreateDiskGroup(QWidget* central) {
    GroupBoxDisk = Named<QGroupBox>("GroupBoxDisk", central);
    GroupBoxDisk->setTitle(QStringLiteral("Disk"));
    DBText5 = Text(GroupBoxDisk, "DBText5", DS_Disk, Fld::Id_02);
    LabelDrv = Label(GroupBoxDisk, "LabelDrv", QStringLiteral("Driver"));
    DBText6 = Text(GroupBoxDisk, "DBText6", DS_Disk, Fld::Driver_02);
    LabelLbl = Label(GroupBoxDisk, "LabelLbl", QStringLiteral("Label"));
    // The label field is sized for its longer sample value.
    DBText7 = Text(GroupBoxDisk, "DBText7", DS_Disk, Fld::Label_02, "SCANS000000");
    DBExternal = Named<TDBCheckBox>("DBExternal", GroupBoxDisk);
    DBExternal->setText(QStringLiteral("External"));
    DBExternal->SetDataSource(DS_Disk);
    DBExternal->SetDataField(Fld::ExtInt_02);
    LabelGrp = Label(GroupBoxDisk, "LabelGrp", QStringLiteral("Group"));
    DBEditDgroup = Edit(GroupBoxDisk, "DBEditDgroup", DS_Disk, Fld::SaveGr_02);
    LabelPor = Label(GroupBoxDisk, "LabelPor", QStringLiteral("Portion"));
    DBEditDportion = Edit(GroupBoxDisk, "DBEditDportion", DS_Disk, Fld::SavePr_02);
    LabelNmb = Label(GroupBoxDisk, "LabelNmb", QStringLiteral("Number"));
    // The number edit has no data source and is bound to no field.
    DBEditDno = Edit(GroupBoxDisk, "DBEditDno", nullptr, {});
    {
        auto* g = new QGridLayout(GroupBoxDisk);
        g->addWidget(LabelDrv, 0, 0);
        g->addWidget(DBText6, 0, 1);
        g->addWidget(LabelLbl, 0, 2);
        g->addWidget(DBText7, 0, 3, 1, 2);
        g->addWidget(LabelGrp, 1, 0);
        g->addWidget(DBEditDgroup, 1, 1);
        g->addWidget(LabelPor, 1, 2);
        g->addWidget(DBEditDportion, 1, 3, 1, 2);
        g->addWidget(LabelNmb, 2, 0);
        g->addWidget(DBEditDno, 2, 1);
        // Row 2 holds the number, the external box across two columns and the disk id at the
        // right.
        g->addWidget(DBExternal, 2, 2, 1, 2);
        g->addWidget(DBText5, 2, 4, Qt::AlignRight);
        // Columns 1 and 3 share the extra width, and the empty row 3 takes the extra height so
        // that rows 0 to 2 stay at the top.
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        g->setRowStretch(3, 1);
    }
}

// The document ("file system") with its three pages.
void TFormMain::CreateSystemGroup(QWidget* central) {
    GroupBoxSystem = Named<QGroupBox>("GroupBoxSystem", central);
    GroupBoxSystem->setTitle(QStringLiteral("File system"));
    DBText2 = Text(GroupBoxSystem, "DBText2", DS_File, Fld::Id_03);
    LabelDat = Label(GroupBoxSystem, "LabelDat", QStringLiteral("Date"));
    DBTextDat = Text(GroupBoxSystem, "DBTextDat", DS_File, Fld::Date_03, "0000-00-00");
    DBNavigatorFS = Navigator(GroupBoxSystem, "DBNavigatorFS", DS_File);
    CB_Selected = Named<QCheckBox>("CB_Selected", GroupBoxSystem);
    CB_Selected->setText(QStringLiteral("selected"));
    CB_Selected->setToolTip(QStringLiteral("Selected item"));
    CB_AutoSimplify = Named<QCheckBox>("CB_AutoSimplify", GroupBoxSystem);
    CB_AutoSimplify->setText(QStringLiteral("Auto"));
    CB_AutoSimplify->setToolTip(QStringLiteral("Simplify after paste"));
    CB_open = Named<QCheckBox>("CB_open", GroupBoxSystem);
    CB_open->setText(QStringLiteral("Open"));

    SystemPageControl = Named<QTabWidget>("SystemPageControl", GroupBoxSystem);
    SheetCommon = CreateCommonPage();
    // The pages are created without a parent; addTab reparents them into the tab widget.
    SheetFiles = Named<QWidget>("SheetFiles", nullptr);
    ListFiles = Named<QListWidget>("ListFiles", SheetFiles);
    ListFiles->setSortingEnabled(true);
    ListFiles->setToolTip(QStringLiteral("Doble-click to open"));
    // Right-clicks on the file list emit customContextMenuRequested instead of showing a default
    // menu.
    ListFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    (new QVBoxLayout(SheetFiles))->addWidget(ListFiles);
    SheetText = CreateTextPage();
    // The tab order is Common, Files, Text, matching the F5, F6 and F7 in the captions.
    SystemPageControl->addTab(SheetCommon, QStringLiteral("Common (F5)"));
    SystemPageControl->addTab(SheetFiles, QStringLiteral("Files (F6)"));
    SystemPageControl->addTab(SheetText, QStringLiteral("Text content (F7)"));
    {
        auto* top = new QHBoxLayout;
        top->addWidget(DBText2);
        top->addSpacing(12);
        top->addWidget(LabelDat);
        top->addWidget(DBTextDat);
        top->addStretch();
        top->addWidget(CB_Selected);
        top->addWidget(CB_AutoSimplify);
        top->addWidget(CB_open);
        top->addSpacing(8);
        top->addWidget(DBNavigatorFS);
        auto* v = new QVBoxLayout(GroupBoxSystem);
        v->addLayout(top);
        v->addWidget(SystemPageControl, 1);
    }
}

// CreateDocumentFields has to run before CreateStorageFields, because DBEdit9's maximum width is
// read from the minimum width DBEdit2 gets there.
QWidget* TFormMain::CreateCommonPage() {
    auto* page = Named<QWidget>("SheetCommon", nullptr);
    CreateDocumentFields(page);
    CreateStorageFields(page);
    auto* g = new QGridLayout(page);
    // The document rows return the first free row, and the storage rows continue from it in the
    // same grid.
    LayOutStorageRows(g, LayOutDocumentRows(g));
    g->setColumnStretch(1, 1);
    return page;
}

// The record: name, authors, periodical, year, volume, issue and pages.
void TFormMain::CreateDocumentFields(QWidget* page) {
    LabelFNm = Label(page, "LabelFNm", QStringLiteral("Name"));
    DBEditFileName = Edit(page, "DBEditFileName", DS_File, Fld::Name_03);
    BtnSelectFile = Tool(page, "BtnSelectFile", QStringLiteral("?"), QStringLiteral("Select file system from list"));
    LabelAuthors = Label(page, "LabelAuthors", QStringLiteral("Author"));
    // The authors edit splits its text at ';' and is bound to the authors source, with Id_06 as
    // item id and Id_03 as master field; the master value starts at 0.
    DBEditFileName_ = Named<TDBdelimEdit>("DBEditFileName_", page);
    DBEditFileName_->SetItemDelimiter(u';');
    DBEditFileName_->SetDataSource(DSauthors);
    DBEditFileName_->SetDataField(Fld::Author_06);
    DBEditFileName_->SetIDField(Fld::Id_06);
    DBEditFileName_->SetMasterField(Fld::Id_03);
    DBEditFileName_->SetMasterValue(0);
    DBEditFileName_->SetColorEdit(QColor(255, 151, 255));
    BtnStandard = new TPanelButton(QStringLiteral("Standardize name"), page);
    BtnStandard->setObjectName(QStringLiteral("BtnStandard"));
    BtnStandard->setToolTip(QStringLiteral("Standardize name"));
    CBeditor = Named<TDBCheckBox>("CBeditor", page);
    CBeditor->setText(QStringLiteral("Editor"));
    CBeditor->SetDataSource(DS_File);
    CBeditor->SetDataField(Fld::IsEditor_03);
    LabelPer = Label(page, "LabelPer", QStringLiteral("Periodical"));
    DBEdit1 = Edit(page, "DBEdit1", DS_File, Fld::Periodical_03);
    BtnExplore = new TPanelButton(QStringLiteral("Explore periodical"), page);
    BtnExplore->setObjectName(QStringLiteral("BtnExplore"));
    BtnExplore->setToolTip(QStringLiteral("Explore periodical"));
    // Both panel buttons fit their text plus 12 pixels and are at least as tall as an edit, so
    // they line up with the fields beside them.
    for (TPanelButton* b : {BtnStandard, BtnExplore}) {
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 12);
        b->setMinimumHeight(DBEdit1->sizeHint().height());
    }
    LabelFYe = Label(page, "LabelFYe", QStringLiteral("Year"));
    DBEdit2 = Edit(page, "DBEdit2", DS_File, Fld::Year_03);
    LabelVol = Label(page, "LabelVol", QStringLiteral("Volume"));
    DBEdit3 = Edit(page, "DBEdit3", DS_File, Fld::Volume_03);
    LabelIss = Label(page, "LabelIss", QStringLiteral("Issue"));
    DBEdit4 = Edit(page, "DBEdit4", DS_File, Fld::Issue_03);
    LabelStP = Label(page, "LabelStP", QStringLiteral("Start page"));
    DBEdit5 = Edit(page, "DBEdit5", DS_File, Fld::StartPage_03);
    LabelEnP = Label(page, "LabelEnP", QStringLiteral("end page"));
    DBEdit6 = Edit(page, "DBEdit6", DS_File, Fld::EndPage_03);
    // Year, volume, issue and the two page edits are at least five zero digits wide.
    const int shortWidth = DBEdit2->fontMetrics().horizontalAdvance(QStringLiteral("00000"));
    for (TDBEdit* e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6}) e->setMinimumWidth(shortWidth);
}

// Title, publisher, the directory and its page images, language, DOI.
void TFormMain::CreateStorageFields(QWidget* page) {
    LabelTtl = Label(page, "LabelTtl", QStringLiteral("Title"));
    DBMemo2 = Named<TDBMemo>("DBMemo2", page);
    DBMemo2->SetDataSource(DS_File);
    DBMemo2->SetDataField(Fld::Title_03);
    DBMemo2->setMinimumHeight(DBMemo2->fontMetrics().lineSpacing() * 3 + 10);
    btnTtlUpper = Tool(page, "btnTtlUpper", QStringLiteral("A"), QString());
    btnTtlLower = Tool(page, "btnTtlLower", QStringLiteral("a"), QString());
    LabelPub = Label(page, "LabelPub", QStringLiteral("Publisher"));
    DBEdit7 = Edit(page, "DBEdit7", DS_File, Fld::Publisher_03);
    LabelDir = Label(page, "LabelDir", QStringLiteral("Directory"));
    DBEditDir = Edit(page, "DBEditDir", DS_File, Fld::Directory_03);
    BtnDirSelect = Tool(page, "BtnDirSelect", QStringLiteral("..."), QStringLiteral("Select directory"));
    BtnStdDirSelect = Tool(page, "BtnStdDirSelect", QStringLiteral("@"), QStringLiteral("Standard directories"));
    LabelRas = Label(page, "LabelRas", QStringLiteral("Rastr type"));
    CB_RastrType = Named<QComboBox>("CB_RastrType", page);
    // The raster type box is a plain combo with no data binding; the empty item comes first, and
    // index -1 shows nothing selected at start.
    CB_RastrType->addItems({QString(), QStringLiteral("BMP"), QStringLiteral("JPG"), QStringLiteral("TIF"),
                            QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("PDF")});
    CB_RastrType->setCurrentIndex(-1);
    CB_RastrType->setToolTip(QStringLiteral("Select from list"));
    LabelResol = Label(page, "LabelResol", QStringLiteral("Resolution (dpi)"));
    // Resolution is bound to RastrDPI_03 and offers empty or 100 to 400.
    CB_Resolution = Combo(page, "CB_Resolution", DS_File, Fld::RastrDPI_03,
                          {QString(), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"),
                           QStringLiteral("400")});
    LabelLng1 = Label(page, "LabelLng1", QStringLiteral("Language"));
    CB_Lng = Combo(page, "CB_Lng", DS_File, Fld::Lng_03, LanguageItems());
    LabelDOI = Label(page, "LabelDOI", QStringLiteral("DOI"));
    DBEdit8 = Edit(page, "DBEdit8", DS_File, Fld::DOI_03);
    // DBEdit9 is bound to VlIsPp_03, shows the field name as its tooltip and is capped at twice
    // DBEdit2's minimum width, ten zero digits. It starts hidden, but it still has its place in
    // the DOI row, so showing it needs no layout change.
    DBEdit9 = Edit(page, "DBEdit9", DS_File, Fld::VlIsPp_03);
    DBEdit9->setToolTip(Fld::VlIsPp_03);
    DBEdit9->setMaximumWidth(DBEdit2->minimumWidth() * 2);
    DBEdit9->hide();
}

// The rows of the record; gives the next free row.
int TFormMain::LayOutDocumentRows(QGridLayout* g) {
    // Rows 0 to 4 are name, authors, periodical, year/volume/issue and pages, so the function
    // returns 5.
    int row = 0;
    g->addWidget(LabelFNm, row, 0);
    g->addWidget(DBEditFileName, row, 1);
    g->addWidget(BtnSelectFile, row, 2);
    ++row;
    g->addWidget(LabelAuthors, row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(DBEditFileName_, 1);
        h->addWidget(BtnStandard);
        h->addWidget(CBeditor);
        g->addLayout(h, row, 1, 1, 2);
    }
    ++row;
    g->addWidget(LabelPer, row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(DBEdit1, 1);
        h->addWidget(BtnExplore);
        g->addLayout(h, row, 1, 1, 2);
    }
    ++row;
    g->addWidget(LabelFYe, row, 0);
    {
        // Year, volume and issue on one line, the pages on the next.
        auto* h = new QHBoxLayout;
        h->addWidget(DBEdit2, 1);
        // Volume and issue each get 6 pixels of spacing, a label and an edit with stretch 1, so
        // the three edits share the width equally.
        for (auto [label, edit] : {std::pair<QLabel*, TDBEdit*>{LabelVol, DBEdit3}, {LabelIss, DBEdit4}}) {
            h->addSpacing(6);
            h->addWidget(label);
            h->addWidget(edit, 1);
        }
        g->addLayout(h, row, 1, 1, 2);
    }
    ++row;
    g->addWidget(LabelStP, row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(DBEdit5, 1);
        h->addSpacing(6);
        h->addWidget(LabelEnP);
        h->addWidget(DBEdit6, 1);
        // With the two page edits at stretch 1 and this stretch at 2, each edit takes a quarter of
        // the extra width and the rest stays empty.
        h->addStretch(2);
        g->addLayout(h, row, 1, 1, 2);
    }
    ++row;
    return row;
}

// Starting at the given row, the rows are title, publisher, directory, raster/resolution/language
// and DOI.
void TFormMain::LayOutStorageRows(QGridLayout* g, int row) {
    g->addWidget(LabelTtl, row, 0, Qt::AlignTop);
    g->addWidget(DBMemo2, row, 1);
    {
        auto* v = new QVBoxLayout;
        v->addWidget(btnTtlUpper);
        v->addWidget(btnTtlLower);
        v->addStretch();
        g->addLayout(v, row, 2);
    }
    // Only the title row has a row stretch in this grid, so it takes all the extra height of the
    // page.
    g->setRowStretch(row, 1);
    ++row;
    g->addWidget(LabelPub, row, 0);
    g->addWidget(DBEdit7, row, 1, 1, 2);
    ++row;
    g->addWidget(LabelDir, row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(DBEditDir, 1);
        h->addWidget(BtnDirSelect);
        h->addWidget(BtnStdDirSelect);
        g->addLayout(h, row, 1, 1, 2);
    }
    ++row;
    g->addWidget(LabelRas, row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(CB_RastrType);
        h->addSpacing(12);
        h->addWidget(LabelResol);
        h->addWidget(CB_Resolution);
        h->addSpacing(12);
        h->addWidget(LabelLng1);
        h->addWidget(CB_Lng);
        h->addStretch();
        g->addLayout(h, row, 1, 1, 2);
    }
    ++row;
    g->addWidget(LabelDOI, row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(DBEdit8, 1);
        h->addWidget(DBEdit9);
        g->addLayout(h, row, 1, 1, 2);
    }
}

// The left pane of the horizontal splitter holds the comment and language, and a vertical splitter
// on the right holds the keyword and phrase lists.
QWidget* TFormMain::CreateTextPage() {
    auto* page = Named<QWidget>("SheetText", nullptr);
    SplitterText = Named<QSplitter>("SplitterText", page);
    SplitterText->setOrientation(Qt::Horizontal);

    PanelComment = Named<QWidget>("PanelComment", SplitterText);
    LabelFCo = Label(PanelComment, "LabelFCo", QStringLiteral("Comment"));
    DBComment = Named<TDBMemo>("DBComment", PanelComment);
    DBComment->SetDataSource(DS_File);
    DBComment->SetDataField(Fld::Comment_03);
    // The comment length label starts at "0".
    LabelCommentLen = Label(PanelComment, "LabelCommentLen", QStringLiteral("0"));
    LabelLng2 = Label(PanelComment, "LabelLng2", QStringLiteral("Language"));
    CB_CommLng = Combo(PanelComment, "CB_CommLng", DS_File, Fld::CommLng_03, LanguageItems());
    {
        auto* top = new QHBoxLayout;
        top->addWidget(LabelFCo);
        top->addWidget(LabelCommentLen);
        top->addStretch();
        top->addWidget(LabelLng2);
        top->addWidget(CB_CommLng);
        auto* v = new QVBoxLayout(PanelComment);
        v->setContentsMargins(0, 0, 0, 0);
        v->addLayout(top);
        v->addWidget(DBComment, 1);
    }

    SplitterLists = Named<QSplitter>("SplitterLists", SplitterText);
    SplitterLists->setOrientation(Qt::Vertical);
    // Builds one list panel inside SplitterLists and sets the caller's label, list and count
    // members through the three pointers; the list sorts its items and the count starts at "0".
    auto listPanel = [this](const char* panelName, const char* labelName, const QString& caption,
                            const char* listName, const char* countName, QLabel** label, QListWidget** list,
                            QLabel** count) {
        auto* panel = Named<QWidget>(panelName, SplitterLists);
        *label = Label(panel, labelName, caption);
        *list = Named<QListWidget>(listName, panel);
        (*list)->setSortingEnabled(true);
        (*list)->setToolTip(QStringLiteral("Right-click to delete"));
        *count = Label(panel, countName, QStringLiteral("0"));
        auto* top = new QHBoxLayout;
        top->addWidget(*label);
        top->addStretch();
        top->addWidget(*count);
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->addLayout(top);
        v->addWidget(*list, 1);
        return panel;
    };
    // Keywords are built first, so they sit above the phrases in the vertical splitter.
    PanelKW = listPanel("PanelKW", "LabelKWs", QStringLiteral("Keywords"), "ListKeywords", "LabelKWcount", &LabelKWs,
                        &ListKeywords, &LabelKWcount);
    PanelPH = listPanel("PanelPH", "LabelPhr", QStringLiteral("Phrases"), "ListPhrases", "LabelPHcount", &LabelPhr,
                        &ListPhrases, &LabelPHcount);
    // Index 0 is the comment panel and index 1 the lists splitter, in the order they were created;
    // extra width splits 3:2 between them.
    SplitterText->setStretchFactor(0, 3);
    SplitterText->setStretchFactor(1, 2);

    auto* v = new QVBoxLayout(page);
    v->addWidget(SplitterText);
    return page;
}

// Called after the texts change, so that the minimum size fits the new captions.
void TFormMain::FitMinimumSize() {
    // At least the designed 650 by 580, and more when the texts need it.
    setMinimumSize(0, 0);
    // The texts just changed: every layout measures them again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Every child layout drops its cached size hints, and activating the top layout measures them
    // again before the hint is read.
    for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
    if (layout()) layout()->activate();
    // expandedTo takes the larger value in each dimension: a hint of 700 by 500 gives a minimum of
    // 700 by 580.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(650, 580)));
}
