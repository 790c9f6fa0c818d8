/*
 * Lets the user split a periodical citation into up to seven parts, each with a row of a tick, an
 * order edit with arrows, a separator edit and a value edit. PartOrder holds the codes of the
 * ticked parts in text order. Every handler changes PartOrder, then RefreshDisplays redraws the
 * rows from it and clears the values. Explore passes the text, PartOrder and the separators to
 * PerExp::Explore and fills the ticked rows. The pattern is read from the settings store on
 * construction, written back on every close and on destruction, and can be loaded from or saved to
 * a file.
 */
#include "FPerExplore.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "FInfo.h"
#include "FMain.h"
#include "Named.h"
#include "ProcessState.h"
#include "Prompt.h"
#include "FirstUse.h"

QPointer<TFormPeriodicalExplore> FormPeriodicalExplore;

// Registers a reset action that deletes the dialog. Its destructor then writes the settings, and
// the QPointer turns null.
static const ProcessState::Resetter resetPerExplore([] { delete FormPeriodicalExplore.data(); });

namespace {

// The seven rows of the dialog, by part index.
struct RowDef {
    const char* check;
    const char* caption;
    const char* suffix;  // of the order, arrow, separator and value edits
};
// Indexed by part number so that kRows[k] matches Rows[k]; entry 0 only fills the unused place,
// since every loop starts at 1.
const RowDef kRows[PerExp::PartCount + 1] = {
    {"", "", ""},
    {"CBperiodical", "Title", "ti"},
    {"CBvolume", "Volume", "vl"},
    {"CBissue", "Issue", "is"},
    {"CBpagefrom", "Page From", "sp"},
    {"CBpageto", "Page To", "ep"},
    {"CByear", "Year", "ye"},
    {"CBadd", "Add", "ad"},
};

const QString kExploreFilter = QStringLiteral("Explore field periodical setting (*.fps);;Text file (*.txt);;All files (*)");

// Joins a prefix and a suffix with the suffix's first letter in upper case: Name("EditO", "ti")
// gives "EditOTi". The suffix must not be empty.
QString Name(const char* prefix, const char* suffix) {
    QString s = QLatin1String(suffix);
    s[0] = s[0].toUpper();
    return QLatin1String(prefix) + s;
}

}  // namespace

// Two stacked arrow buttons; a press only emits Click, true for the upper one. The dialog moves
// the part itself, so the range and position kept here do not limit the presses.
TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
    Up = new QToolButton(this);
    Up->setObjectName(QStringLiteral("Up"));
    Up->setArrowType(Qt::UpArrow);
    Down = new QToolButton(this);
    Down->setObjectName(QStringLiteral("Down"));
    Down->setArrowType(Qt::DownArrow);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (QToolButton* b : {Up, Down}) {
        b->setFixedSize(16, 11);
        l->addWidget(b);
    }
    connect(Up, &QToolButton::clicked, this, [this] { emit Click(true); });
    connect(Down, &QToolButton::clicked, this, [this] { emit Click(false); });
}

// Keeps min no greater than max and the position between them: SetRange(0, -1) gives 0..0, and a
// position of 5 under SetRange(0, 2) becomes 2.
void TUpDown::SetRange(int min, int max) {
    min_ = min;
    max_ = qMax(min, max);
    position_ = qBound(min_, position_, max_);
}

void TUpDown::SetPosition(int position) { position_ = qBound(min_, position, max_); }

