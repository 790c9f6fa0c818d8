// The main window's core: the lists and labels that follow the current set
// and document, new and deleted sets, new documents and their files, the
// document's directory and disk, the keyword and phrase lists, the bitmap
// view and the opening of a document's text file.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>

#include <QProgressDialog>

#include "Catalogue.h"
#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "DBControls.h"
#include "DBdelimEdit.h"
#include "DriveMapping.h"
#include "CatalogueFields.h"
#include "FMain.h"
#include "FMainPrivate.h"
#include "FSKey.h"
#include "FSelectDirectory.h"
#include "FStandardDirs.h"
#include "HelpSystem.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "PanelButton.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "Shell.h"
#include "SqlDataSet.h"
#include "UAddress.h"
#include "UCommon.h"
#include "FirstUse.h"
#include "kwsearch_v2.h"

namespace {

// The file, keyword and phrase lists sort as the platform's lists do:
// without regard to case.
class TNoCaseItem : public QListWidgetItem {
public:
    explicit TNoCaseItem(const QString& text) : QListWidgetItem(text) {}
    // Comparison uses one collator, built on the first comparison with the default locale of that
    // moment and ignoring case. "apple" therefore sorts before "Banana", whereas a plain
    // comparison of the texts would put "Banana" first.
    bool operator<(const QListWidgetItem& other) const override {
        static const QCollator collator = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        return collator.compare(text(), other.text()) < 0;
    }
};

// The list takes ownership of the new item; the list's own sorting decides where it goes, if
// sorting is on.
void AddListItem(QListWidget* list, const QString& text) { list->addItem(new TNoCaseItem(text)); }

}  // namespace

namespace {

// The field is looked up, or created when the table lacks it. The result is false when there is no
// field or the value is refused, and callers such as AppendFile and FindOrAddDisk cancel on it.
bool Set(TDataSet* table, const QString& field, const QVariant& value) {
    TField* f = FindFieldOrCreate(table, field);
    return f && f->SetValue(value);
}

// The lines of a memo of file names.

}  // namespace

// ---------------------------------------------------------------- wiring

