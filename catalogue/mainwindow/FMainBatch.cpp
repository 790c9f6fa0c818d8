// The batch run over the selection, the OCR-program and font settings of
// the System menu, and Another table of the table commands.
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTextEdit>

#include "CatalogueFields.h"
#include "DBControls.h"
#include "DBdelimEdit.h"
#include "FCharMap.h"
#include "FMain.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "UAddress.h"
#include "kwsearch_v2.h"

namespace {

// The keyword search's batch flags while a run lives: set when the run
// searches, cleared however it ends.
class TBatchFlags {
public:
    explicit TBatchFlags(bool search) : search_(search) {
        if (search_) AllowContinue = NoWordsDialog = true;
    }
    ~TBatchFlags() {
        if (search_) AllowContinue = NoWordsDialog = false;
    }
    TBatchFlags(const TBatchFlags&) = delete;
    TBatchFlags& operator=(const TBatchFlags&) = delete;

private:
    bool search_;
};

// One keyword-search window serves every document of a run, its
// dictionaries open throughout; it goes however the run ends.
struct TBatchSearchWindow {
    TBatchSearchWindow() = default;
    ~TBatchSearchWindow() { delete window.data(); }
    TBatchSearchWindow(const TBatchSearchWindow&) = delete;
    TBatchSearchWindow& operator=(const TBatchSearchWindow&) = delete;
    QPointer<TKW_search> window;
};

// The run's progress box, which a step that asks the user puts aside: the
// step's own dialog (the author names, the parts of the periodical) must
// have the keyboard and the mouse, and a box modal to the window, shown
// over the dialog once a second has passed, would keep both from it.
class TBatchProgress : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

    void setVisible(bool visible) override {
        // Due while a step asks: shown when the step is done.
        if (visible && aside_) {
            due_ = true;
            return;
        }
        QProgressDialog::setVisible(visible);
    }

    // The box is out of the way for the life of the object.
    class Aside {
    public:
        explicit Aside(TBatchProgress& box) : box_(box) {
            box_.due_ = box_.isVisible();
            if (box_.due_) box_.QProgressDialog::setVisible(false);
            box_.aside_ = true;
        }
        ~Aside() {
            box_.aside_ = false;
            if (box_.due_) box_.show();
            box_.due_ = false;
        }
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;

    private:
        TBatchProgress& box_;
    };

private:
    bool aside_ = false;
    bool due_ = false;
};

QString BatchFolderOf(const QString& file) {
    const qsizetype slash = std::max(file.lastIndexOf(u'\\'), file.lastIndexOf(u'/'));
    return slash < 0 ? QString() : file.left(slash + 1);
}

// The edits and memos of the window itself (its own windows excepted);
// the line edit inside a combo or spin box belongs to that box.
bool BatchIsTextControl(const QWidget* w) {
    if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) return true;
    if (!qobject_cast<const QLineEdit*>(w)) return false;
    const QWidget* p = w->parentWidget();
    return !qobject_cast<const QComboBox*>(p) && !qobject_cast<const QAbstractSpinBox*>(p);
}

}  // namespace

