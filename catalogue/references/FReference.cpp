/*
 * Shows the plain-text reference of the current record in a window that stays on top, built from
 * the files, authors, keywords and phrases data sources. The separators and the DOI, comment and
 * keyword choices live in one static TReferenceOptions shared by every window. Each change is
 * written to the settings store at once, and the stored values are read into it once per run, when
 * the first window is made. On its first show a window sets its controls from those options. The
 * main window creates the window on demand and reaches it through the hooks installed here.
 */
#include "FReference.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataSet.h"
#include "FInfo.h"
#include "FirstUse.h"
#include "FMain.h"
#include "MainHooks.h"
#include "Named.h"
#include "Prompt.h"
#include "UAddress.h"
#include "SqlDataSet.h"
#include "TextFile.h"

QPointer<TFormReference> FormReference;

namespace {

const QString kPlace = QStringLiteral("FormReference");
// Set once the stored options have been read, so that windows made later keep the options as
// changed during the run.
bool g_settingsRead = false;

// An empty stored string keeps the default: FirstChar("", ';') gives ';', and FirstChar(", ", ';')
// gives ','.
QChar FirstChar(const QString& s, QChar def) { return s.isEmpty() ? def : s.at(0); }

void WriteBool(const QString& name, bool on) {
    if (FormInfo) FormInfo->RegWriteBool(name, on);
}

}  // namespace

// A function-local static, made on first call and outliving every window, so all windows share the
// options and the options survive a window being freed.
TReferenceOptions& TFormReference::Options() {
    static TReferenceOptions options;
    return options;
}

TFormReference::TFormReference(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormReference"));
    setWindowTitle(QStringLiteral("Reference"));
    resize(520, 200);
    MemoRef = Named<QPlainTextEdit>("MemoRef");
    MemoRef->setReadOnly(true);
    MemoRef->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The read-only memo takes the application's tool tip colours.
    QPalette p = MemoRef->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
    MemoRef->setPalette(p);
    btnNameSeparator = Named<QToolButton>("btnNameSeparator");
    btnNameSeparator->setToolTip(QStringLiteral("Separator between authors"));
    btnForenameSeparator = Named<QToolButton>("btnForenameSeparator");
    btnForenameSeparator->setToolTip(QStringLiteral("Separator name and forename"));
    cb_DOI = Named<QCheckBox>("cb_DOI", QStringLiteral("DOI"));
    cbComment = Named<QCheckBox>("cbComment", QStringLiteral("Comment"));
    cbKeywords = Named<QCheckBox>("cbKeywords", QStringLiteral("Keywords"));
    btnRefresh = Named<QPushButton>("btnRefresh", QStringLiteral("Refresh"));
    btnCopy = Named<QPushButton>("btnCopy", QStringLiteral("Copy"));
    btnHTML = Named<QPushButton>("btnHTML", QStringLiteral("HTML"));
    btnHTML->setToolTip(QStringLiteral("Copy as HTML cite"));

    auto* bottom = new QHBoxLayout;
    // The check boxes keep their whole captions; the space between the
    // two groups gives way first.
    for (QWidget* w : std::initializer_list<QWidget*>{btnNameSeparator, btnForenameSeparator, cb_DOI, cbComment, cbKeywords}) {
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        bottom->addWidget(w);
    }
    bottom->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{btnRefresh, btnCopy, btnHTML}) bottom->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Never narrower than the bottom row in the captions of the language
    // shown, so that no check box is cut.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    MemoRef->setMinimumSize(404, 60);
    layout->addWidget(MemoRef, 1);
    layout->addLayout(bottom);

    connect(btnCopy, &QPushButton::clicked, this, &TFormReference::btnCopyClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TFormReference::btnRefreshClick);
    connect(btnNameSeparator, &QToolButton::clicked, this, &TFormReference::btnNameSeparatorClick);
    connect(btnForenameSeparator, &QToolButton::clicked, this, &TFormReference::btnForenameSeparatorClick);
    connect(cb_DOI, &QCheckBox::clicked, this, &TFormReference::cb_DOIClick);
    connect(cbComment, &QCheckBox::clicked, this, &TFormReference::cbCommentClick);
    connect(cbKeywords, &QCheckBox::clicked, this, &TFormReference::cbKeywordsClick);
    connect(btnHTML, &QPushButton::clicked, this, &TFormReference::btnHTMLClick);
    FormCreate();
}

TFormReference::~TFormReference() {
    if (FormInfo) FormInfo->RegSaveFormPos(kPlace, this);
}

// The window position is loaded for every window made, but the options only for the first, and
// never without FormInfo.
void TFormReference::FormCreate() {
    shown_ = false;
    if (FormInfo) FormInfo->RegLoadFormPos(kPlace, this);
    // The settings are the program's: read once, when the first window is made.
    if (g_settingsRead || !FormInfo) return;
    g_settingsRead = true;
    TReferenceOptions& o = Options();
    QString s;
    if (FormInfo->RegReadStr(QStringLiteral("NameSeparator"), s)) o.NameSeparator = FirstChar(s, o.NameSeparator);
    if (FormInfo->RegReadStr(QStringLiteral("ForenameSeparator"), s)) o.ForenameSeparator = FirstChar(s, o.ForenameSeparator);
    bool on = false;
    if (FormInfo->RegReadBool(QStringLiteral("DOIinclude"), on)) o.DOI = on;
    if (FormInfo->RegReadBool(QStringLiteral("CommentInclude"), on)) o.Comment = on;
    if (FormInfo->RegReadBool(QStringLiteral("KwInclude"), on)) o.Keywords = on;
}

void TFormReference::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepWithinScreen(this);
    FormShow();
}