void TFormMain::ConnectHandlers() {
    connect(DS_Set, &TDataSource::DataChange, this, [this] { DS_SetDataChange(); });
    // A change with no field is a move to another record or a refresh of it, so a directory typed
    // in the previous record no longer counts when the record is written.
    connect(DS_File, &TDataSource::DataChange, this, [this](TField* field) {
        if (!field) directoryTyped_ = false;
        DS_FileDataChange();
    });
    connect(DS_File, &TDataSource::UpdateData, this, &TFormMain::DS_FileUpdateData);
    // textEdited comes only from the user's typing, not from setText, so only a directory the user
    // typed is turned into an address in DS_FileUpdateData.
    connect(DBEditDir, &QLineEdit::textEdited, this, [this] { directoryTyped_ = true; });
    connect(TableFile, &TDataSet::afterOpen, this, [this] {
        // The field that DBEdit9 shows may be missing from an older catalogue, so the edit is
        // shown only when the opened table has it.
        DBEdit9->setVisible(TableFile->FindField(Fld::VlIsPp_03) != nullptr);
    });


    connect(BtnSelectSet, &QToolButton::clicked, this, &TFormMain::BtnSelectSetClick);
    connect(BtnSelectFile, &QToolButton::clicked, this, &TFormMain::BtnSelectFileClick);
    connect(SelectList, &QListWidget::itemDoubleClicked, this, &TFormMain::SelectListChoose);
    connect(BtnDirSelect, &QToolButton::clicked, this, &TFormMain::BtnDirSelectClick);
    connect(BtnStdDirSelect, &QToolButton::clicked, this, &TFormMain::BtnStdDirSelectClick);
    connect(BtnStandard, &TPanelButton::clicked, this, &TFormMain::BtnStandardClick);
    connect(BtnExplore, &TPanelButton::clicked, this, &TFormMain::BtnExploreClick);
    connect(btnTtlUpper, &QToolButton::clicked, this, &TFormMain::btnTtlUpperClick);
    connect(btnTtlLower, &QToolButton::clicked, this, &TFormMain::btnTtlLowerClick);
    connect(CB_RastrType, &QComboBox::activated, this, &TFormMain::CB_RastrTypeChange);
    connect(CB_Lng, &QComboBox::activated, this, &TFormMain::CB_LngChange);
    connect(CB_CommLng, &QComboBox::activated, this, &TFormMain::CB_CommLngChange);
    connect(ListFiles, &QListWidget::itemSelectionChanged, this, &TFormMain::ListFilesClick);
    connect(CB_Selected, &QCheckBox::clicked, this, &TFormMain::CB_SelectedClick);
    connect(SystemPageControl, &QTabWidget::currentChanged, this, &TFormMain::SystemPageControlChange);
    connect(ListFiles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { Popup_Files->popup(ListFiles->viewport()->mapToGlobal(p)); });
    connect(DBComment, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = DBComment->toPlainText();
        // Each line break counts twice, as a CR LF pair would: "ab\ncd" has 5 characters and shows
        // "Length 6".
        LabelCommentLen->setText(QStringLiteral("Length ") + QString::number(t.size() + t.count(u'\n')));
    });
    AttachContextMenus();
    // The window writes the authors when the field is left.
    DBEditFileName_->SetOwnExitHandler(true);
    connect(DBEditFileName_, &TDBdelimEdit::Edited, this, &TFormMain::AuthorsEdited);
    // Mouse events of a list arrive at its viewport, not at the list itself, so the viewports are
    // filtered. The authors edit and the selection list are filtered for their focus and keys.
    for (QObject* o : {static_cast<QObject*>(CB_RastrType), static_cast<QObject*>(ListFiles->viewport()),
                       static_cast<QObject*>(ListKeywords->viewport()), static_cast<QObject*>(ListPhrases->viewport()),
                       static_cast<QObject*>(DBEditFileName_), static_cast<QObject*>(SelectList)})
        o->installEventFilter(this);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // Menu handling comes first; an event it takes goes no further.
    if (MenuEvent(watched, event)) return true;
    const QEvent::Type type = event->type();
    if (watched == CB_RastrType && type == QEvent::FocusOut) {
        CB_RastrTypeExit();
    } else if (watched == DBEditFileName_ && type == QEvent::FocusOut) {
        const QPlainTextEdit* overlay = DBEditFileName_->Overlay();
        // While the authors field's overlay is visible the focus has only moved into it, so the
        // authors are not written yet.
        if (!overlay || !overlay->isVisible()) {
            PostAuthors();
            if (MainHooks::RefreshReference) MainHooks::RefreshReference();
        }
    } else if (watched == ListFiles->viewport() && type == QEvent::MouseButtonDblClick) {
        ListFilesMouseDown(true);
    } else if ((watched == ListKeywords->viewport() || watched == ListPhrases->viewport()) &&
               type == QEvent::MouseButtonPress) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        const bool keywords = watched == ListKeywords->viewport();
        QListWidget* list = keywords ? ListKeywords : ListPhrases;
        // A right press works on the entry selected before it and keeps it.
        if (button == Qt::RightButton && !list->selectedItems().isEmpty()) {
            // Returning true keeps the press from the list, so the right click does not move the
            // selection away from the entry it acts on.
            keywords ? ListKeywordsMouseDown(button) : ListPhrasesMouseDown(button);
            return true;
        }
    } else if (watched == SelectList) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Escape chooses as Return and Enter do; it does not abandon the list.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                SelectListChoose();
                return true;
            }
        } else if (type == QEvent::FocusOut && SelectList->isVisible() &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            SelectList->hide();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- data events

int TFormMain::FileCount() const { return TableFile->Active() ? TableFile->RecordCount() : 0; }

void TFormMain::DS_SetDataChange() {
    // The count shown is that of the documents of the new set; an empty set clears everything that
    // belongs to a document.
    if (!TableFile->Active()) return;
    const int n = TableFile->RecordCount();
    LabelFileCount->setText(QString::number(n));
    if (n == 0) ShowNoDocument();
}

void TFormMain::ShowNoDocument() {
    ListFiles->clear();
    // Called on the emptied list, so the hint becomes the one for a list without files.
    ListFilesClick();
    ListKeywords->clear();
    ListPhrases->clear();
    LabelKWcount->setText(QStringLiteral("0"));
    LabelPHcount->setText(QStringLiteral("0"));
    // Without a document the authors belong to nobody: nothing typed
    // here may reach the document shown before.
    DBEditFileName_->SetMasterValue(0);
    DBEditFileName_->clear();
    DBEditFileName_->SetModifiedState(false);
    DBEditFileName_->setReadOnly(true);
    // With no type chosen, EnableBitmapView disables the bitmap view.
    CB_RastrType->setCurrentIndex(-1);
    EnableBitmapView();
}

void TFormMain::DS_FileDataChange() {
    // While the document is being edited nothing is rebuilt, so the user's unsaved changes to the
    // lists and the authors stay as they are.
    if (!TableFile->Active() || TableFile->IsEditing()) return;
    if (TableFile->RecordCount() == 0) {
        ShowNoDocument();
        return;
    }
    const int id03 = Int(TableFile, Fld::Id_03);
    ShowAuthors();
    ListFiles->clear();
    // The file names field holds one name per line, and each line becomes one list entry.
    for (const QString& line : MemoLines(Text(TableFile, Fld::FullName_03))) AddListItem(ListFiles, line);
    ListFilesClick();
    FillDetailList(TableKeywords, Fld::Keyword_04, ListKeywords, LabelKWcount);
    FillDetailList(TablePhrases, Fld::Phrase_05, ListPhrases, LabelPHcount);

    const int id02 = Int(TableFile, Fld::Id_02);
    // FindKey moves the disk table to the document's disk. An id that no disk has is reported with
    // its number, and the table moves to the first disk. An id of 0 or less is not looked up.
    if (id02 > 0 && TableDisk->Active() && !TableDisk->FindKey({id02})) {
        Prompt::MessageBox(Msg(1710, lfUpperFirst | lfBlankAfter) + QString::number(id02), Prompt::DlgType::Warning,
                           Prompt::Buttons::OK);
        TableDisk->First();
    }
    // The stored type must match an entry exactly, case included; no match gives index -1, an
    // empty combo.
    CB_RastrType->setCurrentIndex(CB_RastrType->findText(Text(TableFile, Fld::RastrType_03),
                                                         Qt::MatchFixedString | Qt::MatchCaseSensitive));
    {
        const QSignalBlocker block(CB_Selected);
        // The box shows whether this document's three keys are in the selection list; its signals
        // are blocked while the state is set.
        CB_Selected->setChecked(IsSelected(Int(TableFile, Fld::Id_01), id02, id03));
    }
    EnableBitmapView();
    if (MainHooks::RefreshReference) MainHooks::RefreshReference();
}

void TFormMain::ShowAuthors() {
    // Only for a document that is shown and not being edited. The field becomes writable, is tied
    // to the document's id and reads its authors.
    if (!TableAuthors->Active() || !TableFile->Active() || TableFile->IsEditing() || TableFile->IsEmpty()) return;
    DBEditFileName_->setReadOnly(false);
    DBEditFileName_->SetMasterValue(Int(TableFile, Fld::Id_03));
    DBEditFileName_->ReadDetail();
}

void TFormMain::DS_FileUpdateData() {
    // A directory typed the Linux way is stored as its address, as the
    // directory button gives it; one stored so before is left as it is.
    if (directoryTyped_) {
        directoryTyped_ = false;
        if (TField* field = TableFile->FindField(Fld::Directory_03)) {
            const QString typed = field->AsString().trimmed();
            // One that no address can carry is named and stays as typed.
            if (QString address; TakeTypedAddress(typed, address) && address != typed)
                field->SetAsString(UnmapAddress(AddBackslash(address)));
        }
    }
    // The authors are written each time the document's record is written.
    PostAuthors();
}

void TFormMain::AuthorsEdited() {
    // The document goes into the edit state, so that whatever moves away
    // from it (a navigator, whose buttons take no focus) posts the
    // authors with it.
    if (DBEditFileName_->isReadOnly() || !TableFile->Active() || TableFile->IsEmpty()) return;
    DS_File->Edit();
}

void TFormMain::PostAuthors() {
    // Nothing to write unless the line was changed and may be changed.
    if (!TableAuthors->Active() || !DBEditFileName_->isModified() || DBEditFileName_->isReadOnly()) return;
    // Only to the document the line was read for: a record being appended
    // has no authors yet, and another document has its own.
    if (!TableFile->Active() || TableFile->GetState() == TDataSet::State::Insert || TableFile->IsEmpty()) return;
    TField* id = TableFile->FindField(Fld::Id_03);
    // The line is tied to the document it was read for. With a master value of 12 and the current
    // document 15, nothing is written.
    if (!id || id->AsInteger() != DBEditFileName_->MasterValue()) return;
    DBEditFileName_->Post();
}

// Walks the whole table from the first row, which leaves it at its end. The label shows the number
// of entries, 0 when the table is not open.
void TFormMain::FillDetailList(TSqlTable* table, const QString& field, QListWidget* list, QLabel* count) {
    list->clear();
    if (table->Active()) {
        for (table->First(); !table->Eof(); table->Next()) AddListItem(list, Text(table, field));
    }
    count->setText(QString::number(list->count()));
}

void TFormMain::EnableBitmapView() {
    const int i = CB_RastrType->currentIndex();
    I_BView->setEnabled(i >= 1 && i <= 5);  // "BMP" to "PNG"
}

// ---------------------------------------------------------------- sets

void TFormMain::I_newSetClick() { Catalogue->NewSet(); }

void TFormMain::I_DeletesetClick() {
    // The question comes first, so a set that still has documents is refused only after the user
    // has agreed to delete it.
    if (Prompt::MessageBox(Msg(590, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) == Prompt::IdNo)
        return;
    if (FileCount() > 0) {
        Prompt::MessageBox(Msg(1890, lfUpperFirst | lfPeriod), Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    if (TableSet->Active() && !TableSet->IsEmpty()) TableSet->Delete();
}

bool TFormMain::EnsureSet() { return Catalogue->EnsureSet(); }

// ---------------------------------------------------------------- documents

bool TFormMain::EditFile() { return TableFile->IsEditing() || TableFile->Edit(); }

bool TFormMain::AppendFile() {
    // The current document's authors are written before the record moves to the new one.
    PostAuthors();
    // A set being edited is stored first (EnsureSet does), as other
    // commands do; a set that cannot be stored has said why.
    // A document outside any set could never be shown: a catalogue without
    // sets gets one first.
    if (!EnsureSet() || !TableFile->Append()) return false;
    // The new document belongs to the current set and is dated today. If either value cannot be
    // set, the append is undone, so no document without a set is left behind.
    if (!Set(TableFile, Fld::Id_01, Int(TableSet, Fld::Id_01)) ||
        !Set(TableFile, Fld::Date_03, QDate::currentDate())) {
        TableFile->Cancel();
        return false;
    }
    return true;
}

void TFormMain::I_internalClick() { NewFileSystem(QString(), QString()); }

// With no directory given, the directory dialog is shown for the new record. A directory given is
// stored in its unmapped form.
void TFormMain::NewFileSystem(const QString& dir, const QString& fileName) {
    if (!AppendFile()) return;
    if (dir.isEmpty()) {
        BtnDirSelectClick();
        // A cancelled directory choice makes no document.
        if (Text(TableFile, Fld::Directory_03).isEmpty()) {
            TableFile->Cancel();
            return;
        }
    } else
        Set(TableFile, Fld::Directory_03, UnmapAddress(dir));
    const QString stored = Text(TableFile, Fld::Directory_03);
    // The disk is found or added from the expanded directory; without a directory the first disk
    // is used.
    if (!stored.isEmpty())
        FindOrAddDisk(ExpandAddress(stored));
    else
        TableDisk->First();
    if (!TableDisk->IsEmpty()) Set(TableFile, Fld::Id_02, Int(TableDisk, Fld::Id_02));
    if (!fileName.isEmpty()) {
        Set(TableFile, Fld::FullName_03, fileName);
        // The type is the first three letters of the extension, upper-cased: "scan.tiff" gives
        // "TIF". It is stored only when it matches a combo entry past the first.
        const int dot = static_cast<int>(fileName.lastIndexOf(u'.'));
        const QString ext = dot >= 0 ? fileName.mid(dot + 1).left(3).toUpper() : QString();
        const int i = ext.isEmpty() ? -1 : CB_RastrType->findText(ext, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (i > 0) Set(TableFile, Fld::RastrType_03, ext);
    }
    // A record that cannot be written leaves the count label as it was.
    if (!TableFile->Post()) return;
    LabelFileCount->setText(QString::number(FileCount()));
}

void TFormMain::I_addFileClick(bool fromMenu) {
    // From the menu the user picks Yes for a new document, No for the current one, or Cancel. From
    // elsewhere the command acts as No.
    const int answer = fromMenu ? Prompt::MessageBox(Msg(1090, lfUpperFirst | lfQuestion),
                                                     Prompt::DlgType::Confirmation, Prompt::Buttons::YesNoCancel)
                                : int(Prompt::IdNo);
    if (answer == Prompt::IdCancel) return;
    PostAuthors();
    Prompt::FileRequest request;
    request.filter = OpenDlgFilters.join(QStringLiteral(";;"));
    const QString dir = TableFile->IsEmpty() ? QString() : Text(TableFile, Fld::Directory_03);
    // Only when adding to the current document does the dialog start in its directory.
    if (answer == Prompt::IdNo && !dir.isEmpty()) request.initialDir = ExpandAddress(dir);
    // PDF preselects the filter at index 6 of the list; any other type preselects the last filter.
    request.selectedFilter = CB_RastrType->currentText() == QLatin1String("PDF") ? OpenDlgFilters[6] : OpenDlgFilters.last();
    QString file;
    if (!Prompt::OpenFile(request, file)) return;
    QString stored = UnmapAddress(file);

    if (answer == Prompt::IdYes) {
        ListFiles->clear();
        ListKeywords->clear();
        ListPhrases->clear();
        // A new document takes the disk and the directory of the first file chosen.
        if (!AppendFile()) return;
        FindOrAddDisk(file);
        Set(TableFile, Fld::Id_02, Int(TableDisk, Fld::Id_02));
        Set(TableFile, Fld::Directory_03, DirectoryPart(stored));
    }
    // Files are asked for one by one until the user answers no or cancels a dialog. Each new
    // dialog starts in the directory of the file chosen before it.
    for (;;) {
        // Names that differ in case only reach the same file.
        if (ListFiles->findItems(stored, Qt::MatchFixedString).isEmpty()) AddListItem(ListFiles, stored);
        if (Prompt::MessageBox(Msg(50, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                               Prompt::Buttons::YesNo) != Prompt::IdYes)
            break;
        request.initialDir = DirectoryPart(file);
        if (!Prompt::OpenFile(request, file)) break;
        stored = UnmapAddress(file);
    }
    // The whole list is written back into the document as one field and stored with it.
    if (!EditFile()) return;
    StoreFileList();
    if (!TableFile->Post()) return;
    LabelFileCount->setText(QString::number(FileCount()));
    ListFilesClick();
}

void TFormMain::StoreFileList() {
    QStringList lines;
    for (int i = 0; i < ListFiles->count(); ++i) lines << ListFiles->item(i)->text();
    // Lines are joined with CR LF; an empty list stores a null value rather than an empty text.
    Set(TableFile, Fld::FullName_03, lines.isEmpty() ? QVariant() : QVariant(lines.join(QStringLiteral("\r\n"))));
}

void TFormMain::ListFilesClick() {
    // The hint names the selected file, or tells that there is none, or tells that the list is
    // empty.
    if (ListFiles->count() == 0)
        ListFiles->setToolTip(Msg(1780, lfUpperFirst));
    else if (ListFiles->selectedItems().isEmpty())
        ListFiles->setToolTip(Msg(520, lfUpperFirst));
    else
        ListFiles->setToolTip(Msg(520, lfUpperFirst) + u'\n' + ListFiles->selectedItems().constFirst()->text());
}

void TFormMain::ListFilesMouseDown(bool doubleClick) {
    if (doubleClick && !ListFiles->selectedItems().isEmpty()) I_FileViewClick();
}

// ---------------------------------------------------------------- directory and disk

void TFormMain::SetDirectory(const QString& stored, const QString& diskPath) {
    // The directory is written to the document. The disk table is then moved to, or given, the
    // disk of the full path, and that disk's id goes to the document.
    if (!EditFile()) return;
    Set(TableFile, Fld::Directory_03, stored);
    FindOrAddDisk(diskPath);
    if (!TableDisk->IsEmpty()) Set(TableFile, Fld::Id_02, Int(TableDisk, Fld::Id_02));
}

void TFormMain::BtnDirSelectClick() {
    // Works on a shown document or on a record being added, as NewFileSystem uses it.
    if (TableFile->IsEmpty() && !TableFile->IsEditing()) return;
    QString dir = ExpandAddress(Text(TableFile, Fld::Directory_03));
    if (!BrowseForFolder(dir, QStringLiteral("Select directory for File system"))) return;
    const QString path = AddBackslash(dir);
    // The document stores the unmapped form of the chosen folder; the disk is found from the
    // folder itself.
    SetDirectory(UnmapAddress(path), path);
}

void TFormMain::BtnStdDirSelectClick() {
    if (TableFile->IsEmpty() && !TableFile->IsEditing()) return;
    MadeOnFirstUse(FormStandardDirs, this);
    if (Prompt::RunModal(FormStandardDirs) != QDialog::Accepted) return;
    const QString macro = FormStandardDirs->SelectedText();
    // OK with nothing chosen changes nothing.
    if (macro.isEmpty()) return;
    // The standard directory is stored as chosen, and only its expanded form is used to find the
    // disk.
    SetDirectory(macro, ExpandAddress(macro));
}

void TFormMain::FindOrAddDisk(const QString& path) {
    if (!TableDisk->Active()) return;
    if (path.isEmpty()) {
        TableDisk->First();
        return;
    }
    // A disk is known by its drive together with its label, so the same label on another drive is
    // a separate disk.
    const TDiskIdentity disk = DiskIdentityOf(path);
    if (TableDisk->Locate(Fld::Keys({Fld::Driver_02, Fld::Label_02}), {disk.Drive, disk.Label})) return;
    if (!TableDisk->Append()) return;
    // A new disk row whose fields or store fail is cancelled, so no empty disk row stays.
    if (!Set(TableDisk, Fld::Driver_02, disk.Drive) || !Set(TableDisk, Fld::Label_02, disk.Label) ||
        !TableDisk->Post())
        TableDisk->Cancel();
}

// ---------------------------------------------------------------- fields of the document page

void TFormMain::CB_RastrTypeChange() {
    EnableBitmapView();
    // Focus moves away from the combo, but its exit handler is also called directly, so the choice
    // is stored either way.
    DBEditFileName->setFocus(Qt::OtherFocusReason);
    // The exit stores the choice; a window without focus gets no exit.
    CB_RastrTypeExit();
}

void TFormMain::CB_RastrTypeExit() {
    if (!TableFile->Active() || (TableFile->IsEmpty() && !TableFile->IsEditing())) return;
    const QString type = CB_RastrType->currentText();
    // An unchanged type on a document not being edited writes nothing; any other case stores the
    // type and writes the record.
    if (!TableFile->IsEditing() && Text(TableFile, Fld::RastrType_03) == type) return;
    if (!EditFile() || !Set(TableFile, Fld::RastrType_03, type)) return;
    TableFile->Post();
}

// A combo whose field the catalogue lacks was offered it just now, and
// disabled when that was declined: it is not offered twice.
void TFormMain::CB_LngChange() {
    if (!CB_Lng->isEnabled() || (TableFile->IsEmpty() && !TableFile->IsEditing())) return;
    // The language is set only when it differs, and only after the record could be put into the
    // edit state.
    if (Text(TableFile, Fld::Lng_03) != CB_Lng->currentText() && EditFile())
        Set(TableFile, Fld::Lng_03, CB_Lng->currentText());
}

void TFormMain::CB_CommLngChange() {
    if (!CB_CommLng->isEnabled() || (TableFile->IsEmpty() && !TableFile->IsEditing())) return;
    if (Text(TableFile, Fld::CommLng_03) != CB_CommLng->currentText() && EditFile())
        Set(TableFile, Fld::CommLng_03, CB_CommLng->currentText());
}

// The title's selection, or the whole title when nothing is selected.
void TFormMain::btnTtlUpperClick() {
    // The false flag makes the change work on DBMemo2 without going through PopupField, unlike
    // Lowercase1Click.
    ChangeFieldSelection(DBMemo2, [](const QString& s) { return QLocale().toUpper(s); }, false);
}
void TFormMain::btnTtlLowerClick() {
    ChangeFieldSelection(DBMemo2, [](const QString& s) { return QLocale().toLower(s); }, false);
}

void TFormMain::BtnStandardClick() {
    // The field is recorded first, so the standardizing hook knows which field it works on.
    PopupField = DBEditFileName_;
    if (MainHooks::StandardizeName)
        MainHooks::StandardizeName();
    else
        MainHooks::NotPresent(QStringLiteral("Standardize name"));
}

void TFormMain::BtnExploreClick() {
    PopupField = DBEdit1;
    if (MainHooks::ExplorePeriodical)
        MainHooks::ExplorePeriodical();
    else
        MainHooks::NotPresent(QStringLiteral("Explore periodical"));
}

void TFormMain::Lowercase1Click() {
    // An edit is lower-cased whole, a memo in its selection (whole when
    // nothing is selected).
    if (qobject_cast<TDBEdit*>(PopupField) || qobject_cast<TDBMemo*>(PopupField)) {
        ChangeFieldSelection(PopupField, [](const QString& s) { return QLocale().toLower(s); }, true);
    } else if (auto* authors = qobject_cast<TDBdelimEdit*>(PopupField); authors && !authors->isReadOnly()) {
        authors->setText(authors->text().toLower());
        authors->SetModifiedState(true);
        AuthorsEdited();
    }
    if (MainHooks::RefreshReference) MainHooks::RefreshReference();
    // The field is cleared, so a later menu command does not act on it by mistake.
    PopupField = nullptr;
}

// ---------------------------------------------------------------- keywords and phrases

void TFormMain::DeleteListEntry(TSqlTable* table, const QString& field, QListWidget* list, QLabel* count,
                                int question) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return;
    QListWidgetItem* item = selected.constFirst();
    if (Prompt::MessageBox(Msg(question, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) == Prompt::IdYes) {
        // The row is found by the document's id together with the entry's text.
        if (table->Active() && FindFieldOrCreate(table, field) &&
            table->FindKey({Int(TableFile, Fld::Id_03), item->text()}))
            table->Delete();
        // The entry leaves the list once the user agrees, even when the table is not open or no
        // row was found.
        delete item;
    }
    count->setText(QString::number(list->count()));
    if (MainHooks::RefreshReference) MainHooks::RefreshReference();
}

void TFormMain::ListKeywordsMouseDown(Qt::MouseButton button) {
    // A right press deletes the selected entry; a left press on a list with a selection only
    // refreshes the count.
    if (button == Qt::RightButton)
        DeleteListEntry(TableKeywords, Fld::Keyword_04, ListKeywords, LabelKWcount, 370);
    else if (!ListKeywords->selectedItems().isEmpty())
        LabelKWcount->setText(QString::number(ListKeywords->count()));
}

void TFormMain::ListPhrasesMouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        DeleteListEntry(TablePhrases, Fld::Phrase_05, ListPhrases, LabelPHcount, 380);
    else if (!ListPhrases->selectedItems().isEmpty())
        LabelPHcount->setText(QString::number(ListPhrases->count()));
}

void TFormMain::DeleteAllDetails(TSqlTable* table, QListWidget* list, QLabel* count, int question) {
    if (Prompt::MessageBox(Msg(question, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) == Prompt::IdNo)
        return;
    // Nothing is deleted when the table is not open or no document is shown, even after the user
    // has agreed.
    if (!table->Active() || TableFile->IsEmpty()) return;
    // The rows of the current document only, in one statement: all go or,
    // on an error (the engine's message is shown), none.
    const QVariant document = TableFile->Value(Fld::Id_03);
    const bool ok = DatabaseWords->ExecSQL(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(TDatabase::QuoteName(table->SqlName()), Fld::Id_03), {document});
    // The table is refreshed even after a failure, so it shows what is really stored. The list is
    // cleared only after success.
    table->Refresh();
    if (MainHooks::RefreshReference) MainHooks::RefreshReference();
    if (!ok) return;
    list->clear();
    count->setText(QStringLiteral("0"));
}

void TFormMain::I_KWDeleteClick() { DeleteAllDetails(TableKeywords, ListKeywords, LabelKWcount, 410); }
void TFormMain::I_PHDeleteClick() { DeleteAllDetails(TablePhrases, ListPhrases, LabelPHcount, 420); }

// ---------------------------------------------------------------- bitmap view and text files

void TFormMain::I_BViewClick() {
    if (!TableFile->Active() || TableFile->IsEmpty()) return;
    QString drive = TableDisk->IsEmpty() ? QString() : Text(TableDisk, Fld::Driver_02);
    const QString dir = ExpandAddress(Text(TableFile, Fld::Directory_03));
    // A network path (one starting with two backslashes) skips the drive and label check.
    if (!dir.startsWith(QLatin1String("\\\\"))) {
        if (DiskMappingUsed) drive = DriveMap.MapDrive(drive);
        const QString recorded = TableDisk->IsEmpty() ? QString() : Text(TableDisk, Fld::Label_02);
        // When the recorded label differs from the label the drive has now, the user may still go
        // on; Cancel ends the command.
        if (recorded != GetVolumeLabel(drive.isEmpty() ? QChar() : drive.at(0)) &&
            Prompt::MessageBox(Msg(1700, lfUpperFirst | lfBlankAfter) + drive, Prompt::DlgType::Confirmation,
                               Prompt::Buttons::OKCancel) == Prompt::IdCancel)
            return;
    }
    if (!MainHooks::ShowPages) {
        MainHooks::NotPresent(QStringLiteral("The image window"));
        return;
    }
    MainHooks::ShowPages(dir, Text(TableFile, Fld::RastrType_03), this);
}

void TFormMain::I_FileViewClick() {
    // The text open already is brought back, minimised or not.
    if (KWSearchActive) {
        BringToFront(KW_search);
        return;
    }
    if (ListFiles->count() == 0) return;
    const QList<QListWidgetItem*> selected = ListFiles->selectedItems();
    // With nothing selected, the first file of the list is opened.
    const QString entry = selected.isEmpty() ? ListFiles->item(0)->text() : selected.constFirst()->text();
    // The stored directory is the base: expanding it first would map its
    // drive a second time.
    const QString path = ExpandAddress(entry.trimmed(), Text(TableFile, Fld::Directory_03));
    if (!PathUnit::fileExists(path)) {
        Prompt::MessageBox(Msg(750, lfUpperFirst | lfBlankAfter) + path + Msg(530, lfPeriod | lfBlankBefore),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    const int dot = static_cast<int>(path.lastIndexOf(u'.'));
    // The extension is compared with its dot and upper-cased: "notes.txt" opens in the text
    // editor, while "page.html" gives ".HTML" and goes to the shell.
    const QString ext = dot >= 0 ? path.mid(dot).toUpper() : QString();
    if (ext != QLatin1String(".TXT") && ext != QLatin1String(".RTF") && ext != QLatin1String(".HTM")) {
        Shell::Open(path);
        return;
    }
    OpenTextEditor(path, DirectoryPart(path));
}

void TFormMain::OpenTextEditor(const QString& path, const QString& folder) {
    MainHooks::WindowPlace place;
    // All four window numbers must be read from the settings; if any is missing the command ends
    // without a message.
    if (!IniNumber(QStringLiteral("KWsearchTop"), place.top) || !IniNumber(QStringLiteral("KWsearchLeft"), place.left) ||
        !IniNumber(QStringLiteral("KWsearchHeight"), place.height) ||
        !IniNumber(QStringLiteral("KWsearchWidth"), place.width))
        return;
    if (!MainHooks::EditTextFile) {
        MainHooks::NotPresent(QStringLiteral("The keyword-search window"));
        return;
    }
    MainHooks::EditTextFile(path, folder, place, IniList);
}

void TFormMain::Newtextfile1Click() {
    if (KWSearchActive || !TableFile->Active() || TableFile->IsEmpty()) return;
    QString dir = ExpandAddress(Text(TableFile, Fld::Directory_03).trimmed());
    // A document without a directory gets its new file in the work
    // directory rather than wherever the program happens to run.
    if (dir.isEmpty()) dir = WorkDir;
    if (!dir.isEmpty()) dir = AddBackslash(dir);
    QString name;
    // The first free name is taken: when New1.rtf and New2.rtf exist, New3.rtf is offered.
    for (int n = 1;; ++n) {
        name = dir + QStringLiteral("New") + QString::number(n) + QStringLiteral(".rtf");
        if (!PathUnit::fileExists(name)) break;
    }
    if (!Prompt::InputQuery(Msg(1100, lfUpperFirst), Msg(550, lfUpperFirst), name)) return;
    // A typed name that gives no address, or an empty one, ends the command.
    if (!TakeTypedAddress(name.trimmed(), name) || name.isEmpty()) return;
    const QString stored = UnmapAddress(name);
    PostAuthors();
    // The file is added to the document only if it is not listed yet, so reopening an existing
    // name does not list it twice.
    if (ListFiles->findItems(stored, Qt::MatchFixedString).isEmpty()) {
        if (!EditFile()) return;
        AddListItem(ListFiles, stored);
        StoreFileList();
        if (!TableFile->Post()) return;
        LabelFileCount->setText(QString::number(FileCount()));
    }
    ListFilesClick();
    OpenTextEditor(name, DirectoryPart(stored));
}

void TFormMain::I_FilesOfDirectoryClick() {
    QString dir;
    const QString start = TableFile->Active() && !TableFile->IsEmpty()
                              ? ExpandAddress(Text(TableFile, Fld::Directory_03))
                              : BaseDir;
    AskDirectory(start, QStringLiteral("Search for files in directory"), dir);
    if (dir.isEmpty() || !PathUnit::directoryExists(dir)) return;
    // A large tree takes a while: the walk and the search can be cancelled.
    auto run = [this](const std::function<void(const TKeepGoing&)>& step) {
        // The range 0 to 0 makes the box a busy indicator. Every 16th step updates it and reports
        // whether Cancel was pressed, so the walk can stop.
        QProgressDialog progress(QStringLiteral("Searching for files"), QStringLiteral("Cancel"), 0, 0, this);
        progress.setObjectName(QStringLiteral("SearchProgress"));
        progress.setWindowTitle(QStringLiteral("Search for files"));
        progress.setMinimumDuration(1000);
        progress.setAutoReset(false);
        int steps = 0;
        step([&progress, &steps] {
            if (++steps % 16 == 0) progress.setValue(0);
            return !progress.wasCanceled();
        });
        return !progress.wasCanceled();
    };
    QStringList dirs;
    int leftOut = 0;
    // leftOut adds up over both the walk and the search, so the note counts what was left out of
    // both.
    if (!run([&](const TKeepGoing& keepGoing) { dirs = MainHooks::GetDirectoryTree(dir, keepGoing, &leftOut); }))
        return;
    const QString mask = Prompt::InputBox(QStringLiteral("Search for files"), QStringLiteral("File mask"),
                                          QStringLiteral("*.*"));
    TFileList files;
    if (!run([&](const TKeepGoing& keepGoing) { files = MainHooks::FindFilesInDirs(mask, dirs, keepGoing, &leftOut); }))
        return;
    // Names that Linux allows and an address cannot carry: listed, they
    // would lead the list's commands to other files.
    const QString note = leftOut == 0 ? QString()
                                      : PathUnit::leftOutNote(leftOut, QStringLiteral("file or folder"),
                                                              QStringLiteral("files or folders"), QStringLiteral("left out")) +
                                            u'.';
    if (files.isEmpty()) {
        // The note on names left out is added to the "not found" message, or otherwise shown on
        // its own before the list.
        Prompt::MessageBox(QStringLiteral("No file was found.") + (note.isEmpty() ? QString() : QStringLiteral("\n") + note),
                           Prompt::DlgType::Information, Prompt::Buttons::OK);
        return;
    }
    if (!note.isEmpty()) Prompt::MessageBox(note, Prompt::DlgType::Information, Prompt::Buttons::OK);
    if (!MainHooks::ShowResultList) {
        MainHooks::NotPresent(QStringLiteral("The result list window"));
        return;
    }
    MainHooks::ShowResultList(files, QStringLiteral("List of files"), true);
}

void TFormMain::I_RISTagClick() {
    if (MainHooks::ShowRISTags)
        MainHooks::ShowRISTags();
    else
        MainHooks::NotPresent(QStringLiteral("The RIS tag window"));
}

void TFormMain::I_HelpF1Click() { ShowHelpContext(10); }

// Follows the check mark of the menu item.
void TFormMain::I_IsOnlineClick() { PreferOnlineHelp = I_IsOnline->isChecked(); }