TFormPeriodicalExplore::TFormPeriodicalExplore(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormPeriodicalExplore"));
    setWindowTitle(QStringLiteral("Explore field Periodical"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Part"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Order"), this), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Separator"), this), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Value"), this), 0, 4);
    for (int i = 1; i <= PerExp::PartCount; ++i) {
        const RowDef& d = kRows[i];
        Row& r = Rows[i];
        r.Check = Named<QCheckBox>(d.check, QLatin1String(d.caption), this);
        r.Order = new QLineEdit(this);
        r.Order->setObjectName(Name("EditO", d.suffix));
        r.Order->setMaximumWidth(32);
        r.UpDown = new TUpDown(this);
        r.UpDown->setObjectName(Name("UpDownO", d.suffix));
        r.Separator = new QLineEdit(this);
        r.Separator->setObjectName(Name("EditS", d.suffix));
        r.Separator->setMaximumWidth(48);
        r.Value = new QLineEdit(this);
        r.Value->setObjectName(Name("EditV", d.suffix));
        grid->addWidget(r.Check, i, 0);
        grid->addWidget(r.Order, i, 1);
        grid->addWidget(r.UpDown, i, 2);
        grid->addWidget(r.Separator, i, 3);
        grid->addWidget(r.Value, i, 4);
        // clicked comes only from the user, not from setChecked, so the ticks that ApplyPattern
        // sets do not run CheckClick.
        connect(r.Check, &QCheckBox::clicked, this, [this, i] { CheckClick(i); });
        connect(r.UpDown, &TUpDown::Click, this, [this, i](bool up) { UpDownClick(i, up); });
        // Any separator change, typed or set by ApplyPattern, clears the values, since they were
        // explored with the old separators.
        connect(r.Separator, &QLineEdit::textChanged, this, [this, i] { SeparatorChange(i); });
        r.Order->installEventFilter(this);
    }
    grid->setColumnStretch(4, 1);

    StatusBar = Named<QStatusBar>("StatusBar", this);
    StatusBar->setSizeGripEnabled(false);
    StatusPanel = Named<QLabel>("StatusPanel", StatusBar);
    StatusPanel->setTextFormat(Qt::PlainText);
    StatusBar->addWidget(StatusPanel, 1);
    BtnExplore = Named<QPushButton>("BtnExplore", QStringLiteral("Explore"), this);
    BtnOK = Named<QPushButton>("BtnOK", QStringLiteral("OK"), this);
    BtnOK->setDefault(true);
    BtnCancel = Named<QPushButton>("BtnCancel", QStringLiteral("Cancel"), this);
    BtnLoadSettings = Named<QToolButton>("BtnLoadSettings", this);
    BtnLoadSettings->setText(QStringLiteral("Load"));
    BtnLoadSettings->setToolTip(QStringLiteral("Load settings"));
    BtnSaveSettings = Named<QToolButton>("BtnSaveSettings", this);
    BtnSaveSettings->setText(QStringLiteral("Save"));
    BtnSaveSettings->setToolTip(QStringLiteral("Save settings"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnLoadSettings);
    buttons->addWidget(BtnSaveSettings);
    buttons->addStretch();
    buttons->addWidget(BtnExplore);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);
    resize(520, 320);

    connect(BtnExplore, &QPushButton::clicked, this, &TFormPeriodicalExplore::BtnExploreClick);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnLoadSettings, &QToolButton::clicked, this, &TFormPeriodicalExplore::BtnLoadSettingsClick);
    connect(BtnSaveSettings, &QToolButton::clicked, this, &TFormPeriodicalExplore::BtnSaveSettingsClick);

    // Runs while PartOrder is still empty, disabling every row. ReadSettings then applies the
    // stored pattern; it reads the separator edits, so it needs the rows built above.
    RefreshDisplays();
    ReadSettings();
}

TFormPeriodicalExplore::~TFormPeriodicalExplore() { WriteSettings(); }

// A missing count leaves -1, so no codes are read and no part is ticked. Codes that name no part
// or repeat are dropped: stored ti, xx, ti gives [ti]. A separator is taken only when stored and
// not empty; otherwise the edit keeps its text.
void TFormPeriodicalExplore::ReadSettings() {
    if (!FormInfo) return;
    int count = -1;
    if (!FormInfo->RegReadInt(QStringLiteral("FPerExpCount"), count)) count = -1;
    PerExp::TPattern p = Pattern();
    p.order.clear();
    for (int i = 0; i < count; ++i) {
        QString code;
        FormInfo->RegReadStr(QStringLiteral("FPerExp") + QString::number(i), code);
        if (PerExp::IndexOf(code) != 0 && !p.order.contains(code)) p.order << code;
    }
    for (int k = 1; k <= PerExp::PartCount; ++k) {
        QString sep;
        if (FormInfo->RegReadStr(QStringLiteral("FPerExpS") + QString::number(k), sep) && !sep.isEmpty()) p.seps[k] = sep;
    }
    ApplyPattern(p);
}

