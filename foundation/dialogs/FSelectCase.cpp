/*
 * Splits a delimited case list into items and shows them as exclusive radio buttons laid out in
 * columns. SelectCaseEx reuses one dialog held in FormSelectCase: it resets the columns and items,
 * sizes the window, lends it the asking window as parent for the modal run, and then reads the
 * checked index. rebuildButtons deletes and recreates every button, so the selection is lost
 * whenever the items or columns change and must be set again afterwards, as SetColumns and
 * btnAddClick do. showEvent spreads a list taller than the screen over more columns.
 */
#include "FSelectCase.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ProcessState.h"
#include "Prompt.h"
#include "UCommon.h"

QPointer<TFormSelectCase> FormSelectCase;
// The program frees the dialog as it quits; a process that never runs its
// event loop to the end (a test) frees it here.
static const ProcessState::Resetter resetSelectCase([] { delete FormSelectCase.data(); });

namespace {

constexpr int kMinWidth = 223;
constexpr int kMinHeight = 140;

// Code units 1 through 32 count as blank; a NUL character does not.
bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= u' '; }

// The first visible QMainWindow among the top-level widgets, or nullptr when there is none.
QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

// Skips leading blanks. A quoted item runs to the next lone quote, and a doubled quote inside it
// adds one quote. An unquoted item runs until a blank or the delimiter. After each item, blanks
// and then one delimiter (with the blanks after it) are skipped. For example, a; "b;c" ; gives
// "a", "b;c" and "". The text "a b" gives "a" and "b" with no delimiter between them, and empty
// text gives an empty list.
QStringList DelimitedTextItems(const QString& text, QChar delimiter, QChar quote) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && isBlank(text[p])) ++p;
    while (p < n) {
        QString item;
        if (text[p] == quote) {
            for (++p; p < n; ++p) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        ++p;
                    } else {
                        ++p;
                        break;
                    }
                } else {
                    item += text[p];
                }
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > u' ' && text[p] != delimiter) ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        while (p < n && isBlank(text[p])) ++p;
        if (p < n && text[p] == delimiter) {
            // Without this, a delimiter at the very end would end the loop without its empty last
            // item; for example, ";" gives two empty items.
            if (p + 1 == n) items << QString();
            do {
                ++p;
            } while (p < n && isBlank(text[p]));
        }
    }
    return items;
}

// Every item is quoted, even a plain one. For example, {a, b"c} becomes "a";"b""c", which
// DelimitedTextItems reads back to the same items. Each item is taken by value, so replace does
// not touch the caller's list.
QString QuotedDelimitedText(const QStringList& items, QChar delimiter, QChar quote) {
    QStringList quoted;
    for (QString item : items) quoted << quote + item.replace(quote, QString(2, quote)) + quote;
    return quoted.join(delimiter);
}

TFormSelectCase::TFormSelectCase(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSelectCase"));
    // Registers itself as the shared instance and deletes itself once the program starts to quit.
    FormSelectCase = this;
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
    setMinimumSize(kMinWidth, kMinHeight);
    setSizeGripEnabled(true);

    RadioGroup = new QGroupBox(this);
    RadioGroup->setObjectName(QStringLiteral("RadioGroup"));
    radioLayout_ = new QGridLayout(RadioGroup);
    radioLayout_->setContentsMargins(6, 2, 6, 2);
    radioLayout_->setVerticalSpacing(0);
    buttons_ = new QButtonGroup(this);
    buttons_->setExclusive(true);

    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnAdd);
    buttonRow->addStretch();
    buttonRow->addWidget(BtnOK);
    buttonRow->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(RadioGroup, 1);
    layout->addLayout(buttonRow);

    connect(btnAdd, &QPushButton::clicked, this, &TFormSelectCase::btnAddClick);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormSelectCase::CaseText(int index) const {
    if (index < 0 || index >= items_.size()) return {};
    return items_[index];
}

void TFormSelectCase::SetItems(const QStringList& items) {
    items_ = items;
    rebuildButtons();
}

int TFormSelectCase::ItemIndex() const { return buttons_->checkedId(); }

// An index with no button, such as -1 or one past the end, clears the selection.
void TFormSelectCase::SetItemIndex(int index) {
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group cannot be emptied by unchecking its checked button.
    buttons_->setExclusive(false);
    for (QAbstractButton* b : buttons_->buttons()) b->setChecked(false);
    buttons_->setExclusive(true);
}

// The column count is at least 1. Rebuilding loses the checked button, so the index read before it
// is set again afterwards.
void TFormSelectCase::SetColumns(int columns) {
    columns_ = qMax(1, columns);
    const int checked = ItemIndex();
    rebuildButtons();
    SetItemIndex(checked);
}

