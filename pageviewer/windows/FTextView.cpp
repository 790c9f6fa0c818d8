#include "FTextView.h"

#include <climits>

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHash>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "AppDirs.h"
#include "Cp1250.h"
#include "FImPanel.h"
#include "LangVer.h"
#include "Log.h"
#include "PathUnit.h"
#include "ProcessState.h"
#include "ProgramVariant.h"
#include "Prompt.h"
#include "SettingsStore.h"

int TextViewWidth = 0;
int TextViewHeight = 0;
QPointer<TFormTextView> FormTextView;

namespace {

std::unique_ptr<IPageTextView> makeTextView() { return std::make_unique<TFormTextView>(); }

const QString kMemoPanel = QStringLiteral("MemoPanel.ini");
constexpr int kButtonSize = 22;

QString notInteger(const QString& text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }

// The "name=value" lines by name, matched without regard to case; the first
// line of a name holds. Read once, so that a long row is read in one pass.
QHash<QString, QString> valuesByName(const QStringList& lines) {
    QHash<QString, QString> values;
    values.reserve(lines.size());
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        const QString name = line.left(eq).toCaseFolded();
        if (!values.contains(name)) values.insert(name, line.mid(eq + 1));
    }
    return values;
}

QString fileNameOnly(const QString& path) {
    return path.mid(std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1);
}

bool fitsCp1250(const QStringList& lines) {
    return std::all_of(lines.begin(), lines.end(), [](const QString& l) { return Cp1250::canEncode(l); });
}

// The control panel of the image window.
class ImPanelLink : public ITextViewPanel {
public:
    void DeleteInSession(const QString& FileName) override {
        if (FormImPanel) FormImPanel->DeleteInSession(FileName);
    }
    void UploadToSession(const QString& FileName) override {
        if (FormImPanel) FormImPanel->UploadToSession(FileName);
    }
    bool PanelVisible() const override { return FormImPanel && FormImPanel->isVisible(); }
    void FocusPanel() override {
        if (!FormImPanel) return;
        FormImPanel->activateWindow();
        FormImPanel->setFocus();
    }
};

}  // namespace

std::function<std::unique_ptr<IPageTextView>()> PageTextView::Create = makeTextView;

static const ProcessState::Resetter resetTextView([] {
    TextViewWidth = 0;
    TextViewHeight = 0;
    PageTextView::Create = makeTextView;
});

// ---- Pure parts

namespace TextView {

QString Simplify(const QString& selection) {
    QString s = selection;
    // Every break (the memo's paragraph separator among them) becomes one
    // LF first, so that a lone CR counts too.
    s.replace(QChar::ParagraphSeparator, u'\n');
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    for (qsizetype i = s.indexOf(u'\n'); i >= 0; i = s.indexOf(u'\n', i)) {
        const bool blankBeside = (i > 0 && s[i - 1] == u' ') || (i + 1 < s.size() && s[i + 1] == u' ');
        if (blankBeside) s.remove(i, 1);
        else s[i] = u' ';
    }
    while (s.contains(QStringLiteral("  "))) s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return s;
}

bool DecodeInsertText(const QString& text, QString& decoded, QString* error) {
    QString s = text;
    qsizetype at = s.indexOf(u'#');
    while (at >= 0) {
        const qsizetype semicolon = s.indexOf(u';', at + 1);
        const QString number = semicolon < 0 ? s.mid(at + 1) : s.mid(at + 1, semicolon - at - 1);
        bool ok = false;
        const int code = number.trimmed().toInt(&ok, 10);
        if (!ok || semicolon < 0) {
            if (error) *error = notInteger(number);
            return false;
        }
        s.replace(at, semicolon - at + 1, Cp1250::decodeChar(static_cast<unsigned char>(code & 0xFF)));
        at = s.indexOf(u'#', at + 1);
    }
    decoded = s;
    return true;
}

QString InsertCaption(const QString& text, int controlCount) {
    if (text.size() > 2) return u'+' + QString::number(controlCount);
    // "&" would be taken as the mark of a shortcut letter.
    QString caption = text;
    return caption.replace(u'&', QStringLiteral("&&"));
}

QPoint PlaceOnScreen(const QRect& available, const QSize& size, const QPoint& at) {
    QPoint p = at;
    if (at.x() + size.width() > available.x() + available.width()) p.setX(available.x());
    if (at.y() + size.height() > available.y() + available.height()) p.setY(available.y());
    return p;
}

QString MemoPanelFile() { return FindAppDataDirectory(QStringLiteral("Lumivardex")) + kMemoPanel; }

}  // namespace TextView

// ---- Insert buttons

