/*
 * A dialog that shows a document's text in a rich edit beside sorted lists of proposed keywords
 * and phrases, with two modes. In search mode the text is read-only: KeywordEngine::Search runs
 * over the dictionaries from KeywordStore, each proposal is added to the dictionary tables and the
 * lists, and the review dialog then decides which words are kept, omitted or replaced. In editor
 * mode (EditorMode, from OpenEditor) the text is edited and saved, and protected statements "[open
 * · …]", "[text · …]", "[exec · …]" and "[scan · …]" are inserted, followed one at a time or run
 * as a timed script. The four TSqlTable members serve adding and editing dictionary rows, and each
 * such write calls KeywordStore::Invalidate. A batch run (BeginRun, NextDocument, Rest) reuses one
 * hidden window, keeps the tables open and mirrors the dictionaries in TRunDictionaries sets.
 */
#include "kwsearch_v2.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDialog>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include "AsciiCase.h"
#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "FFind.h"
#include "FImages.h"
#include "FInput.h"
#include "FRastrType.h"
#include "KeywordStore.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "Named.h"
#include "Prompt.h"
#include "RichEdit.h"
#include "SettingsStore.h"
#include "Rtf.h"
#include "SqlDataSet.h"
#include "TextComm.h"
#include "TextFile.h"
#include "UAddress.h"

// The window serving searches, or null. The constructor and NextDocument set it; Rest and the
// destructor clear it, each only while it still names that window.
TKW_search* KW_search = nullptr;
// At first activation a set flag shows the hidden Continue item, checked. Unchecking that item
// clears the flag.
bool AllowContinue = false;
// With this set, StartKeywordSearch shows the window and finishes at once without a modal loop,
// and Review skips the review dialog.
bool NoWordsDialog = false;

namespace KeywordDoors {
// Installed from outside the window. Each is checked for emptiness before it is called.
std::function<TReview(TKW_search*, const QStringList&)> Review;
std::function<void(TKW_search*, TSqlTable*, const QString&)> EditTable;
std::function<bool(TKW_search*, const TLineRequest&, QString&)> EditLine;
}  // namespace KeywordDoors

// Milliseconds since the first call, from a timer started lazily. The clock, the pointer source
// and the poll interval are assignable statics, so RunScript's waiting can be driven by other
// sources.
std::function<qint64()> TKW_search::ScriptClock = [] {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
};
std::function<QPoint()> TKW_search::ScriptPointer = [] { return QCursor::pos(); };
int TKW_search::ScriptPollMs = 50;

// ChooseStatementFile preselects the last entry, "Any file (*)".
const QString TKW_search::OpenDlgFilter =
    QStringLiteral("Text file (*.txt);;Rich text (*.rtf);;HTML (*.htm);;Any file (*)");

namespace {
// A language message with its first letter upper-cased; more adds further flags.
QString Up(int id, int more = 0) { return LangMessage(id, lfUpperFirst | more); }
void WarnUser(const QString& text) { Prompt::MessageBox(text, Prompt::DlgType::Warning, Prompt::Buttons::OK); }
void Inform(const QString& text) { Prompt::MessageBox(text, Prompt::DlgType::Information, Prompt::Buttons::OK); }

// Head("open") gives "[open · ", the form that InsertStatement bolds and RunScript recognises.
constexpr QChar kDot(0x00B7);
// "[word · " as the editor writes a statement's head.
QString Head(const char* word) { return u'[' + QString::fromLatin1(word) + u' ' + kDot + u' '; }

// Any answer other than No, including one from a dialog closed another way, counts as yes.
bool Ask(const QString& text) {
    return Prompt::MessageBox(text, Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) != Prompt::IdNo;
}
}  // namespace