// Runs once per window. setChecked does not emit clicked, so each handler is called by hand to
// store its option. The separator setters also redraw their button captions and write the values
// back.
void TFormReference::FormShow() {
    if (shown_) return;
    const TReferenceOptions o = Options();
    SetNameSeparator(o.NameSeparator);
    SetForenameSeparator(o.ForenameSeparator);
    cb_DOI->setChecked(o.DOI);
    cb_DOIClick();
    cbComment->setChecked(o.Comment);
    cbCommentClick();
    cbKeywords->setChecked(o.Keywords);
    cbKeywordsClick();
    shown_ = true;
}

void TFormReference::SetSources(TDataSource* files, TDataSource* authors, TDataSource* keywords,
                                TDataSource* phrases) {
    files_ = files;
    authors_ = authors;
    keywords_ = keywords;
    phrases_ = phrases;
}

TBiblioRecord TFormReference::CurrentRecord() const {
    auto ds = [](const QPointer<TDataSource>& s) { return s ? s->DataSet() : nullptr; };
    return RecordOfDataSets(ds(files_), ds(authors_), ds(keywords_), ds(phrases_));
}

// Line ends become LF for the editor, so "A\r\nB" shows as two lines; btnCopyClick turns them back
// into CRLF.
void TFormReference::UpdateReference() {
    MemoRef->clear();
    QString text = PlainReference(CurrentRecord(), Options());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    MemoRef->setPlainText(text);
}

// The tags file is read again on every copy. Its path is ProgramFolder joined to the name with no
// separator added. On a read failure the clipboard is left unchanged and false is returned.
bool TFormReference::CopyHtmlCite() {
    const TextFile::ReadResult tags = TextFile::read(ProgramFolder + QStringLiteral("htmltags.ini"));
    if (!tags.ok) {
        Prompt::MessageBox(QStringLiteral("Cannot read %1: %2").arg(ShownPath(ProgramFolder + QStringLiteral("htmltags.ini")), tags.error),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return false;
    }
    QApplication::clipboard()->setText(HtmlCite(CurrentRecord(), Options(), ParseHtmlTags(tags.lines)));
    return true;
}

void TFormReference::SetNameSeparator(QChar c) {
    Options().NameSeparator = c;
    btnNameSeparator->setText(QStringLiteral("__") + AuthorSeparator() + QStringLiteral("__"));
    if (FormInfo) FormInfo->RegWriteStr(QStringLiteral("NameSeparator"), QString(c));
}

// Like SetNameSeparator, this stores the character on every call; with ',' the caption reads
// "Abc,D.".
void TFormReference::SetForenameSeparator(QChar c) {
    Options().ForenameSeparator = c;
    btnForenameSeparator->setText(QStringLiteral("Abc") + c + QStringLiteral("D."));
    if (FormInfo) FormInfo->RegWriteStr(QStringLiteral("ForenameSeparator"), QString(c));
}

void TFormReference::btnCopyClick() {
    QString text = MemoRef->toPlainText();
    text.replace(u'\n', QLatin1String("\r\n"));
    QApplication::clipboard()->setText(text);
}

// An edit in progress on the files record is posted first so that the reference includes it; if
// posting fails, nothing is refreshed.
void TFormReference::btnRefreshClick() {
    TDataSet* files = files_ ? files_->DataSet() : nullptr;
    if (files && files->IsEditing() && !files->Post()) return;
    UpdateReference();
}

// Only the first character of the answer is used, so ", " sets ','. An empty answer leaves the
// separator as it was.
void TFormReference::btnNameSeparatorClick() {
    const QString current(Options().NameSeparator);
    const QString answer = Prompt::InputBox(QStringLiteral("References"), btnNameSeparator->toolTip(), current);
    if (!answer.isEmpty()) SetNameSeparator(answer.at(0));
}

void TFormReference::btnForenameSeparatorClick() {
    const QString current(Options().ForenameSeparator);
    const QString answer = Prompt::InputBox(QStringLiteral("References"), btnForenameSeparator->toolTip(), current);
    if (!answer.isEmpty()) SetForenameSeparator(answer.at(0));
}

void TFormReference::cb_DOIClick() {
    Options().DOI = cb_DOI->isChecked();
    WriteBool(QStringLiteral("DOIinclude"), Options().DOI);
}

void TFormReference::cbCommentClick() {
    Options().Comment = cbComment->isChecked();
    WriteBool(QStringLiteral("CommentInclude"), Options().Comment);
}

void TFormReference::cbKeywordsClick() {
    Options().Keywords = cbKeywords->isChecked();
    WriteBool(QStringLiteral("KwInclude"), Options().Keywords);
}

// The window is made once, with the main window as parent, and its sources and folder are set
// then. Every call rebuilds the text before bringing the window forward.
void TFormMain::I_RefViewClick() {
    if (!FormReference) {
        FormReference = new TFormReference(this);
        FormReference->SetSources(DS_File, DSauthors, DSkw, DSph);
        FormReference->ProgramFolder = ProgramFolder;
    }
    FormReference->UpdateReference();
    BringToFront(FormReference);
}

// The main window is held in a QPointer, so ShowReference does nothing once it is gone.
// FreeReference returns -1 when no window exists, otherwise 1 or 0 for whether it was visible, and
// then deletes it. The destructor saves the position, and FormReference turns null.
void InstallReferenceHooks(TFormMain* main) {
    QPointer<TFormMain> m(main);
    MainHooks::ShowReference = [m] {
        if (m) m->I_RefViewClick();
    };
    MainHooks::RefreshReference = [] {
        if (FormReference) FormReference->UpdateReference();
    };
    MainHooks::FreeReference = [] {
        if (!FormReference) return -1;
        const int visible = FormReference->isVisible() ? 1 : 0;
        delete FormReference.data();
        return visible;
    };
}
