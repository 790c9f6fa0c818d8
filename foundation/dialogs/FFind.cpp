/*
 * A find window bound to one QTextEdit. Each Find searches the editor's plain text forward from
 * the end of the last match, selects the hit and gives focus to the editor. When nothing more is
 * found it says so and starts again from the top. SetEditor must be called before the window is
 * shown; showing it without an editor reports an error and closes it. Losing focus in the search
 * field also restarts from the top.
 */
#include "FFind.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include "LangVer.h"
#include "Prompt.h"
#include "SettingsStore.h"

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The first match of what in text at or after from that ends by limit.
int findIn(const QString& text, const QString& what, int from, int limit, bool wholeWord, bool matchCase) {
    if (what.isEmpty()) return -1;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = text.indexOf(what, from, cs); at >= 0; at = text.indexOf(what, at + 1, cs)) {
        const qsizetype end = at + what.size();
        // Matches are found in forward order, so once one ends past the limit every later one does
        // too.
        if (end > limit) return -1;
        if (wholeWord && ((at > 0 && isWordChar(text[at - 1])) || (end < text.size() && isWordChar(text[end]))))
            continue;
        return static_cast<int>(at);
    }
    return -1;
}

}  // namespace

TFormFind::TFormFind(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormFind"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    EditStr = new QLineEdit(this);
    EditStr->setObjectName(QStringLiteral("EditStr"));
    EditStr->setMinimumWidth(220);
    EditStr->installEventFilter(this);
    BtnFind = new QPushButton(this);
    BtnFind->setObjectName(QStringLiteral("BtnFind"));
    BtnFind->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    CB_Word = new QCheckBox(this);
    CB_Word->setObjectName(QStringLiteral("CB_Word"));
    CB_Case = new QCheckBox(this);
    CB_Case->setObjectName(QStringLiteral("CB_Case"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(EditStr, 0, 0);
    layout->addWidget(BtnFind, 0, 1);
    layout->addWidget(CB_Word, 1, 0);
    layout->addWidget(BitBtn1, 1, 1);
    layout->addWidget(CB_Case, 2, 0);

    // Set once, in the language current at creation.
    setWindowTitle(LangMessage(780, lfUpperFirst));
    CB_Word->setText(LangMessage(1860, lfUpperFirst));
    CB_Case->setText(LangMessage(160, lfUpperFirst));
    BtnFind->setText(LangMessage(781, lfUpperFirst));
    // Cleared so that the first activation reads the editor's text.
    initialized_ = false;

    connect(BtnFind, &QPushButton::clicked, this, &TFormFind::BtnFindClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormFind::BitBtn1Click);
}

void TFormFind::SetEditor(QTextEdit* editor) {
    // Drops the old editor's connection, so that editor's destruction no longer closes this
    // window.
    if (editor_) disconnect(editor_, nullptr, this, nullptr);
    editor_ = editor;
    // Closing also deletes the window, because of WA_DeleteOnClose.
    if (editor) connect(editor, &QObject::destroyed, this, &QWidget::close);
}

void TFormFind::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Recentered on the primary screen at each show.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Activation runs only on the first show.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TFormFind::FormActivate() {
    if (initialized_) return;
    if (!editor_) {
        Prompt::MessageBox(LangMessage(640, lfUpperFirst), Prompt::DlgType::Error);
        // Not from inside the show that brought us here.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    EditStr->clear();
    searchStart_ = 0;
    // Taken once; text added after the window opened lies past the limit and is never found.
    textLength_ = static_cast<int>(editor_->toPlainText().size());
    initialized_ = true;
}

void TFormFind::BtnFindClick() {
    if (!editor_) {
        Prompt::MessageBox(LangMessage(640, lfUpperFirst), Prompt::DlgType::Error);
        close();
        return;
    }
    QTextCursor cursor = editor_->textCursor();
    // Moving to 0 first drops the previous selection even when this search finds nothing.
    cursor.setPosition(0);
    editor_->setTextCursor(cursor);
    const QString what = EditStr->text();
    const int at = findIn(editor_->toPlainText(), what, searchStart_, textLength_, CB_Word->isChecked(),
                          CB_Case->isChecked());
    if (at >= 0) {
        cursor.setPosition(at);
        cursor.setPosition(at + static_cast<int>(what.size()), QTextCursor::KeepAnchor);
        editor_->setTextCursor(cursor);
        // The next search starts after this match, so overlapping hits are skipped: "aa" in "aaa"
        // finds 0 and then nothing.
        searchStart_ = at + static_cast<int>(what.size());
        editor_->setFocus();
        return;
    }
    Prompt::MessageBox(LangMessage(1660, lfUpperFirst | lfPeriod), Prompt::DlgType::Information);
    // After a miss, the next Find starts from the top.
    searchStart_ = 0;
}

void TFormFind::EditStrExit() { searchStart_ = 0; }

void TFormFind::BitBtn1Click() { close(); }

bool TFormFind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditStr && event->type() == QEvent::FocusOut) EditStrExit();
    return QDialog::eventFilter(watched, event);
}

TFormFind* ShowFindDialog(QTextEdit* editor) {
    // The window's parent is the editor's window; a null editor gives a window without a parent,
    // which reports the error and closes on its first show.
    auto* form = new TFormFind(editor ? editor->window() : nullptr);
    form->SetEditor(editor);
    form->show();
    KeepWithinScreen(form);
    form->raise();
    form->activateWindow();
    return form;
}