// Becomes KW_search and sets KWSearchActive as it is built. The destructor, or Rest, gives both up
// again.
TKW_search::TKW_search(TDatabase* database, QWidget* parent) : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("KW_search"));
    setWindowTitle(QStringLiteral("Keyword search"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(760, 520);
    KW_search = this;
    KWSearchActive = true;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainMenu = Named<QMenuBar>("MainMenu", this);
    layout->setMenuBar(MainMenu);
    MainSplitter = Named<QSplitter>("MainSplitter", this);
    MainSplitter->setOrientation(Qt::Horizontal);
    layout->addWidget(MainSplitter);
    RichEdit = Named<TRichEdit>("RichEdit", MainSplitter);
    UseLinkProtection(RichEdit);
    // The viewport's double clicks go to eventFilter, which follows the statement under the
    // pointer.
    RichEdit->viewport()->installEventFilter(this);
    RichEdit->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    kwPanel = Named<QWidget>("kwPanel", MainSplitter);
    auto* panel = new QVBoxLayout(kwPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    Splitter2 = Named<QSplitter>("Splitter2", kwPanel);
    Splitter2->setOrientation(Qt::Vertical);
    ListKeywords = Named<QListWidget>("ListKeywords", Splitter2);
    ListPhrases = Named<QListWidget>("ListPhrases", Splitter2);
    // Both lists sort themselves, so KeywordItems and PhraseItems come back in sorted order, not
    // the order the items were found.
    for (QListWidget* l : {ListKeywords, ListPhrases}) {
        l->setSortingEnabled(true);
        connect(l, &QListWidget::itemClicked, this, &TKW_search::ListClick);
        connect(l, &QListWidget::itemDoubleClicked, this, &TKW_search::ListDblClick);
    }
    panel->addWidget(Splitter2, 1);
    auto* bottom = new QHBoxLayout;
    BtnClear = Named<QPushButton>("BtnClear", kwPanel);
    BtnClear->setText(QStringLiteral("Clear all"));
    BtnKwClose = Named<QPushButton>("BtnKwClose", kwPanel);
    BtnKwClose->setText(QStringLiteral("Hide panel"));
    bottom->addWidget(BtnClear);
    bottom->addWidget(BtnKwClose);
    panel->addLayout(bottom);
    MainSplitter->setStretchFactor(0, 1);
    // The results panel gets 209 pixels and the editor the rest: 760 − 209 = 551.
    MainSplitter->setSizes({760 - 209, 209});
    connect(BtnClear, &QPushButton::clicked, this, &TKW_search::BtnClearClick);
    connect(BtnKwClose, &QPushButton::clicked, this, &TKW_search::BtnKwCloseClick);
    connect(MainSplitter, &QSplitter::splitterMoved, RichEdit->viewport(), [this] { RichEdit->viewport()->update(); });

    // Binds a named table object to the database, a dictionary table and its index fields. TablePH
    // is indexed by Word and Phrase together, so LocatePhrase hands FindNearest two values.
    auto table = [this](const char* name, const QString& file, const QString& index) {
        auto* t = Named<TSqlTable>(name, this);
        t->SetDatabase(database_);
        t->SetTableName(file);
        t->SetIndexFieldNames(index);
        return t;
    };
    TableKW = table("TableKW", Tbl::keyword, Fld::Kw);
    TablePH = table("TablePH", Tbl::phrases, Fld::Word + u';' + Fld::Phrase);
    TableReplace = table("TableReplace", Tbl::kw_replace, Fld::Word);
    TableOmmit = table("TableOmmit", Tbl::ommit, Fld::Word);
    CreateMenus();
}

TKW_search::~TKW_search() {
    CloseTables();
    // The name belongs to this window's document; a later search starts
    // from the file its own command names.
    CurrentDocumentName.clear();
    // A resting run's window gave up both when its last document ended.
    if (resting_) return;
    // A later window may hold the global name by now; it is left alone.
    if (KW_search == this) KW_search = nullptr;
    KWSearchActive = false;
}

void TKW_search::CreateMenus() {
    // The submenu's own action is kept in the member, so SetCaptions can retitle the menu and
    // FormActivate can enable or disable it whole.
    auto top = [this](const char* name, const char* text, QAction** action) {
        QMenu* m = MainMenu->addMenu(QString::fromUtf8(text));
        m->setObjectName(QString::fromLatin1(name));
        *action = m->menuAction();
        (*action)->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [this](QMenu* menu, const char* name, const char* text, const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        // The action is reparented to the window rather than left with its menu.
        a->setParent(this);
        if (!keys.isEmpty()) a->setShortcut(keys);
        return a;
    };
    QMenu* file = top("I_File", "&File", &I_File);
    I_open = item(file, "I_open", "&Open");
    I_close = item(file, "I_close", "&Close");
    I_Find = item(file, "I_Find", "&Find", QKeySequence(Qt::CTRL | Qt::Key_F));
    I_search = item(file, "I_search", "&Search", QKeySequence(Qt::CTRL | Qt::Key_K));
    I_show = item(file, "I_show", "Sho&w results");
    I_Show_sel_kw1 = item(file, "I_Show_sel_kw1", "Show selected &keyword");
    I_Show_sel_kw1->setCheckable(true);
    I_Print = item(file, "I_Print", "&Print");
    I_allowContinue = item(file, "I_allowContinue", "Continue");
    I_allowContinue->setCheckable(true);
    // Stays hidden until FormActivate finds AllowContinue set.
    I_allowContinue->setVisible(false);
    I_save = item(file, "I_save", "Save &results", QKeySequence(Qt::CTRL | Qt::Key_S));
    I_exit = item(file, "I_exit", "E&xit", QKeySequence(Qt::ALT | Qt::Key_X));

    QMenu* edit = top("I_Edit", "&Edit", &I_Edit);
    I_Insertlink = item(edit, "I_Insertlink", "&Insert link", QKeySequence(Qt::CTRL | Qt::Key_L));
    I_Insertopen = item(edit, "I_Insertopen", "Insert &open statement");
    I_Inserttext = item(edit, "I_Inserttext", "Insert &text statement");
    I_InsertExecute = item(edit, "I_InsertExecute", "Insert &execute statement");
    Cut1 = item(edit, "Cut1", "C&ut", QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 = item(edit, "Copy1", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = item(edit, "Paste1", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    I_Protected = item(edit, "I_Protected", "&Protection", QKeySequence(Qt::CTRL | Qt::Key_P));
    I_Font = item(edit, "I_Font", "&Font");
    I_RISabbrev = item(edit, "I_RISabbrev", "&RIS tags");

    QMenu* commands = top("I_Commands", "&Commands", &I_Commands);
    I_Run = item(commands, "I_Run", "&Run", QKeySequence(Qt::CTRL | Qt::Key_R));
    I_Nextcommand = item(commands, "I_Nextcommand", "Next command", QKeySequence(Qt::CTRL | Qt::Key_N));
    I_RunScript = item(commands, "I_RunScript", "Run whole script");

    QMenu* keywords = top("I_keyword", "&Keywords", &I_keyword);
    I_kw_edit = item(keywords, "I_kw_edit", "&Edit");
    I_kw_add = item(keywords, "I_kw_add", "&Add selected keyword", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    I_kw_new = item(keywords, "I_kw_new", "&New keyword");
    QMenu* phrases = top("I_phrase", "&Phrases", &I_phrase);
    I_ph_edit = item(phrases, "I_ph_edit", "&Edit");
    I_ph_add = item(phrases, "I_ph_add", "&Add selected phrase", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    I_ph_new = item(phrases, "I_ph_new", "&New phrase");
    QMenu* vocabulary = top("I_vocabulary", "&Vocabulary", &I_vocabulary);
    I_ommit = item(vocabulary, "I_ommit", "&Ommited words");
    I_replace = item(vocabulary, "I_replace", "&Replaces");

    // The Edit menu serves the editor mode; the first activation enables it.
    I_Edit->setEnabled(false);
    // FormActivate and changeEvent enable it only in editor mode while the image window is
    // visible.
    I_Insertlink->setEnabled(false);
    connect(I_Insertlink, &QAction::triggered, this, &TKW_search::I_InsertlinkClick);
    connect(I_Insertopen, &QAction::triggered, this, &TKW_search::I_InsertopenClick);
    connect(I_Inserttext, &QAction::triggered, this, &TKW_search::I_InserttextClick);
    connect(I_InsertExecute, &QAction::triggered, this, &TKW_search::I_InsertExecuteClick);
    connect(I_Protected, &QAction::triggered, this, &TKW_search::I_ProtectedClick);
    connect(I_Font, &QAction::triggered, this, &TKW_search::I_FontClick);
    connect(I_RISabbrev, &QAction::triggered, this, &TKW_search::I_RISabbrevClick);
    connect(I_Find, &QAction::triggered, this, &TKW_search::I_FindClick);
    connect(I_Print, &QAction::triggered, this, &TKW_search::I_PrintClick);
    connect(I_Run, &QAction::triggered, this, &TKW_search::I_RunClick);
    connect(I_Nextcommand, &QAction::triggered, this, &TKW_search::I_NextcommandClick);
    connect(I_RunScript, &QAction::triggered, this, &TKW_search::I_RunScriptClick);
    connect(Cut1, &QAction::triggered, this, [this] { RichEdit->Cut(); });
    connect(Copy1, &QAction::triggered, this, [this] { RichEdit->copy(); });
    connect(Paste1, &QAction::triggered, this, [this] { RichEdit->Paste(); });

    connect(I_open, &QAction::triggered, this, &TKW_search::I_openClick);
    connect(I_close, &QAction::triggered, this, &TKW_search::I_closeClick);
    connect(I_search, &QAction::triggered, this, &TKW_search::I_searchClick);
    connect(I_show, &QAction::triggered, this, &TKW_search::ShowResultsPanel);
    connect(I_save, &QAction::triggered, this, &TKW_search::I_saveClick);
    connect(I_exit, &QAction::triggered, this, &TKW_search::I_exitClick);
    connect(I_allowContinue, &QAction::triggered, this, &TKW_search::I_allowContinueClick);
    connect(I_kw_edit, &QAction::triggered, this, &TKW_search::I_kw_editClick);
    connect(I_ph_edit, &QAction::triggered, this, &TKW_search::I_ph_editClick);
    connect(I_ommit, &QAction::triggered, this, &TKW_search::I_ommitClick);
    connect(I_replace, &QAction::triggered, this, &TKW_search::I_replaceClick);
    connect(I_kw_add, &QAction::triggered, this, &TKW_search::I_kw_addClick);
    connect(I_ph_add, &QAction::triggered, this, &TKW_search::I_ph_addClick);
    connect(I_kw_new, &QAction::triggered, this, &TKW_search::I_kw_newClick);
    connect(I_ph_new, &QAction::triggered, this, &TKW_search::I_ph_newClick);
}

// Each item takes its caption by language-message id. Save results takes a different caption in
// editor mode.
void TKW_search::SetCaptions() {
    const std::pair<QAction*, int> items[] = {
        {I_File, 310},         {I_open, 530},         {I_close, 120},        {I_Find, 330},
        {I_search, 750},       {I_show, 800},         {I_Print, 630},        {I_save, EditorMode ? 735 : 730},
        {I_exit, 280},         {I_Edit, 270},         {I_Insertlink, 390},   {I_Insertopen, 400},
        {I_Inserttext, 410},   {I_InsertExecute, 412}, {Cut1, 170},          {Copy1, 160},
        {Paste1, 610},         {I_Protected, 660},    {I_Font, 350},         {I_RISabbrev, 680},
        {I_Commands, 130},     {I_Run, 700},          {I_Nextcommand, 500},  {I_RunScript, 690},
        {I_keyword, 420},      {I_kw_edit, 270},      {I_kw_add, 40},        {I_kw_new, 460},
        {I_phrase, 620},       {I_ph_edit, 270},      {I_ph_add, 50},        {I_ph_new, 470},
        {I_vocabulary, 830},   {I_ommit, 520},        {I_replace, 670},
    };
    for (const auto& [action, id] : items) action->setText(LangCaption(id));
    setWindowTitle(Up(1390));
    BtnClear->setText(Up(180));
    BtnKwClose->setText(Up(857));
    // Remembers the language, so FormActivate and changeEvent retitle only after the language has
    // changed.
    captionLanguage_ = LanguageCode;
}

// ----------------------------------------------------------------- life

void TKW_search::StartKeywordSearch(int documentId) {
    // The first activation runs the search once the tables are open and the document is loaded.
    OnFirstActivate = [this] { I_searchClick(); };
    DocumentId = documentId;
    if (!NoWordsDialog) {
        // The first activation runs once the window is up.
        QTimer::singleShot(0, this, [this] {
            if (!Initialized) FormActivate();
        });
        // Blocks until the window closes. Search, review and Save results all happen inside this
        // call.
        Prompt::RunModal(this);
        return;
    }
    // Without the words dialog, FormActivate runs the search and review synchronously here.
    show();
    FormActivate();
    // A run hides the window, keeping it for the next document, and CloseResult 1 reads as Save
    // results. Initialized false makes the next document go through the first activation again.
    if (run_) {
        // Saved as Save results would, and gone from the screen as a
        // closed window is; hidden, not closed, it keeps its platform
        // window for the run's next document.
        CloseResult = 1;
        Initialized = false;
        hide();
        return;
    }
    // Outside a run this closes the window with CloseResult 1.
    I_saveClick();
}

// The dictionary the run's lookups were built from, and sets of its keywords and word–phrase
// pairs. AddKeyword and AddPhrase check these sets instead of locating a table row.
// PhraseKey("red", "red car") gives "red\nred car".
struct TKW_search::TRunDictionaries {
    std::shared_ptr<const KeywordEngine::TDictionaries> dict;
    QSet<QString> keywords;
    QSet<QString> phrases;  // word, "\n", phrase
    static QString PhraseKey(const QString& word, const QString& phrase) { return word + u'\n' + phrase; }
};

void TKW_search::BeginRun() {
    // run_ changes AddLine, closeEvent, StartKeywordSearch, I_searchClick and Review.
    run_ = true;
    runDict_ = std::make_unique<TRunDictionaries>();
}

// Does nothing outside a run. The sets are rebuilt only when a different dictionary object
// arrives, so the same cached pointer keeps the sets together with the entries added to them
// since.
void TKW_search::RunLookups(const std::shared_ptr<const KeywordEngine::TDictionaries>& dict) {
    if (!runDict_ || runDict_->dict == dict) return;
    runDict_->dict = dict;
    runDict_->keywords.clear();
    runDict_->phrases.clear();
    runDict_->keywords.reserve(dict->keywords.size());
    for (const auto& k : dict->keywords) runDict_->keywords.insert(k.kw);
    runDict_->phrases.reserve(dict->phrases.size());
    for (const auto& p : dict->phrases) runDict_->phrases.insert(TRunDictionaries::PhraseKey(p.word, p.phrase));
}

// The window stops being the live search window without being destroyed, and its destructor then
// leaves the globals alone. NextDocument takes them back.
void TKW_search::Rest() {
    if (resting_) return;
    resting_ = true;
    if (KW_search == this) KW_search = nullptr;
    KWSearchActive = false;
}

void TKW_search::NextDocument() {
    if (resting_) {
        resting_ = false;
        KW_search = this;
        KWSearchActive = true;
    }
    // Empty as a new window is: no text, no proposals, no words.
    RichEdit->clear();
    ListKeywords->clear();
    ListPhrases->clear();
    WordList.Clear();
    ListsChanged = false;
    Initialized = false;
    // 2 is the result of a window closed without saving. DocumentId stays 0 until
    // StartKeywordSearch sets it.
    CloseResult = 2;
    DocumentId = 0;
}

void TKW_search::SetDocumentName(const QString& name) { CurrentDocumentName = name; }
QString TKW_search::DocumentName() const { return CurrentDocumentName; }

void TKW_search::AddLine(const QString& s) {
    QString text = s;
    // "a\r\nb" and "a\rb" both become "a\nb", and insertText turns each "\n" into a new paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QTextCursor c(RichEdit->document());
    c.movePosition(QTextCursor::End);
    // In a run each line is laid out once, not once per edit.
    if (run_) c.beginEditBlock();
    // A new paragraph only after existing text, so the first line does not follow an empty
    // paragraph.
    if (HasLines()) c.insertBlock();
    c.insertText(text);
    if (run_) c.endEditBlock();
}

QStringList TKW_search::KeywordItems() const {
    QStringList out;
    for (int i = 0; i < ListKeywords->count(); ++i) out << ListKeywords->item(i)->text();
    return out;
}

QStringList TKW_search::PhraseItems() const {
    QStringList out;
    for (int i = 0; i < ListPhrases->count(); ++i) out << ListPhrases->item(i)->text();
    return out;
}

bool TKW_search::HasLines() const { return !RichEdit->document()->isEmpty(); }

// An empty document gives no lines at all, rather than whatever RichEdit->Lines makes of it.
QStringList TKW_search::Lines() const { return HasLines() ? RichEdit->Lines() : QStringList(); }

// Runs on each activation. Placement, captions and menu states are refreshed every time; the part
// after the Initialized check runs once until Initialized is cleared again.
void TKW_search::FormActivate() {
    // Placed once, keeping the frame 2 pixels inside the primary screen. On a 1920-wide screen, a
    // 760-wide frame at left 1500 ends at 2259, so it moves to 1920 − 760 − 2 = 1158.
    if (!placed_) {
        placed_ = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect s = screen->geometry();
            QRect g = frameGeometry();
            if (g.left() < 2) g.moveLeft(2);
            if (g.right() + 1 > s.width()) g.moveLeft(s.width() - g.width() - 2);
            if (g.top() < 2) g.moveTop(2);
            if (g.bottom() + 1 > s.height()) g.moveTop(s.height() - g.height() - 2);
            move(g.topLeft());
        }
    }
    if (LanguageCode != captionLanguage_) SetCaptions();
    ListsChanged = false;
    if (AllowContinue) {
        I_allowContinue->setVisible(true);
        I_allowContinue->setChecked(true);
    }
    if (!DocumentFolder.isEmpty()) RelativeBaseDir = DocumentFolder;
    // Only I_ProtectedClick raises this, and only for one change.
    AllowProtectChange = false;
    I_Insertlink->setEnabled(EditorMode && FormImages && FormImages->isVisible());
    if (Initialized) return;

    // The first activation.
    I_Edit->setEnabled(EditorMode);
    if (EditorMode) {
        setWindowTitle(Up(1680));
        I_save->setText(LangCaption(735));
        // The editor starts with the results panel hidden.
        BtnKwCloseClick();
    } else {
        setWindowTitle(Up(950));
        I_save->setText(LangCaption(730));
    }
    RichEdit->setReadOnly(!EditorMode);
    // If a table will not open, Initialized stays false, and the next activation tries again.
    if (!OpenTables()) return;
    WordList.Clear();
    Initialized = true;
    CloseResult = 2;
    // With no document name the text is left writable and the Edit menu enabled, so text can be
    // typed or pasted in to be searched.
    if (CurrentDocumentName.isEmpty()) {
        RichEdit->setReadOnly(false);
        I_Edit->setEnabled(true);
    }
    else
        I_openClick();
    // Set only by StartKeywordSearch, so only a search window runs a search at this point.
    if (OnFirstActivate) OnFirstActivate();
}

bool TKW_search::OpenTables() {
    // Stops at the first table that cannot be opened.
    for (TSqlTable* t : {TableKW, TablePH, TableReplace, TableOmmit})
        if (!t->Active() && !t->Open()) return false;
    return true;
}

void TKW_search::CloseTables() {
    for (TSqlTable* t : {TableKW, TablePH, TableReplace, TableOmmit}) {
        // A pending edit is posted before the table closes, so it is not dropped.
        if (t->IsEditing()) t->Post();
        t->Close();
    }
}

void TKW_search::closeEvent(QCloseEvent* event) {
    // The editor's close box goes through Exit, so that no edit is lost
    // without a question.
    if (EditorMode && !exiting_) {
        event->ignore();
        // Deferred, so Exit and its question run after this event handler has returned.
        QTimer::singleShot(0, this, &TKW_search::I_exitClick);
        return;
    }
    // A run's next document finds the dictionaries open.
    if (!run_) CloseTables();
    // The next show of the window goes through the first activation again.
    Initialized = false;
    QDialog::closeEvent(event);
}

void TKW_search::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (LanguageCode != captionLanguage_) SetCaptions();
        I_Insertlink->setEnabled(EditorMode && FormImages && FormImages->isVisible());
    }
}

void TKW_search::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    RichEdit->viewport()->update();
}

// ------------------------------------------------------------- commands

void TKW_search::I_openClick() {
    QString ext;
    Prompt::FileRequest request;
    request.filter = OpenDlgFilter;
    // OpenTextDocument loads the file into RichEdit and reports its extension; on failure nothing
    // else changes. Clearing WordList lets the next search start without asking.
    if (!OpenTextDocument(RichEdit, &request, ext)) return;
    WordList.Clear();
    if (EditorMode) {
        // Only text and rich text are written back; anything else (an HTML
        // page read as text) is shown read-only, so no edit of it is lost.
        const bool writable = ext == QLatin1String(".txt") || ext == QLatin1String(".rtf");
        I_save->setEnabled(writable);
        RichEdit->setReadOnly(!writable);
    }
}

void TKW_search::I_closeClick() {
    if (!HasLines()) {
        WarnUser(Up(1130));
        return;
    }
    ClearDocument(RichEdit);
    // After closing, editability goes back to the mode's default.
    RichEdit->setReadOnly(!EditorMode);
    ListKeywords->clear();
    ListPhrases->clear();
    WordList.Clear();
}

void TKW_search::I_searchClick() {
    if (!HasLines()) {
        WarnUser(Up(1130));
        return;
    }
    bool fresh = true;
    // A word list means a search has run already. No keeps that list and goes straight to the
    // review; Yes clears it and searches again.
    if (!WordList.IsEmpty()) {
        fresh = Prompt::MessageBox(Up(190, lfQuestion), Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) !=
                Prompt::IdNo;
        if (fresh) WordList.Clear();
    }
    if (fresh) {
        // A run takes the cheaper check of the cache.
        const auto dict = run_ ? KeywordStore::RunDictionaries(database_) : KeywordStore::Dictionaries(database_);
        if (!dict) return;
        RunLookups(dict);
        const KeywordEngine::TProposals found = KeywordEngine::Search(*dict, Lines(), WordList);
        // AddKeyword and AddPhrase give false when the table could not take the row. The search
        // stops there, with no review.
        for (const QString& k : found.keywords)
            if (!AddKeyword(k)) return;
        for (const QString& p : found.phrases)
            if (!AddPhrase(p)) return;
    }
    Review();
}

void TKW_search::Review() {
    KeywordDoors::TReview review;
    review.words = WordList.Items();
    // The review dialog may change the words and returns the words to omit and the replacement
    // lines.
    if (!NoWordsDialog && KeywordDoors::Review) review = KeywordDoors::Review(this, review.words);
    // A rejected review empties the proposal lists but keeps the word list.
    if (!review.accepted) {
        ListKeywords->clear();
        ListPhrases->clear();
        return;
    }
    // If the words could not be stored, the lists and the word list stay as they were.
    if (!KeywordStore::StoreReview(database_, review.omit, review.replace)) return;
    // A run keeps its tables open from one document to the next: they are
    // read again only when the review wrote to them.
    if (!run_ || !review.omit.isEmpty() || !review.replace.isEmpty())
        for (TSqlTable* t : {TableOmmit, TableReplace})
            if (t->Active()) t->Refresh();
    // The word list now holds the reviewed words.
    WordList.Assign(review.words);
    // After Clear all or a double-click removal, each keyword still listed goes through AddKeyword
    // again. That appends any one missing from the keyword table; AddToList skips those already
    // listed.
    if (ListsChanged)
        for (const QString& k : KeywordItems())
            if (!AddKeyword(k)) return;
}

void TKW_search::LocateKeyword(const QString& keyword) {
    // Opens the table if needed and moves its current row to the nearest key.
    if (TableKW->Active() || TableKW->Open()) TableKW->FindNearest({keyword});
}

void TKW_search::LocatePhrase(const QString& phrase) {
    // The key is the phrase's first word plus the whole phrase, matching TablePH's Word;Phrase
    // index: "red car lights" gives {"red", "red car lights"}.
    const QString first = phrase.section(u' ', 0, 0);
    if (TablePH->Active() || TablePH->Open()) TablePH->FindNearest({first, phrase});
}

namespace {
// Appends the row when the table's current row is not exactly the text.
bool AppendUnlessCurrent(TSqlTable* table, const QString& field, const QVariantList& values,
                         const QStringList& fields) {
    // Relies on a preceding Locate: the current row is the nearest match, so an exact,
    // case-sensitive equal of the last value means the row is there already. An empty table always
    // appends.
    TField* f = FindFieldOrCreate(table, field);
    if (!f) return false;
    if (!table->IsEmpty() && f->AsString() == values.last().toString()) return true;
    if (!table->Append()) return false;
    for (int i = 0; i < fields.size(); ++i)
        if (!table->SetValue(fields[i], values[i])) {
            // Cancel drops the half-made row, so the table is not left in insert state.
            table->Cancel();
            return false;
        }
    if (!table->Post()) {
        table->Cancel();
        return false;
    }
    // The next search reads the dictionaries again and finds the new row.
    KeywordStore::Invalidate();
    return true;
}

void AddToList(QListWidget* list, const QString& text) {
    // MatchFixedString without MatchCaseSensitive matches regardless of case, so "Car" is not
    // added beside "car".
    if (list->findItems(text, Qt::MatchFixedString).isEmpty()) list->addItem(text);
}
}  // namespace

bool TKW_search::AddKeyword(const QString& keyword) {
    // A run's dictionary tables are never shown: a keyword they hold needs
    // no row found nor added.
    if (runDict_ && TableKW->Active() && runDict_->keywords.contains(keyword)) {
        AddToList(ListKeywords, keyword);
        return true;
    }
    LocateKeyword(keyword);
    // The Active check comes after Locate, which tries to open the table.
    if (!TableKW->Active() || !AppendUnlessCurrent(TableKW, Fld::Kw, {keyword}, {Fld::Kw})) return false;
    // A repeat later in the run then takes the fast path.
    if (runDict_) runDict_->keywords.insert(keyword);
    AddToList(ListKeywords, keyword);
    return true;
}

bool TKW_search::AddPhrase(const QString& phrase) {
    const QString first = phrase.section(u' ', 0, 0);
    if (runDict_ && TablePH->Active() && runDict_->phrases.contains(TRunDictionaries::PhraseKey(first, phrase))) {
        AddToList(ListPhrases, phrase);
        return true;
    }
    LocatePhrase(phrase);
    if (!TablePH->Active() ||
        !AppendUnlessCurrent(TablePH, Fld::Phrase, {first, phrase}, {Fld::Word, Fld::Phrase}))
        return false;
    // Recorded under the same word–phrase key the fast path looks up.
    if (runDict_) runDict_->phrases.insert(TRunDictionaries::PhraseKey(first, phrase));
    AddToList(ListPhrases, phrase);
    return true;
}

bool TKW_search::SaveFile() {
    const QString name = CurrentDocumentName;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? name.mid(dot).toLower() : QString();
    // No name, or an .htm file, returns false without a message. The extension is lower-cased
    // first, so "report.RTF" is written as RTF and ".HTM" is refused too. A name without a dot is
    // written as plain text.
    if (name.isEmpty() || ext == QLatin1String(".htm")) return false;
    // RTF as the rich edit writes it; anything else as plain text (code
    // page 1250, or UTF-8 when a character needs it). A failed write
    // leaves the old file whole and the text modified.
    QString error;
    const bool ok = ext == QLatin1String(".rtf") ? RichEdit->SaveToFile(name, &error)
                                                 : TextFile::writeLinesLossless(name, Lines(), &error);
    if (!ok) {
        Prompt::MessageBox(error, Prompt::DlgType::Error, Prompt::Buttons::OK);
        return false;
    }
    // Clearing the modified flag keeps Exit from asking to save again.
    Prompt::MessageBox(Up(740), Prompt::DlgType::Information, Prompt::Buttons::OK);
    RichEdit->document()->setModified(false);
    return true;
}

void TKW_search::I_saveClick() {
    // In editor mode Save writes the file and the window stays open.
    if (EditorMode) {
        SaveFile();
        return;
    }
    // In search mode it closes the window with CloseResult 1.
    CloseResult = 1;
    close();
}

void TKW_search::I_exitClick() {
    if (MainIniList) {
        // Writes "KWsearchTop=120"-style lines: a line with the same prefix, in any case, is
        // overwritten, otherwise one is appended.
        auto set = [this](const QString& name, int value) {
            const QString prefix = name + u'=';
            for (QString& line : *MainIniList)
                if (line.startsWith(prefix, Qt::CaseInsensitive)) {
                    line = prefix + QString::number(value);
                    return;
                }
            MainIniList->append(prefix + QString::number(value));
        };
        set(QStringLiteral("KWsearchTop"), y());
        set(QStringLiteral("KWsearchLeft"), x());
        set(QStringLiteral("KWsearchHeight"), height());
        set(QStringLiteral("KWsearchWidth"), width());
    }
    // Unsaved edits with Yes are saved first; a failed save keeps the window open. No, or a save
    // that worked, closes it.
    if (EditorMode && RichEdit->document()->isModified() &&
        Prompt::MessageBox(Up(1450, lfQuestion), Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) ==
            Prompt::IdYes &&
        !SaveFile())
        return;  // the edits stay with the window
    CloseResult = 2;
    // Lets closeEvent pass this close through.
    exiting_ = true;
    close();
    exiting_ = false;
}

void TKW_search::I_allowContinueClick() {
    // Only unchecking clears the global. Checking the item again does not set it.
    if (!I_allowContinue->isChecked()) AllowContinue = false;
}

void TKW_search::BtnClearClick() {
    if (!Ask(Up(170, lfQuestion))) return;
    ListKeywords->clear();
    ListPhrases->clear();
    // Makes Review pass the remaining keywords through AddKeyword again.
    ListsChanged = true;
}

void TKW_search::BtnKwCloseClick() { kwPanel->hide(); }

void TKW_search::ShowResultsPanel() {
    kwPanel->show();
    // The panel keeps at least 209 pixels and the editor takes the rest: a 1000-pixel splitter
    // with a 5-pixel handle gives the editor 786.
    const int panel = std::max(209, kwPanel->width());
    const int rest = std::max(0, MainSplitter->width() - panel - MainSplitter->handleWidth());
    MainSplitter->setSizes({rest, panel});
}

void TKW_search::ListClick(QListWidgetItem* item) {
    if (!item || !I_Show_sel_kw1->isChecked()) return;
    // Searches the lower-cased plain text for the item's text and selects only its first
    // occurrence. Nothing happens when it is not found.
    const qsizetype pos = RichEdit->toPlainText().toLower().indexOf(item->text());
    if (pos < 0) return;
    QTextCursor c(RichEdit->document());
    c.setPosition(static_cast<int>(pos));
    c.setPosition(static_cast<int>(pos + item->text().size()), QTextCursor::KeepAnchor);
    RichEdit->setTextCursor(c);
    RichEdit->setFocus();
}

void TKW_search::ListDblClick(QListWidgetItem* item) {
    if (!item) return;
    QListWidget* list = item->listWidget();
    // The confirmation text depends on which list the item belongs to.
    const int id = list == ListKeywords ? 1370 : 1380;
    if (!Ask(Up(id, lfBlankAfter) + item->text())) return;
    delete list->takeItem(list->row(item));
    ListsChanged = true;
}

// ----------------------------------------------------------- dictionaries

void TKW_search::EditDictionary(TSqlTable* table, int caption) {
    // Without an installed table editor, the user is told it is not present.
    if (!KeywordDoors::EditTable) {
        MainHooks::NotPresent(QStringLiteral("The table editor"));
        return;
    }
    if (!table->Active() && !table->Open()) return;
    KeywordDoors::EditTable(this, table, Up(caption));
    // A pending edit is posted. The cache is then dropped in any case, since the editor may have
    // changed rows.
    if (table->IsEditing()) table->Post();
    KeywordStore::Invalidate();
}

void TKW_search::I_kw_editClick() { EditDictionary(TableKW, 80); }
void TKW_search::I_ph_editClick() { EditDictionary(TablePH, 90); }
void TKW_search::I_ommitClick() { EditDictionary(TableOmmit, 1190); }
void TKW_search::I_replaceClick() { EditDictionary(TableReplace, 940); }

void TKW_search::AddFromSelection(bool keyword, bool fromSelection) {
    QString text;
    if (fromSelection) {
        // Paragraph breaks in the selection become blanks. For a keyword NormalizeBlanks also
        // joins the words with underscores: "Red  Car" becomes "red_car" as a keyword and "red
        // car" as a phrase.
        const QString selected = RichEdit->textCursor().selectedText().replace(QChar::ParagraphSeparator, u' ');
        if (selected.isEmpty()) return;
        text = KeywordEngine::NormalizeBlanks(selected, keyword).toLower();
    }
    if (!KeywordDoors::EditLine) {
        MainHooks::NotPresent(QStringLiteral("The one-line edit dialog"));
        return;
    }
    KeywordDoors::TLineRequest request;
    request.table = keyword ? TableKW : TablePH;
    request.field = keyword ? Fld::Kw : Fld::Phrase;
    request.selectCaption = Up(keyword ? 1500 : 1510);
    request.caption = Up(keyword ? 60 : 70);
    // Gives the dialog the window's own way of moving the table to a text.
    request.locate = [this, keyword](const QString& s) { keyword ? LocateKeyword(s) : LocatePhrase(s); };
    if (!OpenTables()) return;
    // A cancelled dialog or an empty text adds nothing.
    if (!KeywordDoors::EditLine(this, request, text) || text.isEmpty()) return;
    keyword ? AddKeyword(text) : AddPhrase(text);
}

void TKW_search::I_kw_addClick() { AddFromSelection(true, true); }
void TKW_search::I_ph_addClick() { AddFromSelection(false, true); }
void TKW_search::I_kw_newClick() { AddFromSelection(true, false); }
void TKW_search::I_ph_newClick() { AddFromSelection(false, false); }

void TKW_search::OpenEditor(TDatabase* database, QWidget* owner, const QString& file, const QString& baseDir,
                            const MainHooks::WindowPlace& place, QStringList* settings) {
    // No editor opens while a search window is live.
    if (KWSearchActive) return;
    auto* kw = new TKW_search(database, owner);
    kw->setAttribute(Qt::WA_DeleteOnClose);
    kw->setModal(false);
    kw->EditorMode = true;
    kw->DocumentFolder = baseDir;
    kw->MainIniList = settings;
    // Position and size are applied only when both of their values are given.
    if (place.left && place.top) kw->move(*place.left, *place.top);
    if (place.width && place.height) kw->resize(*place.width, *place.height);
    kw->SetDocumentName(file);
    kw->show();
    KeepWithinScreen(kw);
    // The first activation opens the named file and sets up the editor mode.
    kw->FormActivate();
}

// ----------------------------------------------------------------- editor

bool TKW_search::InsertStatement(const QString& statement, bool collapse) {
    if (RichEdit->isReadOnly()) return false;
    const int p = RichEdit->SelStart();
    // The length the text should have after the paste: 100 characters with 10 selected and a
    // 20-character statement should give 110.
    const int expected = RichEdit->TextLength() - RichEdit->SelLength() + static_cast<int>(statement.size());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(statement);
    // Going through Paste lets the edit's paste handling, protected text included, decide whether
    // the statement goes in.
    RichEdit->Paste();
    if (RichEdit->TextLength() != expected) {
        // A display without a clipboard leaves it empty: the statement goes
        // in directly. Anything else means protected text refused it.
        if (clipboard->text() == statement || !RichEdit->SetSelText(statement)) return false;
    }
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Bolds the six characters after "[": the word and its dot, e.g. "open ·" in "[open · ".
    RichEdit->SetSel(p + 1, 6);
    RichEdit->MergeSelFormat(bold);
    RichEdit->SetSel(p, static_cast<int>(statement.size()));
    // The whole statement is protected, so it cannot be edited without the Protection command.
    RichEdit->SetSelProtected(true);
    RichEdit->SetModified(true);
    // With collapse the cursor ends up just after the statement.
    if (collapse) RichEdit->SetSel(p + static_cast<int>(statement.size()), 0);
    return true;
}

void TKW_search::I_InsertlinkClick() {
    if (!EditorMode || !FormImages || !FormImages->isVisible()) return;
    InsertStatement(Head("scan") + FormImages->CurrentPageName() + u']', false);
}

void TKW_search::I_InsertopenClick() {
    if (!EditorMode) return;
    const qsizetype slash = CurrentDocumentName.lastIndexOf(u'\\');
    // Starts in the document's folder, taken up to and including its last backslash, or in
    // DocumentFolder when the name has none.
    const QString start = slash >= 0 ? CurrentDocumentName.left(slash + 1) : DocumentFolder;
    QString dir = Prompt::SelectFolder(LangCaption(400).remove(u'&'), start);
    if (dir.isEmpty()) return;
    AppendBackslash(dir);
    dir = UnmapAddress(dir);
    const QString raster = SelectRasterType(false);
    // Without a raster type the result is "[open · 'D:\docs\']"; with one, the type follows as a
    // second quoted value.
    const QString statement = raster.isEmpty() ? Head("open") + u'\'' + dir + QStringLiteral("']")
                                               : Head("open") + u'\'' + dir + QStringLiteral("','") + raster +
                                                     QStringLiteral("']");
    InsertStatement(statement, true);
}

QString TKW_search::ChooseStatementFile() {
    Prompt::FileRequest request;
    request.filter = OpenDlgFilter;
    request.selectedFilter = OpenDlgFilter.section(QStringLiteral(";;"), -1);
    const qsizetype slash = CurrentDocumentName.lastIndexOf(u'\\');
    request.initialDir = slash >= 0 ? CurrentDocumentName.left(slash + 1) : DocumentFolder;
    QString file;
    // A cancelled dialog or an empty choice gives an empty string, and the callers then insert
    // nothing.
    if (!Prompt::OpenFile(request, file) || file.isEmpty()) return QString();
    return UnmapAddress(file);
}

void TKW_search::I_InserttextClick() {
    if (!EditorMode) return;
    const QString file = ChooseStatementFile();
    if (!file.isEmpty()) InsertStatement(Head("text") + u'\'' + file + QStringLiteral("']"), true);
}

void TKW_search::I_InsertExecuteClick() {
    if (!EditorMode) return;
    const QString file = ChooseStatementFile();
    if (!file.isEmpty()) InsertStatement(Head("exec") + u'\'' + file + QStringLiteral("']"), true);
}

void TKW_search::I_ProtectedClick() {
    if (!EditorMode || RichEdit->isReadOnly() || RichEdit->SelLength() == 0) return;
    const int answer =
        Prompt::MessageBox(Up(1330, lfQuestion), Prompt::DlgType::Confirmation, Prompt::Buttons::YesNoCancel);
    // Yes protects the selection, No unprotects it, and Cancel or closing the dialog changes
    // nothing.
    if (answer != Prompt::IdYes && answer != Prompt::IdNo) return;
    // The permission covers this one change; a selection without protected
    // text never asks for it, so it is taken back here.
    AllowProtectChange = true;
    const bool done = RichEdit->SetSelProtected(answer == Prompt::IdYes);
    AllowProtectChange = false;
    if (done) RichEdit->SetModified(true);
}

void TKW_search::I_FontClick() {
    if (!EditorMode || RichEdit->isReadOnly()) return;
    QFontDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(RichEdit->currentCharFormat().font());
    if (Prompt::RunModal(&dialog) != QDialog::Accepted) return;
    QTextCharFormat format;
    // The font on show when OK was pressed.
    const QFont chosen = dialog.currentFont();
    format.setFont(chosen);
    // With a selection the font is merged into it. Without one it becomes the document's default
    // and the format for the text typed next.
    if (RichEdit->SelLength() > 0) {
        if (!RichEdit->MergeSelFormat(format)) return;
    } else {
        RichEdit->document()->setDefaultFont(chosen);
        RichEdit->mergeCurrentCharFormat(format);
    }
    RichEdit->SetModified(true);
}

void TKW_search::I_RISabbrevClick() {
    if (MainHooks::ShowRISTags)
        MainHooks::ShowRISTags();
    else
        MainHooks::NotPresent(QStringLiteral("The RIS tag window"));
}

void TKW_search::I_FindClick() { ShowFindDialog(RichEdit); }

void TKW_search::I_PrintClick() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (Prompt::RunModal(&dialog) != QDialog::Accepted) return;
    printer.setDocName(LangMessage(720, lfUpperFirst | lfColon | lfBlankAfter) + CurrentDocumentName);
    RichEdit->document()->print(&printer);
}

// ----------------------------------------------------------------- runner

void TKW_search::I_RunClick() { FollowLink(RichEdit, false, this); }

bool TKW_search::SelectNextCommand() { return FindNextLink(RichEdit); }

void TKW_search::I_NextcommandClick() {
    if (!SelectNextCommand()) Inform(Up(1720));
}

void TKW_search::I_RunScriptClick() {
    // A followed statement may close the window, so self is checked before the window is shown
    // again.
    QPointer<TKW_search> self(this);
    // Hiding a modal search window would end its search: that one steps
    // aside as an icon instead.
    const bool modal = isModal();
    if (modal)
        showMinimized();
    else
        hide();
    // The default offered is 2. An answer of 0 becomes 2, and −5 becomes 5.
    const std::optional<int> pause = InputIntegerValue(Up(1820), 2);
    // Cancel and a text that is no number end the command; a typed
    // negative number counts by its size.
    if (pause) RunScript(*pause == 0 ? 2 : std::abs(*pause));
    if (!self) return;
    if (modal)
        showNormal();
    else
        show();
}

void TKW_search::RunScript(int pause) {
    QPointer<TKW_search> self(this);
    // The statements run since a page was last shown: text statements that
    // lead round to one of them again would go on for ever with nothing on
    // screen and no pause in which the pointer could stop them.
    QSet<QPair<QString, int>> sincePage;
    while (self && SelectNextCommand()) {
        // A statement is known by document and position. Meeting the same one again before any
        // page appears ends the script.
        const QPair<QString, int> statement(CurrentDocumentName, RichEdit->SelStart());
        if (sincePage.contains(statement)) return;
        sincePage.insert(statement);
        const qint64 t0 = ScriptClock();
        // The statement may close or replace the window, hence the check of self that follows.
        FollowLink(RichEdit, true, this);
        if (!self) return;
        // Only a scan statement, whose first 7 characters lowered equal "[scan ·", makes the
        // script wait. Any other goes straight on to the next.
        if (AsciiLower(RichEdit->SelText().left(7)) != Head("scan").left(7)) continue;
        sincePage.clear();
        const QPoint m0 = ScriptPointer();
        for (;;) {
            // Whole seconds since the statement started. With a pause of 2 the loop leaves once
            // 3000 ms have passed (3 > 2).
            const qint64 elapsed = (ScriptClock() - t0) / 1000;
            const QPoint m = ScriptPointer();
            // Moving the pointer more than 30 pixels in all since the page appeared ends the
            // script: 20 right and 15 down makes 35.
            if (std::abs(m.x() - m0.x()) + std::abs(m.y() - m0.y()) > 30) return;
            if (elapsed > pause) break;
            // The page stays on screen and answers while the script waits.
            QEventLoop wait;
            QTimer::singleShot(ScriptPollMs, &wait, &QEventLoop::quit);
            // A local event loop runs for ScriptPollMs, so the window keeps answering and the
            // pointer is sampled again.
            wait.exec();
            if (!self) return;
        }
    }
}

bool TKW_search::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RichEdit->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The cursor moves to the clicked point and the statement there is followed. Consuming
            // the event keeps the double click from selecting a word.
            RichEdit->setTextCursor(RichEdit->cursorForPosition(mouse->position().toPoint()));
            FollowLink(RichEdit, false, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
