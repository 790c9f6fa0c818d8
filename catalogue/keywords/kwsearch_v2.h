// The keyword-search window: it shows a document's text, proposes the
// keywords and phrases of the dictionaries that occur in it, lets the user
// review the words and edit the proposals and dictionaries, and hands the
// results back to the main window, which stores them.
#pragma once
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "KeywordEngine.h"
#include "MainHooks.h"

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class TRichEdit;
class QWidget;
class TDatabase;
class TSqlTable;
class TKW_search;

// The window while one exists (none otherwise).
extern TKW_search* KW_search;
// Set by the main window's batch run: each search runs without the Words
// dialog and saves at once; unticking "Continue" clears AllowContinue.
extern bool AllowContinue;
extern bool NoWordsDialog;

// Doors to the dialogs that review the words and edit the dictionaries;
// set by the unit that brings them. While the review is empty, a review
// counts as Accept with the words unchanged and nothing omitted or
// replaced; while the editors are empty, the dictionary commands say that
// they are not present.
namespace KeywordDoors {
struct TReview {
    bool accepted = true;
    QStringList words;    // the words that remain
    QStringList omit;     // words to add to the omitted words
    QStringList replace;  // "word;replacement" lines
};
extern std::function<TReview(TKW_search* owner, const QStringList& words)> Review;
// A dictionary shown in the table editor with the caption.
extern std::function<void(TKW_search* owner, TSqlTable* table, const QString& caption)> EditTable;
// The one-line edit dialog for a new keyword or phrase: the table and
// field its list button selects from (captioned selectCaption), the
// dialog's caption, the action that positions the table on a text, and
// the text (in and out). True on OK.
struct TLineRequest {
    TSqlTable* table = nullptr;
    QString field;
    QString selectCaption;
    QString caption;
    std::function<void(const QString&)> locate;
};
extern std::function<bool(TKW_search* owner, const TLineRequest& request, QString& text)> EditLine;
}  // namespace KeywordDoors

class TKW_search : public QDialog {
    Q_OBJECT
public:
    TKW_search(TDatabase* database, QWidget* parent = nullptr);
    ~TKW_search() override;

    // --- Components.
    QMenuBar* MainMenu = nullptr;
    TRichEdit* RichEdit = nullptr;
    QSplitter* MainSplitter = nullptr;
    QWidget* kwPanel = nullptr;
    QListWidget* ListKeywords = nullptr;
    QSplitter* Splitter2 = nullptr;
    QListWidget* ListPhrases = nullptr;
    QPushButton* BtnClear = nullptr;
    QPushButton* BtnKwClose = nullptr;
    TSqlTable* TableKW = nullptr;
    TSqlTable* TablePH = nullptr;
    TSqlTable* TableReplace = nullptr;
    TSqlTable* TableOmmit = nullptr;
    static const QString OpenDlgFilter;

    QAction *I_File, *I_open, *I_close, *I_Find, *I_search, *I_show, *I_Show_sel_kw1, *I_Print, *I_allowContinue,
        *I_save, *I_exit;
    QAction *I_Edit, *I_Insertlink, *I_Insertopen, *I_Inserttext, *I_InsertExecute, *Cut1, *Copy1, *Paste1,
        *I_Protected, *I_Font, *I_RISabbrev;
    QAction *I_Commands, *I_Run, *I_Nextcommand, *I_RunScript;
    QAction *I_keyword, *I_kw_edit, *I_kw_add, *I_kw_new;
    QAction *I_phrase, *I_ph_edit, *I_ph_add, *I_ph_new;
    QAction *I_vocabulary, *I_ommit, *I_replace;

    // --- State.
    KeywordEngine::TWordList WordList;
    bool Initialized = false;
    std::function<void()> OnFirstActivate;
    int DocumentId = 0;
    qint16 CloseResult = 2;
    bool EditorMode = false;
    QString DocumentFolder;
    QStringList* MainIniList = nullptr;
    bool ListsChanged = false;