void TFormPeriodicalExplore::WriteSettings() {
    if (!FormInfo) return;
    // The count bounds what ReadSettings reads, so entries left from a longer earlier order are
    // ignored. Index 0 names no part, and its separator entry is written empty.
    FormInfo->RegWriteInt(QStringLiteral("FPerExpCount"), static_cast<int>(PartOrder.size()));
    for (int i = 0; i < PartOrder.size(); ++i)
        FormInfo->RegWriteStr(QStringLiteral("FPerExp") + QString::number(i), PartOrder[i]);
    FormInfo->RegWriteStr(QStringLiteral("FPerExpS0"), QString());
    for (int k = 1; k <= PerExp::PartCount; ++k)
        FormInfo->RegWriteStr(QStringLiteral("FPerExpS") + QString::number(k), Rows[k].Separator->text());
}

void TFormPeriodicalExplore::done(int result) {
    // Written on every close too, so that a pattern outlives a program that
    // does not end normally.
    WriteSettings();
    QDialog::done(result);
}

void TFormPeriodicalExplore::SetText(const QString& text) {
    text_ = text;
    StatusPanel->setText(text);
}

// A code that names no part, or a part not ticked, gives an empty value even when its row's edit
// holds text.
void TFormPeriodicalExplore::GetPart(const QString& code, QString& value) const {
    const int index = PerExp::IndexOf(code);
    value = index != 0 && PartOrder.contains(code) ? Rows[index].Value->text().trimmed() : QString();
}

QString TFormPeriodicalExplore::GetPart(const QString& code) const {
    QString v;
    GetPart(code, v);
    return v;
}

PerExp::TPattern TFormPeriodicalExplore::Pattern() const {
    PerExp::TPattern p;
    p.order = PartOrder;
    for (int k = 1; k <= PerExp::PartCount; ++k) p.seps[k] = Rows[k].Separator->text();
    return p;
}

// The ticks set here emit no clicked, so PartOrder is built directly in the pattern's order,
// skipping unknown and repeated codes. Separators that change emit textChanged, and
// RefreshDisplays at the end clears the values in any case.
void TFormPeriodicalExplore::ApplyPattern(const PerExp::TPattern& pattern) {
    PartOrder.clear();
    for (int k = 1; k <= PerExp::PartCount; ++k) Rows[k].Check->setChecked(false);
    for (const QString& code : pattern.order) {
        const int index = PerExp::IndexOf(code);
        if (index == 0 || PartOrder.contains(code)) continue;
        Rows[index].Check->setChecked(true);
        PartOrder << code;
    }
    for (int k = 1; k <= PerExp::PartCount; ++k)
        if (!pattern.seps[k].isEmpty()) Rows[k].Separator->setText(pattern.seps[k]);
    RefreshDisplays();
}

void TFormPeriodicalExplore::ClearValues() {
    for (int k = 1; k <= PerExp::PartCount; ++k) Rows[k].Value->clear();
}

// Order numbers are zero-based places in PartOrder: with [vl, ti], Volume shows 0 and Title 1,
// both arrows ranging 0..1. Unticked rows are cleared and disabled. Every change of order
// therefore also empties the explored values.
void TFormPeriodicalExplore::RefreshDisplays() {
    const int count = static_cast<int>(PartOrder.size());
    for (int k = 1; k <= PerExp::PartCount; ++k) {
        Row& r = Rows[k];
        const int pos = static_cast<int>(PartOrder.indexOf(PerExp::CodeOf(k)));
        const bool on = pos >= 0;
        if (on) {
            r.Order->setText(QString::number(pos));
            r.UpDown->SetRange(0, count - 1);
            r.UpDown->SetPosition(pos);
        } else {
            r.Order->clear();
        }
        for (QWidget* w : {static_cast<QWidget*>(r.Order), static_cast<QWidget*>(r.UpDown),
                           static_cast<QWidget*>(r.Separator), static_cast<QWidget*>(r.Value)})
            w->setEnabled(on);
    }
    ClearValues();
}

// A newly ticked part goes last: [ti, vl] plus a tick on Year gives [ti, vl, ye], with Year
// showing 2. Unticking removes the part and closes the gap.
void TFormPeriodicalExplore::CheckClick(int index) {
    const QString code = PerExp::CodeOf(index);
    if (Rows[index].Check->isChecked()) {
        if (!PartOrder.contains(code)) PartOrder << code;
    } else {
        PartOrder.removeAll(code);
    }
    RefreshDisplays();
}