void TFormMain::I_Run1Click() {
    if (SelectionList.isEmpty()) return;
    auto checked = [this](const char* name) {
        const QAction* a = MenuItem(QLatin1String(name));
        return a && a->isChecked();
    };
    const bool standardize = checked("Standardizename2");
    const bool simplify = checked("TitleSimplify2");
    const bool explore = checked("Exploreperiodical2");
    const bool search = checked("SearchTextFields2");
    const TBatchFlags flags(search);
    TBatchSearchWindow searchWindow;

    TBatchProgress progress(StripAccelerators(I_Runforselected->text()), QStringLiteral("Cancel"), 0,
                             static_cast<int>(SelectionList.size()), this);
    progress.setObjectName(QStringLiteral("BatchProgress"));
    progress.setWindowTitle(StripAccelerators(MenuItem(QStringLiteral("I_Run1"))->text()));
    // Modal to the window, so that each step forward lets Cancel through.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    progress.setAutoReset(false);
    // Each step shown repaints the window; a few steps a second are
    // enough for the eye and for Cancel.
    QElapsedTimer shown;
    // The search leaves the keyword and phrase lists of its document to be
    // refreshed when they can next be seen: before a step forward lets the
    // window paint, and at the end. A move reads them anew anyway.
    // The memos are brought up to date with the lists: laying out their
    // texts for every document passed over would cost more than the search.
    const TDBMemo::LayoutPause memoPause;
    auto showSavedLists = [this, search] {
        TDBMemo::ShowAllPending();
        if (!search) return;
        for (TSqlTable* t : {TableKeywords, TablePhrases, TableWords})
            if (t->Active()) t->Refresh();
        FillDetailList(TableKeywords, Fld::Keyword_04, ListKeywords, LabelKWcount);
        FillDetailList(TablePhrases, Fld::Phrase_05, ListPhrases, LabelPHcount);
        if (MainHooks::RefreshReference) MainHooks::RefreshReference();
    };
    for (int i = 0; i < SelectionList.size(); ++i) {
        if (i == 0 || shown.elapsed() >= 100) {
            if (i > 0) showSavedLists();
            progress.setMaximum(static_cast<int>(SelectionList.size()));
            progress.setValue(i);
            shown.start();
        }
        if (progress.wasCanceled()) break;
        const qsizetype before = SelectionList.size();
        if (!GoToSelectionItem(i)) {
            // A document that is gone has left the list; an entry that is
            // no key stays and is passed over.
            if (SelectionList.size() < before) --i;
            continue;
        }
        // A step whose store failed leaves the document being edited; its
        // message was shown and the run ends there.
        if (standardize && !DBEditFileName->text().trimmed().isEmpty()) {
            PopupField = DBEditFileName_;
            {
                const TBatchProgress::Aside aside(progress);
                Standardizename1Click();
            }
            // The authors line is stored with the document.
            if (TableFile->IsEditing() && !TableFile->Post()) break;
        }
        if (simplify) {
            JoinLines(DBMemo2);
            if (TableFile->IsEditing()) break;
        }
        if (explore && !DBEdit1->text().trimmed().isEmpty()) {
            PopupField = DBEdit1;
            {
                const TBatchProgress::Aside aside(progress);
                Exploreperiodical1Click();
            }
            if (TableFile->IsEditing()) break;
        }
        if (search) {
            if (!AllowContinue) break;
            if (!I_kwSearchClick(true, &searchWindow.window)) break;
        }
    }
    showSavedLists();
    progress.close();
}

void TFormMain::I_OCRClick() {
    Prompt::FileRequest request;
    request.caption = LangMessage(1520, lfUpperFirst);
    // Programs here carry no ".exe": every file is offered first.
    request.filter = QStringLiteral("All files (*);;Executable programme (*.exe)");
    if (!OCRProgram.isEmpty()) request.initialDir = BatchFolderOf(OCRProgram);
    QString name;
    if (Prompt::OpenFile(request, name)) {
        const QFileInfo info(PathUnit::toNative(name));
        if (!info.isFile() || !info.isExecutable()) {
            Prompt::MessageBox(QStringLiteral("\"%1\" is not an executable program").arg(name),
                               Prompt::DlgType::Warning, Prompt::Buttons::OK);
            I_OCR->setChecked(!OCRProgram.isEmpty());
            return;
        }
        OCRProgram = name;
    } else {
        OCRProgram.clear();
    }
    SetIniValue(QStringLiteral("OCR"), OCRProgram);
    I_OCR->setChecked(!OCRProgram.isEmpty());
}

void TFormMain::I_FontClick() {
    QFontDialog dialog(DBMemo1->font(), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (Prompt::RunModal(&dialog) != QDialog::Accepted) return;
    const QFont font = dialog.selectedFont();
    for (QWidget* w : findChildren<QWidget*>())
        if (w->window() == this && BatchIsTextControl(w)) w->setFont(font);
    // The authors field measures its text on the window's canvas, which
    // takes the font too (the window's own font stays for its labels).
    auto* canvas = findChild<QWidget*>(QStringLiteral("Canvas"), Qt::FindDirectChildrenOnly);
    if (!canvas) {
        canvas = new QWidget(this);
        canvas->setObjectName(QStringLiteral("Canvas"));
        canvas->hide();
    }
    canvas->setFont(font);
    if (DBEditFileName_->Canvas() == this) DBEditFileName_->SetCanvas(canvas);
    if (FormCharMap) FormCharMap->SetCharFont(font);
}

void TFormMain::I_AnotherTableClick() {
    Prompt::FileRequest request;
    request.filter =
        QStringLiteral("Paradox table (DB) (*.db);;dBase/FoxPro table (DBF) (*.dbf);;Any file (*)");
    request.initialDir = BaseDir;
    QString name;
    if (!Prompt::OpenFile(request, name)) return;
    ShowTableFile(name);
}