TInsertButton::TInsertButton(const QString& insertText, QWidget* parent) : QToolButton(parent), insertText_(insertText) {
    setObjectName(QStringLiteral("InsertButton"));
}

void TInsertButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Off the row at once, so that the count and the next place see it gone.
        hide();
        setParent(nullptr);
        emit removed(this);
        deleteLater();
        return;
    }
    QToolButton::mousePressEvent(event);
}

// ---- The window

TFormTextView::TFormTextView(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormTextView"));
    setWindowTitle(QStringLiteral("Text []"));
    // Shown as pages change; only a click or its own command activates it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(460, 260);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->installEventFilter(this);

    BtnPanel = new QFrame(this);
    BtnPanel->setObjectName(QStringLiteral("BtnPanel"));
    BtnPanel->setFixedHeight(kButtonSize + 2);
    int left = 0;
    const auto button = [&](QToolButton*& b, const char* name, const QString& caption, const QString& hint,
                            void (TFormTextView::*handler)()) {
        b = new QToolButton(BtnPanel);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);  // the memo keeps its selection
        const int w = std::max(kButtonSize, b->sizeHint().width());
        b->setGeometry(left, 0, w, kButtonSize);
        left += w + 2;
        connect(b, &QToolButton::clicked, this, handler);
    };
    button(BtnCut, "BtnCut", QStringLiteral("Cut"), QStringLiteral("Cut (Ctrl-X)"), &TFormTextView::BtnCutClick);
    button(BtnCopy, "BtnCopy", QStringLiteral("Copy"), QStringLiteral("Copy (Ctrl-C)"), &TFormTextView::BtnCopyClick);
    button(BtnPaste, "BtnPaste", QStringLiteral("Paste"), QStringLiteral("Paste (Ctrl-V)"),
           &TFormTextView::BtnPasteClick);
    button(BtnSimplify, "BtnSimplify", QStringLiteral("Simp"), QStringLiteral("Simplify"),
           &TFormTextView::BtnSimplifyClick);
    button(btnUTF8, "btnUTF8", QStringLiteral("UTF"), QStringLiteral("Save as UTF-8"), &TFormTextView::btnUTF8Click);
    button(btnReloadAsUTF8, "btnReloadAsUTF8", QStringLiteral("Re-UTF"), QStringLiteral("Re-load as UTF-8"),
           &TFormTextView::btnReloadAsUTF8Click);
    BtnPanel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo1, 1);
    layout->addWidget(BtnPanel);

    PopupMenuText = new QMenu(this);
    PopupMenuText->setObjectName(QStringLiteral("PopupMenuText"));
    const auto item = [&](QAction*& a, const char* name, const QString& caption, void (TFormTextView::*handler)()) {
        a = PopupMenuText->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
    };
    item(Simplify1, "Simplify1", QStringLiteral("&Simplify"), &TFormTextView::Simplify1Click);
    item(Lowercase1, "Lowercase1", QStringLiteral("&Lower case"), &TFormTextView::Lowercase1Click);
    item(Uppercase1, "Uppercase1", QStringLiteral("&Upper case"), &TFormTextView::Uppercase1Click);
    N1 = PopupMenuText->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Showbuttonpanel1 = PopupMenuText->addAction(QStringLiteral("Show button panel"));
    Showbuttonpanel1->setObjectName(QStringLiteral("Showbuttonpanel1"));
    Showbuttonpanel1->setCheckable(true);
    // The menu has toggled the mark already; the row follows it.
    connect(Showbuttonpanel1, &QAction::triggered, this,
            [this] { BtnPanel->setVisible(Showbuttonpanel1->isChecked()); });
    item(NewInsetButton1, "NewInsetButton1", QStringLiteral("New Inset button"), &TFormTextView::NewInsetButton1Click);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuText->popup(Memo1->viewport()->mapToGlobal(at)); });

    // FormCreate.
    pageTextFile_.clear();
    Memo1->setReadOnly(true);
    const QList<QWidget*> fixed = BtnPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    fixedButtonCount_ = static_cast<int>(fixed.size());
    for (const QWidget* w : fixed) fixedRowEnd_ = std::max(fixedRowEnd_, w->x() + w->width() + 2);
    rowEnd_ = fixedRowEnd_;
    loadMemoPanel();
    FormTextView = this;
}

TFormTextView::~TFormTextView() {
    CloseText();
    if (!ProgramVariant::IsViewer()) saveMemoPanel();
    if (FormTextView == this) FormTextView = nullptr;
}

ITextViewPanel* TFormTextView::panel() const {
    static ImPanelLink imPanel;
    return panel_ ? panel_ : &imPanel;
}