    // --- Used by the main window.
    // Runs the search for the document: shown modally, or, with
    // NoWordsDialog, searched and saved at once.
    void StartKeywordSearch(int documentId);
    // The file the first activation opens ("" for none).
    void SetDocumentName(const QString& name);
    QString DocumentName() const;
    void AddLine(const QString& s);
    QStringList KeywordItems() const;
    QStringList PhraseItems() const;
    // The lines of the text (a line is a paragraph).
    QStringList Lines() const;

    // Every activation; the first one opens the document and runs
    // OnFirstActivate. The caller runs it once the window is up.
    void FormActivate();

    // The dictionary rows: positions the table on the row nearest to the
    // keyword (phrase), and appends the keyword (phrase) when that row is
    // not exactly it; the list shows it.
    void LocateKeyword(const QString& keyword);
    void LocatePhrase(const QString& phrase);
    bool AddKeyword(const QString& keyword);
    bool AddPhrase(const QString& phrase);
    // Editor mode: the text file in a window of its own, not modal, freed
    // when it closes (nothing while a keyword-search window exists).
    static void OpenEditor(TDatabase* database, QWidget* owner, const QString& file, const QString& baseDir,
                           const MainHooks::WindowPlace& place, QStringList* settings);
    // Saves the text to its file (not an HTML document); false after the
    // system's message.
    bool SaveFile();
    // The results panel beside the text.
    void ShowResultsPanel();

    // --- A run over many documents (the main window's batch run): one
    // window searches them all, its dictionary tables open from the first
    // document to the last; it closes after each document as a window of
    // its own would. Between two documents it rests, no one's search
    // (KW_search and KWSearchActive are clear) until NextDocument empties
    // it for the next one.
    void BeginRun();
    bool InRun() const { return run_; }
    void NextDocument();
    void Rest();

    // --- Editor mode.
    // Puts a link statement at the caret as the editor writes one: through
    // the clipboard, its command word bold, the whole of it protected.
    // Collapse leaves the caret after it. False when protected text at the
    // caret refused it.
    bool InsertStatement(const QString& statement, bool collapse);
    // Selects the inside of the next statement (the link commands' routine).
    bool SelectNextCommand();
    // Runs the statements from the caret on, waiting Pause seconds on each
    // page statement; a move of the pointer by more than 30 pixels ends it.
    void RunScript(int pause);
    // The runner's clock in milliseconds, the pointer's place and how often
    // the wait looks at them; tests put their own in place.
    static std::function<qint64()> ScriptClock;
    static std::function<QPoint()> ScriptPointer;
    static int ScriptPollMs;
    void SetCaptions();

public slots:
    void I_openClick();
    void I_closeClick();
    void I_searchClick();
    void I_saveClick();
    void I_exitClick();
    void BtnClearClick();
    void BtnKwCloseClick();
    void I_kw_editClick();
    void I_ph_editClick();
    void I_ommitClick();
    void I_replaceClick();
    void I_kw_addClick();
    void I_ph_addClick();
    void I_kw_newClick();
    void I_ph_newClick();
    void ListClick(QListWidgetItem* item);
    void ListDblClick(QListWidgetItem* item);
    void I_allowContinueClick();
    void I_InsertlinkClick();
    void I_InsertopenClick();
    void I_InserttextClick();
    void I_InsertExecuteClick();
    void I_ProtectedClick();
    void I_FontClick();
    void I_RISabbrevClick();
    void I_FindClick();
    void I_PrintClick();
    void I_RunClick();
    void I_NextcommandClick();
    void I_RunScriptClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    bool OpenTables();
    void CloseTables();
    void EditDictionary(TSqlTable* table, int caption);
    void AddFromSelection(bool keyword, bool fromSelection);
    // Whether the text holds any line.
    bool HasLines() const;
    void Review();
    // The file chosen in the window's open dialog, prepared for storing;
    // empty on Cancel.
    QString ChooseStatementFile();
    TDatabase* database_;
    quint16 captionLanguage_ = 409;
    bool placed_ = false;
    bool exiting_ = false;
    QString documentName_;
    bool run_ = false;
    bool resting_ = false;
    // A run's dictionaries and the rows of them its proposals are looked
    // up in.
    struct TRunDictionaries;
    std::unique_ptr<TRunDictionaries> runDict_;
    void RunLookups(const std::shared_ptr<const KeywordEngine::TDictionaries>& dict);
};