// A move past either end is ignored, so down at place 0 or up at the last place does nothing.
void TFormPeriodicalExplore::UpDownClick(int index, bool up) {
    const int pos = static_cast<int>(PartOrder.indexOf(PerExp::CodeOf(index)));
    if (pos < 0) return;
    const int to = up ? pos + 1 : pos - 1;
    if (to < 0 || to >= PartOrder.size()) return;
    PartOrder.move(pos, to);
    RefreshDisplays();
}

// An unchanged number returns before RefreshDisplays, so merely leaving the edit keeps the
// explored values. Text that is not an integer brings an error message and restores the old place.
// Any integer is clamped: 9 with three parts ticked moves the part to 2, and -4 moves it to 0.
void TFormPeriodicalExplore::OrderExit(int index) {
    const QString code = PerExp::CodeOf(index);
    const int pos = static_cast<int>(PartOrder.indexOf(code));
    if (pos < 0) return;
    const QString typed = Rows[index].Order->text();
    if (typed == QString::number(pos)) return;
    bool ok = false;
    int to = typed.trimmed().toInt(&ok);
    if (!ok) {
        Prompt::MessageBox(u'\'' + typed + QStringLiteral("' is not a valid integer value"), Prompt::DlgType::Error);
        Rows[index].Order->setText(QString::number(pos));
        return;
    }
    to = qBound(0, to, static_cast<int>(PartOrder.size()) - 1);
    PartOrder.move(pos, to);
    RefreshDisplays();
}

void TFormPeriodicalExplore::SeparatorChange(int) { ClearValues(); }

// The values come back indexed by part number. Only ticked rows are filled; the others stay as
// ClearValues left them.
void TFormPeriodicalExplore::BtnExploreClick() {
    ClearValues();
    if (PartOrder.isEmpty()) return;
    const PerExp::Values values = PerExp::Explore(text_, PartOrder, Pattern().seps);
    for (int k = 1; k <= PerExp::PartCount; ++k)
        if (PartOrder.contains(PerExp::CodeOf(k))) Rows[k].Value->setText(values[k]);
}

// The parts are unticked before the file is read, but the separators are kept, so p goes in
// holding those separators and no order. If the load fails, the dialog stays with nothing ticked.
void TFormPeriodicalExplore::BtnLoadSettingsClick() {
    Prompt::FileRequest request;
    request.caption = QStringLiteral("Open");
    request.filter = kExploreFilter;
    request.defaultExt = QStringLiteral("fps");
    QString file;
    if (!Prompt::OpenFile(request, file)) return;
    PerExp::TPattern p = Pattern();
    p.order.clear();
    ApplyPattern(p);
    QString error;
    if (!PerExp::LoadPatternFile(file, p, &error)) {
        Prompt::MessageBox(error, Prompt::DlgType::Error);
        return;
    }
    ApplyPattern(p);
}

void TFormPeriodicalExplore::BtnSaveSettingsClick() {
    Prompt::FileRequest request;
    request.caption = QStringLiteral("Save setting as");
    request.filter = kExploreFilter;
    request.defaultExt = QStringLiteral("fps");
    // One entry for each of the three filters of kExploreFilter, in its order; the last, for all
    // files, has none.
    request.filterExts = {QStringLiteral("fps"), QStringLiteral("txt"), QString()};
    QString file;
    if (!Prompt::SaveFile(request, file)) return;
    QString error;
    if (!PerExp::SavePatternFile(file, Pattern(), &error))
        Prompt::MessageBox(QStringLiteral("The setting was not saved to ") + file + QStringLiteral(":\n") + error,
                           Prompt::DlgType::Error);
}

// Each order edit is watched. When one loses focus, only its own row's OrderExit runs, and the
// event is always passed on.
bool TFormPeriodicalExplore::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (int k = 1; k <= PerExp::PartCount; ++k)
            if (watched == Rows[k].Order) OrderExit(k);
    return QDialog::eventFilter(watched, event);
}

// The text is set before exploring, since BtnExploreClick reads text_.
bool ExplorePeriodical(const QString& text) {
    MadeOnFirstUse(FormPeriodicalExplore, FormMain);
    FormPeriodicalExplore->SetText(text);
    // Showing the dialog explores at once.
    FormPeriodicalExplore->BtnExploreClick();
    return Prompt::RunModal(FormPeriodicalExplore) == QDialog::Accepted;
}