bool TFormTextView::Modified() const { return Memo1->document()->isModified(); }

// The memo's text as lines. The raw text keeps what toPlainText would
// change (a no-break space would become a blank).
QStringList TFormTextView::memoLines() const {
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return TextFile::splitLines(text);
}

QString TFormTextView::PageText() const { return memoLines().join(QStringLiteral("\r\n")); }

void TFormTextView::setText(const QString& text) {
    Memo1->setPlainText(text);
    Memo1->document()->setModified(false);
}

void TFormTextView::replaceSelection(const QString& text) {
    QTextCursor c = Memo1->textCursor();
    c.insertText(text);
    Memo1->setTextCursor(c);
}

// ---- Showing, closing and saving

void TFormTextView::ShowPageText(int X, int Y, const QString& FileName) {
    if (Modified() && HasPageText()) {
        CloseText();
        // A text that could not be saved stays here rather than being lost.
        if (Modified()) {
            show();
            raise();
            return;
        }
    }
    Memo1->setReadOnly(false);
    encoding_ = TextFile::Encoding::Cp1250;
    bom_ = false;
    if (!FileName.isEmpty() && PathUnit::fileExists(FileName)) {
        const TextFile::ReadResult r = TextFile::read(FileName);
        if (r.ok) {
            setText(r.lines.join(u'\n'));
            encoding_ = r.encoding;
            bom_ = r.bom;
        } else {
            // Nothing typed here may replace a text that could not be read.
            setText(QString());
            Memo1->setReadOnly(true);
            Prompt::MessageBox(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, r.error),
                               Prompt::DlgType::Error);
        }
    } else {
        // A missing file starts empty: the previous page's text must not
        // be saved into this page's file.
        setText(QString());
    }
    pageTextFile_ = FileName;
    Memo1->document()->setModified(false);
    setWindowTitle(QStringLiteral("Text [") + fileNameOnly(FileName) + u']');

    if (TextViewWidth > 0) resize(TextViewWidth, height());
    if (TextViewHeight > 0) resize(width(), TextViewHeight);
    QScreen* screen = QGuiApplication::screenAt(QPoint(X, Y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QSize frame = isVisible() ? frameGeometry().size() : size();
    move(screen ? TextView::PlaceOnScreen(screen->availableGeometry(), frame, QPoint(X, Y)) : QPoint(X, Y));
    show();
    // Staying on top, it would take the clicks meant for a menu bar below.
    KeepWithinScreen(this);
}

void TFormTextView::CloseText() {
    if (pageTextFile_.isEmpty()) return;
    if (Modified() && !SaveText()) return;
    setText(QString());
    // Without a file nothing typed here could be saved.
    Memo1->setReadOnly(true);
    pageTextFile_.clear();
}

void TFormTextView::PageTextRenamed(const QString& OldFile, const QString& NewFile) {
    if (pageTextFile_.isEmpty() || pageTextFile_.compare(OldFile, Qt::CaseInsensitive) != 0) return;
    pageTextFile_ = NewFile;
    setWindowTitle(QStringLiteral("Text [") + fileNameOnly(NewFile) + u']');
}

bool TFormTextView::writeText(const QStringList& lines, TextFile::Encoding encoding, bool bom) {
    // Bytes that would read back as other text get UTF-8 with its mark.
    const TextFile::Encoded encoded = TextFile::encodeReadable(TextFile::joinLines(lines), encoding, bom);
    QString error;
    if (!TextFile::writeBytes(pageTextFile_, encoded.bytes, &error)) {
        Prompt::MessageBox(QStringLiteral("Cannot save file \"%1\". %2").arg(pageTextFile_, error),
                           Prompt::DlgType::Error);
        return false;
    }
    encoding_ = encoded.encoding;
    bom_ = encoded.bom;
    return true;
}

bool TFormTextView::SaveText() {
    const QString file = pageTextFile_;
    const QStringList lines = memoLines();
    if (lines.isEmpty()) {
        int answer = 0;
        if (PathUnit::fileExists(file)) {
            answer = Prompt::MessageBox(LangMessage(400, lfUpperFirst | lfBlankAfter) + file + u'?',
                                        Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo);
            if (answer == Prompt::IdYes) {
                QFile f(PathUnit::toNative(file));
                if (!f.remove()) {
                    Prompt::MessageBox(QStringLiteral("Cannot delete file \"%1\". %2").arg(file, f.errorString()),
                                       Prompt::DlgType::Error);
                    return false;
                }
            }
        }
        if (answer != Prompt::IdNo) panel()->DeleteInSession(file);
    } else {
        const int answer = Prompt::MessageBox(LangMessage(1440, lfUpperFirst | lfBlankAfter) + file + u'?',
                                              Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo);
        if (answer == Prompt::IdYes) {
            TextFile::Encoding encoding = encoding_;
            bool bom = bom_;
            // Never a "?" for a letter: a text that code page 1250 cannot
            // hold goes to UTF-8.
            if (encoding == TextFile::Encoding::Cp1250 && !fitsCp1250(lines)) {
                encoding = TextFile::Encoding::Utf8;
                bom = false;
            }
            if (!writeText(lines, encoding, bom)) return false;
        }
        panel()->UploadToSession(file);
    }
    Memo1->document()->setModified(false);
    return true;
}

void TFormTextView::Memo1KeyDown(int Key) {
    if (Key != Qt::Key_Escape) return;
    if (Modified() && !pageTextFile_.isEmpty() && !SaveText()) return;
    hide();
    ITextViewPanel* p = panel();
    if (p->PanelVisible()) p->FocusPanel();
}

void TFormTextView::TakeFocus() {
    activateWindow();
    Memo1->setFocus();
}

// ---- Editing

void TFormTextView::SimplifySelection() {
    QTextCursor c = Memo1->textCursor();
    const QString selected = c.selectedText();
    if (selected.size() < 3) return;
    const QString simple = TextView::Simplify(selected);
    if (simple != selected) replaceSelection(simple);
}

void TFormTextView::Lowercase1Click() {
    const QString selected = Memo1->textCursor().selectedText();
    if (!selected.isEmpty()) replaceSelection(selected.toLower());
}

void TFormTextView::Uppercase1Click() {
    const QString selected = Memo1->textCursor().selectedText();
    if (!selected.isEmpty()) replaceSelection(selected.toUpper());
}

void TFormTextView::BtnCutClick() { Memo1->cut(); }
void TFormTextView::BtnCopyClick() { Memo1->copy(); }
void TFormTextView::BtnPasteClick() { Memo1->paste(); }

// ---- UTF-8

void TFormTextView::btnUTF8Click() {
    if (pageTextFile_.isEmpty()) {
        Prompt::MessageBox(QStringLiteral("Cannot save file!"), Prompt::DlgType::Warning);
        return;
    }
    if (writeText(memoLines(), TextFile::Encoding::Utf8, false)) Memo1->document()->setModified(false);
}

void TFormTextView::btnReloadAsUTF8Click() {
    if (pageTextFile_.isEmpty()) return;
    QFile f(PathUnit::toNative(pageTextFile_));
    if (!f.open(QIODevice::ReadOnly)) {
        Prompt::MessageBox(QStringLiteral("Cannot open file \"%1\". %2").arg(pageTextFile_, f.errorString()),
                           Prompt::DlgType::Error);
        return;
    }
    QByteArray bytes = f.readAll();
    bom_ = bytes.startsWith("\xEF\xBB\xBF");
    if (bom_) bytes.remove(0, 3);
    // Bytes that are not UTF-8 show as the replacement character.
    setText(TextFile::splitLines(QString::fromUtf8(bytes)).join(u'\n'));
    encoding_ = TextFile::Encoding::Utf8;
    Memo1->setReadOnly(false);
}

// ---- The button row

// Counted as the row grows (buttons are only ever added), so that adding
// one costs the same however long the row is.
int TFormTextView::ControlCount() const { return fixedButtonCount_ + static_cast<int>(insertButtons_.size()); }

QList<TInsertButton*> TFormTextView::InsertButtons() const { return insertButtons_; }

void TFormTextView::AddInsertButton(const QString& Text) {
    auto* b = new TInsertButton(Text, BtnPanel);
    insertButtons_ << b;
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(rowEnd_, 0, kButtonSize, kButtonSize);
    rowEnd_ += kButtonSize + 2;
    b->setText(TextView::InsertCaption(Text, ControlCount()));
    if (Text.size() > 2) b->setToolTip(Text);
    connect(b, &QToolButton::clicked, this, [this, b] { InsertButtonClick(b); });
    connect(b, &TInsertButton::removed, this, [this](TInsertButton* gone) {
        insertButtons_.removeOne(gone);
        const TInsertButton* last = insertButtons_.isEmpty() ? nullptr : insertButtons_.last();
        rowEnd_ = last ? last->x() + last->width() + 2 : fixedRowEnd_;
    });
    b->show();
}

void TFormTextView::InsertButtonClick(TInsertButton* Button) {
    QString text, error;
    if (!TextView::DecodeInsertText(Button->InsertText(), text, &error)) {
        Prompt::MessageBox(error, Prompt::DlgType::Error);
        return;
    }
    Memo1->textCursor().insertText(text);
}

void TFormTextView::Showbuttonpanel1Click() {
    Showbuttonpanel1->setChecked(!Showbuttonpanel1->isChecked());
    BtnPanel->setVisible(Showbuttonpanel1->isChecked());
}

void TFormTextView::NewInsetButton1Click() {
    QString text;
    if (Prompt::InputQuery(QStringLiteral("New insert button"), QStringLiteral("Insert character or string"), text) &&
        !text.isEmpty())
        AddInsertButton(text);
}

// ---- "MemoPanel.ini"

// The buttons of the file that the row could not show follow the row's own.
QStringList TFormTextView::memoPanelLines() const {
    QStringList lines{QStringLiteral("visible=") + (BtnPanel->isHidden() ? u'0' : u'1'),
                      QStringLiteral("btncount=") + QString::number(ControlCount() + memoPanelUnshown_.size())};
    int i = 0;
    for (const TInsertButton* b : insertButtons_) lines << QStringLiteral("btn%1=").arg(++i) + b->InsertText();
    for (const QString& text : memoPanelUnshown_) lines << QStringLiteral("btn%1=").arg(++i) + text;
    return lines;
}

// A value that is not a number is reported once, with the file, and its
// default taken, so that the window still opens.
void TFormTextView::loadMemoPanel() {
    const QString file = TextView::MemoPanelFile();
    if (PathUnit::fileExists(file)) {
        const QStringList lines = TextFile::readLines(file);
        const QHash<QString, QString> values = valuesByName(lines);
        QString damage;
        // A number out of the range the setting can take is as damaged as
        // one that is no number: the arithmetic below never overflows.
        const auto number = [&](const QString& name, int fallback, int low, int high) {
            const auto found = values.constFind(name);
            if (found == values.constEnd()) return fallback;
            const QString& value = *found;
            bool ok = false;
            const int n = value.trimmed().toInt(&ok, 10);
            if (ok && n >= low && n <= high) return n;
            if (damage.isEmpty()) damage = notInteger(value);
            return fallback;
        };
        if (number(QStringLiteral("visible"), 0, INT_MIN, INT_MAX) > 0) Showbuttonpanel1Click();
        // No more buttons than the file has lines: a damaged count must not
        // fill the screen with empty buttons.
        const int count = std::min<int>(number(QStringLiteral("btncount"), 0, -(1 << 30), 1 << 30) - fixedButtonCount_,
                                        static_cast<int>(lines.size()));
        // A row wider than any screen shows its first buttons; the others
        // stay in the file, written back after the row.
        const int shown = std::min(count, TextView::MaxInsertButtons);
        for (int i = 1; i <= count; ++i) {
            const QString text = values.value(QStringLiteral("btn%1").arg(i));
            if (i <= shown) AddInsertButton(text);
            else memoPanelUnshown_ << text;
        }
        if (!damage.isEmpty()) {
            memoPanelDamaged_ = true;
            Prompt::MessageBox(file + u'\n' + damage, Prompt::DlgType::Error);
        }
        if (count > shown) {
            const QString note = QStringLiteral("The row holds %1 insert buttons, more than a screen can show: the first "
                                                "%2 are shown, the others are kept in the file.")
                                     .arg(count)
                                     .arg(shown);
            qCWarning(lcFiles).noquote() << file << note;
            Prompt::MessageBox(file + u'\n' + note, Prompt::DlgType::Warning);
        }
    }
    memoPanelLoaded_ = memoPanelLines();
}

// Rewritten whole, unless it was damaged and the row is as it was read: a
// file the user can still mend is not replaced by the defaults.
void TFormTextView::saveMemoPanel() {
    const QStringList lines = memoPanelLines();
    if (memoPanelDamaged_ && lines == memoPanelLoaded_) return;
    const QString file = TextView::MemoPanelFile();
    // The start-up makes the application data directory; without it there
    // is nowhere to keep the row.
    const qsizetype cut = file.lastIndexOf(u'\\');
    if (!PathUnit::directoryExists(file.left(cut + 1))) {
        qCWarning(lcFiles).noquote() << "no application data directory for" << file;
        return;
    }
    QString error;
    if (!TextFile::writeLinesLossless(file, lines, &error))
        Prompt::MessageBox(QStringLiteral("Cannot save file \"%1\". %2").arg(file, error), Prompt::DlgType::Error);
}

// ---- Size and keys

void TFormTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TFormTextView::FormResize() {
    if (!isVisible()) return;
    TextViewWidth = width();
    TextViewHeight = height();
}

bool TFormTextView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            Memo1KeyDown(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
