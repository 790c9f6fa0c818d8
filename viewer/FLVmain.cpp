/*
 * Builds the viewer's main window around a rich edit whose text holds link commands.
 * CollectionStart picks the collection folder and the first document from the command line. The
 * constructor then builds the menu bar, wires each action to its Click handler and loads that
 * document. Document state lives in CurrentDocumentName and the rich edit's modified flag, and
 * closing, exiting, loading help and the window's own close all pass through Close1Click, which
 * offers to save before clearing. An application-wide event filter turns a double click in the
 * text into Run1Click and F1 in the image windows into their help page, while each activation
 * reapplies menu captions when LanguageCode has changed.
 */
#include "FLVmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "FindDlg.h"
#include "FImPanel.h"
#include "FImages.h"
#include "FInfo.h"
#include "FLanguage.h"
#include "LangVer.h"
#include "OnlineHelp.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "RichEdit.h"
#include "TextComm.h"
#include "UAddress.h"
#include "FirstUse.h"

// QPointer nulls itself when the window is destroyed; the destructor also clears it, but only if
// it still names that window.
QPointer<TFormLVmain> FormLVmain;

namespace {

const QString kCaption = QStringLiteral("Lumivardex view");

// Backslashes in the relative part become slashes before joining. If PathUnit::findExisting
// reports an existing path, that path is returned; otherwise the joined path is returned as built,
// so the result may not exist.
QString NativeJoin(const QString& folder, QString relative) {
    relative.replace(u'\\', u'/');
    const QString path = folder + u'/' + relative;
    const QString found = PathUnit::findExisting(path);
    return found.isEmpty() ? path : found;
}

// Produces the form ProgramFolder keeps: converted by PathUnit::fromNative and ending in a
// backslash.
QString WindowsFolder(const QString& nativeFolder) {
    QString w = PathUnit::fromNative(nativeFolder);
    AppendBackslash(w);
    return w;
}

// Keeps everything up to and including the last separator of either kind, so "D:\scan\p12.jpg"
// gives "D:\scan\". A name with no separator gives an empty string.
QString FolderOf(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return cut >= 0 ? path.left(cut + 1) : QString();
}

// The font dialog with the colour choice Windows' font dialog has.
class TFontDlg : public QDialog {
public:
    // The QFontDialog is embedded as a plain child widget without its own buttons, so one
    // OK/Cancel pair decides both font and colour. Those buttons carry the names BtnOK and
    // BtnCancel.
    explicit TFontDlg(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("FontDlg"));
        setWindowTitle(QStringLiteral("Font"));
        Fonts = new QFontDialog(this);
        Fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        Fonts->setWindowFlags(Qt::Widget);
        Color = new QComboBox(this);
        Color->setObjectName(QStringLiteral("Color"));
        // Sixteen named colours, each stored as item data so Font1Click can read the QColor back.
        // Black is first and is therefore the choice when the user changes nothing.
        static const std::pair<const char*, QRgb> colours[] = {
            {"Black", 0x000000},  {"Maroon", 0x800000}, {"Green", 0x008000}, {"Olive", 0x808000},
            {"Navy", 0x000080},   {"Purple", 0x800080}, {"Teal", 0x008080},  {"Gray", 0x808080},
            {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},    {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
            {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF}, {"White", 0xFFFFFF}};
        for (const auto& [name, rgb] : colours) Color->addItem(QString::fromLatin1(name), QColor(rgb));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* colourRow = new QHBoxLayout;
        colourRow->addWidget(new QLabel(QStringLiteral("Colour:"), this));
        colourRow->addWidget(Color, 1);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Fonts);
        layout->addLayout(colourRow);
        layout->addWidget(buttons);
    }
    QFontDialog* Fonts;
    QComboBox* Color;
};

}  // namespace

// Only the first argument is looked at, and only an absolute one replaces the folder. A directory
// becomes the folder, with its contents.rtf as the document; a file makes its own folder the
// folder. Any other argument, or contents.rtf when there is none, is joined to programFolder. For
// example, no arguments and programFolder "/opt/lv" give Document "/opt/lv/contents.rtf".
TCollectionStart CollectionStart(const QString& programFolder, const QStringList& arguments) {
    TCollectionStart s;
    s.Folder = programFolder;
    const QString arg = arguments.isEmpty() ? QString() : arguments.first();
    if (!arg.isEmpty() && QFileInfo(arg).isAbsolute()) {
        const QFileInfo fi(arg);
        if (fi.isDir()) {
            s.Folder = fi.absoluteFilePath();
            s.Document = NativeJoin(s.Folder, QStringLiteral("contents.rtf"));
        } else {
            s.Folder = fi.absolutePath();
            s.Document = fi.absoluteFilePath();
        }
        return s;
    }
    s.Document = NativeJoin(s.Folder, arg.isEmpty() ? QStringLiteral("contents.rtf") : arg);
    return s;
}