// Cases fill the columns from the top down, one column after the other.
void TFormSelectCase::rebuildButtons() {
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    const int count = static_cast<int>(items_.size());
    // Rows are the item count divided by the columns, rounded up, with at least 1. For example, 7
    // items in 3 columns make 3 rows: item 4 goes to row 1 of column 1, and item 6 to row 0 of
    // column 2.
    const int rows = qMax(1, (count + columns_ - 1) / columns_);
    for (int i = 0; i < count; ++i) {
        auto* b = new QRadioButton(items_[i], RadioGroup);
        b->setObjectName(QStringLiteral("RadioItem%1").arg(i));
        buttons_->addButton(b, i);
        radioLayout_->addWidget(b, i % rows, i / rows);
    }
}

// Replaces each item with its TrimControls result when that is shorter, and relabels the buttons
// to match. The size is the widest text plus 35 by 21 per item plus 77, with at least 223 by 140;
// for example, 5 items whose widest is 150 px give 223 by 182.
void TFormSelectCase::SizeToItems() {
    const QFontMetrics fm(font());
    int widest = 0;
    for (QString& item : items_) {
        const QString t = TrimControls(item);
        if (t.size() < item.size()) item = t;
        widest = qMax(widest, fm.horizontalAdvance(item));
    }
    for (int i = 0; i < items_.size(); ++i)
        if (QAbstractButton* b = buttons_->button(i)) b->setText(items_[i]);
    const QSize wanted(qMax(kMinWidth, widest + 35), qMax(kMinHeight, static_cast<int>(items_.size()) * 21 + 77));
    // Never below what the layout needs, so that showing does not grow it.
    resize(wanted.expandedTo(minimumSizeHint()));
}

// Empty input adds nothing. Otherwise the new case becomes the checked last item, and Add hides
// until SelectCaseEx shows it again, so there is at most one added case per showing.
void TFormSelectCase::btnAddClick() {
    const QString text = Prompt::InputBox(windowTitle(), QStringLiteral("Add item"), QString());
    if (text.isEmpty()) return;
    items_ << text;
    rebuildButtons();
    SizeToItems();
    btnAdd->hide();
    SetItemIndex(static_cast<int>(items_.size()) - 1);
}

void TFormSelectCase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The top edge is kept at least at y=1.
    if (y() < 1) move(x(), 1);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const int screenHeight = screen->size().height();
    // The number of columns is the height divided by the screen height less 60. For example, a
    // 2500-high window on a 1080-high screen gets 2 columns; its width doubles, and its height is
    // cut to the available height.
    if (height() > screenHeight && screenHeight > 60) {
        const int columns = height() / (screenHeight - 60);
        SetColumns(columns);
        // The window system keeps a window within the screen's height.
        resize(width() * columns_, qMin(height(), screen->availableSize().height()));
    }
}

// The columns are reset to 1 before the items are set, so the rows come from one column.
// SizeToItems then measures the new items.
int SelectCaseEx(QWidget* parent, const QString& caption, const QString& title, const QString& cases, int def,
                 bool allowAdd) {
    // The constructor stores itself in FormSelectCase, so the new pointer itself need not be kept.
    if (!FormSelectCase) new TFormSelectCase;
    TFormSelectCase* f = FormSelectCase;
    f->setWindowTitle(caption);
    f->findChild<QGroupBox*>(QStringLiteral("RadioGroup"))->setTitle(title);
    f->SetColumns(1);
    f->SetItems(DelimitedTextItems(cases));
    f->findChild<QPushButton*>(QStringLiteral("btnAdd"))->setVisible(allowAdd);
    f->SizeToItems();
    // Over the window that asks, while it is shown; the prompt service
    // centres it on the screen before any window is.
    QWidget* over = parent ? parent : mainWindow();
    // A parent is lent only while the dialog has none of its own, with the same window flags so
    // that it stays a dialog. It is removed again after the run so the kept dialog is not deleted
    // along with that window.
    const bool lend = over && over->isVisible() && !f->parentWidget();
    const Qt::WindowFlags flags = f->windowFlags();
    if (lend) f->setParent(over->window(), flags);
    // A def without a matching button leaves no case checked.
    f->SetItemIndex(def);
    const int result = Prompt::RunModal(f);
    if (lend) f->setParent(nullptr, flags);
    // OK returns the checked index, which is -1 when nothing is checked; Cancel returns def
    // unchanged.
    return result == QDialog::Accepted ? f->ItemIndex() : def;
}

int SelectCase(QWidget* parent, const QString& caption, const QString& title, const QString& cases, int def) {
    return SelectCaseEx(parent, caption, title, cases, def, false);
}