TFormLVmain::TFormLVmain(const QString& programFolder, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent) {
    FormLVmain = this;
    setObjectName(QStringLiteral("FormLVmain"));
    setWindowTitle(kCaption);
    resize(632, 434);
    // Centres the window on the primary screen's available area; with no primary screen the
    // position is left alone.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    RichEdit = new TRichEdit(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->OnProtectChange = [this](int start, int end) { return RichEditProtectChange(start, end); };
    // Mouse events arrive at the viewport, not the edit, so the double-click handling in
    // eventFilter has to watch the viewport.
    RichEdit->viewport()->installEventFilter(this);
    setCentralWidget(RichEdit);

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Adds a named action with an optional shortcut and an optional handler; a null handler leaves
    // the connection to the caller.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                       void (TFormLVmain::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) a->setShortcut(keys);
        if (handler) connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Open1 = item(File1, "Open1", QStringLiteral("&Open"), QKeySequence(QStringLiteral("Ctrl+O")), &TFormLVmain::Open1Click);
    Close1 = item(File1, "Close1", QStringLiteral("&Close"), {}, nullptr);
    // Close1Click and Saveas1Click return bool and cannot be passed as the void member handler, so
    // a lambda calls them and drops the result.
    connect(Close1, &QAction::triggered, this, [this] { Close1Click(); });
    N1 = separator(File1, "N1");
    Find1 = item(File1, "Find1", QStringLiteral("&Find"), QKeySequence(QStringLiteral("Ctrl+F")), &TFormLVmain::Find1Click);
    Insertlink1 = item(File1, "Insertlink1", QStringLiteral("Insert &Link"), QKeySequence(QStringLiteral("Ctrl+L")),
                       &TFormLVmain::Insertlink1Click);
    Font1 = item(File1, "Font1", QStringLiteral("Fo&nt"), {}, &TFormLVmain::Font1Click);
    Saveas1 = item(File1, "Saveas1", QStringLiteral("&Save as"), {}, nullptr);
    connect(Saveas1, &QAction::triggered, this, [this] { Saveas1Click(); });
    N3 = separator(File1, "N3");
    Print1 = item(File1, "Print1", QStringLiteral("&Print"), QKeySequence(QStringLiteral("Ctrl+P")), &TFormLVmain::Print1Click);
    N2 = separator(File1, "N2");
    Exit1 = item(File1, "Exit1", QStringLiteral("E&xit"), {}, &TFormLVmain::Exit1Click);

    Bitmaps1 = MainMenu1->addMenu(QStringLiteral("&Bitmaps"));
    Bitmaps1->setObjectName(QStringLiteral("Bitmaps1"));
    BitmapView1 = item(Bitmaps1, "BitmapView1", QStringLiteral("Bitmap &view"), QKeySequence(QStringLiteral("Ctrl+B")),
                       &TFormLVmain::BitmapView1Click);
    Bitmapformat1 = Bitmaps1->addMenu(QStringLiteral("Bitmap &format"));
    Bitmapformat1->setObjectName(QStringLiteral("Bitmapformat1"));
    Bitmapformat1->menuAction()->setObjectName(QStringLiteral("Bitmapformat1"));
    // The check marks are refreshed from BitmapFormat each time the submenu opens.
    connect(Bitmapformat1, &QMenu::aboutToShow, this, &TFormLVmain::Bitmapformat1Click);
    auto format = [&](const char* name, const QString& caption, const QString& type) {
        QAction* a = item(Bitmapformat1, name, caption, {}, nullptr);
        a->setCheckable(true);
        // Choosing a format only sets BitmapFormat; the checks follow at the next opening.
        connect(a, &QAction::triggered, this, [this, type] { BitmapFormat = type; });
        return a;
    };
    // Each type string equals the first three letters of its action's object name, which
    // Bitmapformat1Click relies on.
    JPG1 = format("JPG1", QStringLiteral("&JPG"), QStringLiteral("JPG"));
    BMP1 = format("BMP1", QStringLiteral("&BMP"), QStringLiteral("BMP"));
    TIF1 = format("TIF1", QStringLiteral("&TIF"), QStringLiteral("TIF"));
    GIF1 = format("GIF1", QStringLiteral("&GIF"), QStringLiteral("GIF"));

    Command1 = MainMenu1->addMenu(QStringLiteral("&Command"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Run1 = item(Command1, "Run1", QStringLiteral("&Run"), QKeySequence(QStringLiteral("Ctrl+R")), &TFormLVmain::Run1Click);
    Next1 = item(Command1, "Next1", QStringLiteral("&Next"), QKeySequence(QStringLiteral("Ctrl+N")), &TFormLVmain::Next1Click);

    System1 = MainMenu1->addMenu(QStringLiteral("&System"));
    System1->setObjectName(QStringLiteral("System1"));
    I_Helponline = item(System1, "I_Helponline", QStringLiteral("Help on-line"), QKeySequence(Qt::Key_F1),
                        &TFormLVmain::I_HelponlineClick);
    Help1 = item(System1, "Help1", QStringLiteral("Short &Help"), {}, &TFormLVmain::Help1Click);
    Language1 = item(System1, "Language1", QStringLiteral("&Language"), {}, &TFormLVmain::Language1Click);
    OCR1 = item(System1, "OCR1", QStringLiteral("&OCR"), {}, &TFormLVmain::OCR1Click);
    OCR1->setCheckable(true);
    About1 = item(System1, "About1", QStringLiteral("&About"), {}, &TFormLVmain::About1Click);

    // FormCreate.
    CaptionLanguage = 409;
    // Both values start equal, so event() does not retitle the menu until LanguageCode changes.
    LanguageCode = 409;
    const TCollectionStart start = CollectionStart(programFolder, arguments);
    // ProgramFolder, WorkDir and RelativeBaseDir all start as the Windows form of the collection
    // folder.
    ProgramFolder = WindowsFolder(start.Folder);
    WorkDir = ProgramFolder;
    TempDir.clear();
    NewCDPath.clear();
    RelativeBaseDir = ProgramFolder;
    OCRProgram.clear();
    AllowProtectChange = false;
    CurrentDocumentName.clear();
    // If the document is missing or fails to load, the window stays empty, with the plain caption
    // and no document name.
    if (QFileInfo(start.Document).isFile()) {
        const QString name = PathUnit::fromNative(start.Document);
        if (RichEdit->LoadFromFile(name)) {
            CurrentDocumentName = name;
            // A freshly loaded document counts as unchanged, so closing it right away asks
            // nothing.
            RichEdit->SetModified(false);
            ShowDocumentCaption();
        }
    }
    BitmapFormat = QStringLiteral("JPG");
    // F1 in the image window and its panel opens their own help page.
    qApp->installEventFilter(this);
}

TFormLVmain::~TFormLVmain() {
    // Takes the application filter off and clears the global pointer only if it still names this
    // window.
    qApp->removeEventFilter(this);
    if (FormLVmain == this) FormLVmain = nullptr;
}

// The caption is kCaption alone, or kCaption followed by ShownPath of the document in square
// brackets.
void TFormLVmain::ShowDocumentCaption() {
    setWindowTitle(CurrentDocumentName.isEmpty() ? kCaption
                                                 : kCaption + QStringLiteral(" [") + ShownPath(CurrentDocumentName) + u']');
}

// Runs only on the first activation. It shows the info form modally, makes sure an image window
// exists, and sets that window to read-only.
void TFormLVmain::FormActivate() {
    if (activated_) return;
    activated_ = true;
    MadeOnFirstUse(FormInfo, this);
    FormInfo->SetInfo(QString(), QString(), QString(), QString());
    Prompt::RunModal(FormInfo);
    if (!FormImages) new TFormImages;
    FormImages->SetEditable(false);
}

bool TFormLVmain::event(QEvent* e) {
    // On each activation, a language change made elsewhere is applied to the menu captions.
    // Language1Click opens no dialog from here and returns at once when nothing changed.
    if (e->type() == QEvent::WindowActivate && CaptionLanguage != LanguageCode) Language1Click();
    return QMainWindow::event(e);
}

bool TFormLVmain::eventFilter(QObject* watched, QEvent* e) {
    // A double click puts the cursor at the clicked character with no selection and runs the link
    // there. Returning true stops the edit from also selecting a word.
    if (watched == RichEdit->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(e);
        RichEdit->SetSel(RichEdit->cursorForPosition(me->position().toPoint()).position(), 0);
        RichEditMouseDown(true);
        return true;
    }
    // Only an unmodified F1 is caught, and only inside the image window or its panel; F1 in this
    // window falls through to the I_Helponline shortcut.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        QWidget* top = w ? w->window() : nullptr;
        if (top && top != this && (top == FormImages || top == FormImPanel)) {
            ShowViewerHelp(50);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TFormLVmain::closeEvent(QCloseEvent* e) {
    // A modified document is offered for saving; keeping it keeps the window.
    if (!exiting_ && (RichEdit->Modified() || !CurrentDocumentName.isEmpty()) && !Close1Click()) {
        e->ignore();
        return;
    }
    e->accept();
}

// Every protection change gets ProtectChangeAnswer, whatever the range.
bool TFormLVmain::RichEditProtectChange(int, int) { return ProtectChangeAnswer(); }

void TFormLVmain::RichEditMouseDown(bool doubleClick) {
    // Only double clicks do anything; a single press is ignored.
    if (doubleClick) Run1Click();
}

void TFormLVmain::Open1Click() {
    Prompt::FileRequest request;
    request.initialDir = ProgramFolder;
    request.filter = QStringLiteral("Rich text file (*.rtf *.RTF);;Text file (*.txt *.TXT);;All files (*)");
    QString ext;
    // The caption is updated only when OpenTextDocument reports success.
    if (OpenTextDocument(RichEdit, &request, ext)) ShowDocumentCaption();
}

bool TFormLVmain::Close1Click() {
    // An unchanged document is cleared without asking. Yes goes ahead only if the save succeeds;
    // No drops the changes.
    if (RichEdit->Modified()) {
        const int answer = Prompt::MessageBox(LangMessage(1441, lfUpperFirst | lfQuestion),
                                              Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo);
        if (answer == Prompt::IdYes && !Saveas1Click()) return false;
    }
    ClearDocument(RichEdit);
    RichEdit->SetModified(false);
    setWindowTitle(kCaption);
    return true;
}

void TFormLVmain::Find1Click() {
    // The dialog is built once and kept through the QPointer, and its edit and check boxes are
    // stored for FindDlgFind. If the dialog is destroyed, the next call builds a new one.
    if (!FindDlg) {
        auto* dlg = new TFindDialog(this, true);
        findText_ = dlg->FindText;
        findCase_ = dlg->MatchCase;
        findWord_ = dlg->WholeWord;
        connect(dlg, &TFindDialog::FindNext, this, &TFormLVmain::FindDlgFind);
        FindDlg = dlg;
    }
    BringToFront(FindDlg);
}

void TFormLVmain::FindDlgFind() {
    if (!findText_ || findText_->text().isEmpty()) return;
    const QTextCursor c = RichEdit->textCursor();
    // Searching starts after the current selection, so each Find Next moves forward. With no
    // selection it starts at the top, not at the cursor. Reaching the end shows message 1725 and
    // does not wrap around.
    const int from = c.hasSelection() ? c.selectionEnd() : 0;
    QTextDocument::FindFlags flags;
    if (findCase_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    if (findWord_->isChecked()) flags |= QTextDocument::FindWholeWords;
    const QTextCursor found = RichEdit->document()->find(findText_->text(), from, flags);
    if (found.isNull()) {
        Prompt::MessageBox(LangMessage(1725, lfUpperFirst), Prompt::DlgType::Information);
        return;
    }
    RichEdit->setTextCursor(found);
    RichEdit->setFocus();
}

void TFormLVmain::Insertlink1Click() {
    // Works only while the image window is visible; page p12.jpg, for example, inserts "[scan", a
    // U+00B7 middle dot, then " p12.jpg]".
    if (!FormImages || !FormImages->isVisible()) return;
    // Through the text cursor: the user's clipboard stays as it was.
    const QString statement = QStringLiteral("[scan ") + QChar(0x00B7) + u' ' + FormImages->CurrentPageName() + u']';
    InsertLinkStatement(RichEdit, statement);
}

// The dialog starts from the font at the cursor, while the colour is whatever the combo shows.
// With a selection only the selection changes; without one the typing format and the document's
// default font change. The document is marked modified either way.
void TFormLVmain::Font1Click() {
    TFontDlg dlg(this);
    const QTextCharFormat current = RichEdit->currentCharFormat();
    dlg.Fonts->setCurrentFont(current.font());
    if (Prompt::RunModal(&dlg) != Prompt::IdOK) return;
    QTextCharFormat f;
    // FontPropertiesSpecifiedOnly merges only the properties the chosen font sets explicitly.
    f.setFont(dlg.Fonts->currentFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
    f.setForeground(dlg.Color->currentData().value<QColor>());
    if (RichEdit->textCursor().hasSelection()) {
        RichEdit->MergeSelFormat(f);
    } else {
        RichEdit->mergeCurrentCharFormat(f);
        RichEdit->document()->setDefaultFont(dlg.Fonts->currentFont());
    }
    RichEdit->SetModified(true);
}

bool TFormLVmain::Saveas1Click() {
    Prompt::FileRequest request;
    request.caption = QStringLiteral("Save text as");
    request.defaultExt = QStringLiteral("rtf");
    request.filter = QStringLiteral("Rich text file (*.rtf *.RTF);;All files (*)");
    QString name = CurrentDocumentName;
    // A document read from HTML is saved as RTF beside it, never over it.
    if (name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)) name = name.left(name.size() - 4) + QStringLiteral(".rtf");
    request.initialDir = FolderOf(name);
    request.fileName = name;
    // Cancelling or giving an empty name returns false and leaves the modified flag set; a write
    // error is reported and also returns false.
    if (!Prompt::SaveFile(request, name) || name.isEmpty()) return false;
    QString error;
    if (!RichEdit->SaveToFile(name, &error)) {
        Prompt::MessageBox(name + QStringLiteral(": ") + error, Prompt::DlgType::Error);
        return false;
    }
    CurrentDocumentName = name;
    ShowDocumentCaption();
    RichEdit->SetModified(false);
    return true;
}

namespace {

// Why a print cannot start on the printer as the dialog left it; empty when
// it can. A PDF file is checked where it is to be written, as its engine
// only says on the terminal that it could not begin.
QString PrintCannotStart(QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString file = printer.outputFileName();
        if (file.isEmpty()) return QStringLiteral("there is no printer, and no PDF file was named");
        const QFileInfo info(file);
        const QFileInfo dir(info.absolutePath());
        // For example, "/tmp/x/p.pdf" fails when /tmp/x is not a writable directory, or when p.pdf
        // exists as a directory or as a read-only file.
        if (!dir.isDir() || !dir.isWritable() || (info.exists() && (!info.isFile() || !info.isWritable())))
            return QStringLiteral("cannot print to \"%1\"").arg(file);
        return {};
    }
    // For a real printer only QPrinter::isValid is checked.
    if (!printer.isValid()) return QStringLiteral("cannot print to the printer \"%1\"").arg(printer.printerName());
    return {};
}

}  // namespace

void TFormLVmain::Print1Click() {
    QPrinter printer;
    QPrintDialog setup(&printer, this);
    setup.setObjectName(QStringLiteral("PrinterSetupDlg"));
    // A PDF file as well as the printers, as the page print of the main
    // program offers: a machine may have no printer at all.
    setup.setOptions(QAbstractPrintDialog::PrintToFile);
    // Cancelling the dialog ends silently.
    if (Prompt::RunModal(&setup) != Prompt::IdOK) return;
    QString failure = PrintCannotStart(printer);
    if (failure.isEmpty()) {
        printer.setDocName(LangMessage(720, lfUpperFirst | lfColon | lfBlankAfter) + CurrentDocumentName);
        RichEdit->document()->print(&printer);
        const QString file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
        // After printing, an error state, or a PDF file left empty, becomes a failure naming the
        // printer or the file.
        if (printer.printerState() == QPrinter::Error || (!file.isEmpty() && QFileInfo(file).size() == 0))
            failure = file.isEmpty() ? QStringLiteral("cannot print to the printer \"%1\"").arg(printer.printerName())
                                     : QStringLiteral("cannot print to \"%1\"").arg(file);
    }
    if (!failure.isEmpty())
        Prompt::MessageBox(QStringLiteral("Printing failed: ") + failure, Prompt::DlgType::Error, Prompt::Buttons::OK);
}

void TFormLVmain::Exit1Click() {
    // Asks through Close1Click when a document is named or changed. exiting_ then stops closeEvent
    // from asking again, and quit ends the event loop.
    if ((!CurrentDocumentName.isEmpty() || RichEdit->Modified()) && !Close1Click()) return;
    exiting_ = true;
    close();
    qApp->quit();
}

void TFormLVmain::BitmapView1Click() {
    // Shows the pages in WorkDir in the chosen format; does nothing when no image window exists.
    if (!FormImages) return;
    FormImages->ShowPages(WorkDir, BitmapFormat, this);
}

void TFormLVmain::Bitmapformat1Click() {
    // An action is checked when the first three letters of its object name equal BitmapFormat:
    // "TIF1" gives "TIF".
    for (QAction* a : {JPG1, BMP1, TIF1, GIF1}) a->setChecked(a->objectName().left(3) == BitmapFormat);
}

void TFormLVmain::Run1Click() {
    const QString before = CurrentDocumentName;
    FollowLink(RichEdit, false, this);
    // FollowLink may open another document, and the caption is redrawn only when the name changed.
    if (CurrentDocumentName != before) ShowDocumentCaption();
}

void TFormLVmain::Next1Click() {
    // Message 1720 appears when FindNextLink finds no further link.
    if (!FindNextLink(RichEdit)) Prompt::MessageBox(LangMessage(1720, lfUpperFirst), Prompt::DlgType::Information);
}

void TFormLVmain::I_HelponlineClick() { ShowViewerHelp(601); }

void TFormLVmain::Help1Click() {
    // Help replaces the text, so a named, non-empty or changed document goes through Close1Click
    // first, and keeping it cancels. A missing help.rtf in ProgramFolder gives a warning and
    // leaves the text as it was.
    if ((!CurrentDocumentName.isEmpty() || RichEdit->LineCount() > 0 || RichEdit->Modified()) && !Close1Click()) return;
    const QString help = PathUnit::findExisting(ProgramFolder + QStringLiteral("help.rtf"));
    if (help.isEmpty()) {
        Prompt::MessageBox(LangMessage(855, lfUpperFirst | lfBlankAfter) + LangMessage(530), Prompt::DlgType::Warning);
        return;
    }
    CurrentDocumentName = help;
    QString ext;
    if (OpenTextDocument(RichEdit, nullptr, ext)) ShowDocumentCaption();
}

void TFormLVmain::Language1Click() {
    // The dialog opens only when the menu item itself triggered the call; from event() only the
    // captions are updated.
    if (sender() == Language1) RunLanguageDialog(this);
    if (LanguageCode == CaptionLanguage) return;
    // Each action is paired with its caption id. Actions not listed, such as I_Helponline and the
    // four format items, keep their captions.
    const std::pair<QAction*, int> items[] = {
        {File1->menuAction(), 310}, {Open1, 530},  {Close1, 120},  {Find1, 330},
        {Insertlink1, 390},         {Font1, 350},  {Saveas1, 711}, {Print1, 630},
        {Exit1, 280},               {Bitmaps1->menuAction(), 90},  {BitmapView1, 80},
        {Bitmapformat1->menuAction(), 68},         {Command1->menuAction(), 130},
        {Run1, 700},                {Next1, 500},  {System1->menuAction(), 820},
        {Help1, 355},               {Language1, 0}, {OCR1, 510},   {About1, 10}};
    for (const auto& [action, id] : items) action->setText(LangCaption(id));
    // Recording the language stops event() from retitling again on every activation.
    CaptionLanguage = LanguageCode;
}

void TFormLVmain::OCR1Click() {
    Prompt::FileRequest request;
    request.caption = LangMessage(1520, lfUpperFirst);
    // Programs here have no ".exe": every file comes first.
    request.filter = QStringLiteral("All files (*);;Executable programme (*.exe)");
    // The file dialog starts in the folder of the current OCR program. Cancelling clears
    // OCRProgram, and the check mark shows whether a program is set.
    request.initialDir = FolderOf(OCRProgram);
    QString name;
    OCRProgram = Prompt::OpenFile(request, name) ? name : QString();
    OCR1->setChecked(!OCRProgram.isEmpty());
}

void TFormLVmain::About1Click() {
    // The info form is made on demand here and given empty info only when it is created.
    if (!FormInfo) {
        FormInfo = new TFormInfo(this);
        FormInfo->SetInfo(QString(), QString(), QString(), QString());
    }
    Prompt::RunModal(FormInfo);
}
