#include "FReplaceField.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "BulkWrite.h"
#include "DataSet.h"
#include "FTable.h"
#include "LngModule.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "TextFile.h"

QPointer<TFormReplaceField> FormReplaceField;

namespace {

template <class W>
W* Named(const char* name, QWidget* parent, const QString& text = QString()) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if constexpr (requires { w->setText(text); })
        if (!text.isEmpty()) w->setText(text);
    return w;
}

// A value that the series or the padding needs as a whole number.
bool WholeNumber(const QString& text, qint64& value) {
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    if (!ok)
        Prompt::MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(text), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
    return ok;
}

// The value of a line of the table browser's text format: the text between
// its first and second tab; a line without a tab is the value.
QString LineValue(const QString& line) {
    const int tab = line.indexOf(u'\t');
    if (tab < 0) return line;
    const int next = line.indexOf(u'\t', tab + 1);
    return next < 0 ? line.mid(tab + 1) : line.mid(tab + 1, next - tab - 1);
}

// Replaces every occurrence; a replacement that holds the searched text
// goes on after what it inserted, so that it comes to an end. False when
// the text keeps growing new occurrences without end.
bool ReplaceAll(QString& value, const QString& find, const QString& by) {
    if (find.isEmpty()) return true;
    const bool holds = by.contains(find);
    qsizetype from = 0;
    qint64 rounds = 0;
    const qint64 limit = 1000000 + static_cast<qint64>(value.size()) * 16;
    for (qsizetype at = value.indexOf(find, from); at >= 0; at = value.indexOf(find, from)) {
        value.replace(at, find.size(), by);
        // Otherwise a new occurrence can only overlap the inserted text.
        from = holds ? at + by.size() : qMax<qsizetype>(0, at - find.size() + 1);
        if (++rounds > limit) return false;
    }
    return true;
}

}  // namespace

TFormReplaceField::TFormReplaceField(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormReplaceField"));
    setWindowTitle(QStringLiteral("Vyplnění atributu"));
    LabelAttrib = Named<QLabel>("LabelAttrib", this, QStringLiteral("Atribut"));
    CBfields = Named<QComboBox>("CBfields", this);
    RadioButton1 = Named<QRadioButton>("RadioButton1", this, QStringLiteral("vymazat"));
    RadioButton2 = Named<QRadioButton>("RadioButton2", this, QStringLiteral("vyplnit konstantu"));
    EditConst = Named<QLineEdit>("EditConst", this);
    RadioButton3 = Named<QRadioButton>("RadioButton3", this, QStringLiteral("řada"));
    LblR3a = Named<QLabel>("LblR3a", this, QStringLiteral("od"));
    EditFrom = Named<QLineEdit>("EditFrom", this, QStringLiteral("1"));
    LblR3b = Named<QLabel>("LblR3b", this, QStringLiteral("přírůstek"));
    EditStep = Named<QLineEdit>("EditStep", this, QStringLiteral("1"));
    RadioButton4 = Named<QRadioButton>("RadioButton4", this, QStringLiteral("ze souboru"));
    EditFile = Named<QLineEdit>("EditFile", this);
    btnOpen = Named<QPushButton>("btnOpen", this, QStringLiteral("..."));
    btnOpen->setToolTip(QStringLiteral("Vybrat soubor"));
    RadioButton5 = Named<QRadioButton>("RadioButton5", this, QStringLiteral("číslo v textovém poli - délka"));
    EditNumLen = Named<QLineEdit>("EditNumLen", this, QStringLiteral("2"));
    LblR5 = Named<QLabel>("LblR5", this, QStringLiteral("znak"));
    EditNumChar = Named<QLineEdit>("EditNumChar", this, QStringLiteral("0"));
    EditNumChar->setMaxLength(1);
    EditNumChar->setToolTip(QStringLiteral("Doporučované znaky 0 # *"));
    RadioButton6 = Named<QRadioButton>("RadioButton6", this, QStringLiteral("nahradit text"));
    EditFind = Named<QLineEdit>("EditFind", this);
    LblR6 = Named<QLabel>("LblR6", this, QStringLiteral("za"));
    EditReplace = Named<QLineEdit>("EditReplace", this);
    CBnull = Named<QCheckBox>("CBnull", this, QStringLiteral("pouze nulové hodnoty"));
    RG_start = Named<QGroupBox>("RG_start", this);
    RG_start->setTitle(QStringLiteral("Provést od"));
    RG_start0 = Named<QRadioButton>("RG_start0", RG_start, QStringLiteral("počátku"));
    RG_start1 = Named<QRadioButton>("RG_start1", RG_start, QStringLiteral("aktivní řádky"));
    RG_start1->setChecked(true);
    auto* rg = new QHBoxLayout(RG_start);
    rg->addWidget(RG_start0);
    rg->addWidget(RG_start1);
    BtnOK = Named<QPushButton>("BtnOK", this, QStringLiteral("OK"));
    BtnOK->setEnabled(false);
    BtnOK->setDefault(true);
    BtnCancel = Named<QPushButton>("BtnCancel", this, QStringLiteral("Zrušit"));

    modes_ = new QButtonGroup(this);
    int id = 1;
    for (QRadioButton* rb : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6})
        modes_->addButton(rb, id++);
    RadioButton1->setChecked(true);

    auto* grid = new QGridLayout;
    grid->addWidget(LabelAttrib, 0, 0);
    grid->addWidget(CBfields, 0, 1, 1, 4);
    grid->addWidget(RadioButton1, 1, 0);
    grid->addWidget(RadioButton2, 2, 0);
    grid->addWidget(EditConst, 2, 1, 1, 4);
    grid->addWidget(RadioButton3, 3, 0);
    grid->addWidget(LblR3a, 3, 1);
    grid->addWidget(EditFrom, 3, 2);
    grid->addWidget(LblR3b, 3, 3);
    grid->addWidget(EditStep, 3, 4);
    grid->addWidget(RadioButton4, 4, 0);
    grid->addWidget(EditFile, 4, 1, 1, 3);
    grid->addWidget(btnOpen, 4, 4);
    grid->addWidget(RadioButton5, 5, 0);
    grid->addWidget(EditNumLen, 5, 2);
    grid->addWidget(LblR5, 5, 3);
    grid->addWidget(EditNumChar, 5, 4);
    grid->addWidget(RadioButton6, 6, 0);
    grid->addWidget(EditFind, 6, 1, 1, 2);
    grid->addWidget(LblR6, 6, 3);
    grid->addWidget(EditReplace, 6, 4);
    grid->addWidget(CBnull, 7, 0, 1, 5);
    grid->addWidget(RG_start, 8, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);

    // Entering an edit selects its mode; choosing a mode goes to its edit.
    for (QLineEdit* e : {EditConst, EditFrom, EditStep, EditFile, EditNumLen, EditNumChar, EditFind}) e->installEventFilter(this);
    const QList<std::pair<QRadioButton*, QLineEdit*>> firstEdits{
        {RadioButton2, EditConst}, {RadioButton3, EditFrom}, {RadioButton4, EditFile},
        {RadioButton5, EditNumLen}, {RadioButton6, EditFind}};
    for (const auto& [rb, edit] : firstEdits)
        connect(rb, &QRadioButton::clicked, edit, [edit = edit] { edit->setFocus(); });

    connect(CBfields, &QComboBox::currentIndexChanged, this, &TFormReplaceField::CBfieldsChange);
    connect(EditNumLen, &QLineEdit::textChanged, this, &TFormReplaceField::EditNumLenChange);
    connect(btnOpen, &QPushButton::clicked, this, &TFormReplaceField::btnOpenClick);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormReplaceField::SetLanguage(TLngModule* m) {
    if (!m) return;
    setWindowTitle(m->GetLngTextCap(2000));
    LabelAttrib->setText(m->GetLngTextCap(511));
    RadioButton1->setText(m->GetLngTextCap(120));
    RadioButton2->setText(m->GetLngTextCap(2010));
    RadioButton3->setText(m->GetLngTextCap(2020));
    LblR3a->setText(m->GetLngText(2021));
    LblR3b->setText(m->GetLngText(2022));
    RadioButton4->setText(m->GetLngTextCap(2030));
    RadioButton5->setText(m->GetLngTextCap(2040));
    LblR5->setText(m->GetLngText(2041));
    RadioButton6->setText(m->GetLngTextCap(2050));
    LblR6->setText(m->GetLngText(2051));
    CBnull->setText(m->GetLngTextCap(2060));
    btnOpen->setToolTip(m->GetLngTextCap(2070));
    RG_start->setTitle(m->GetLngTextCap(2080));
    RG_start0->setText(m->GetLngText(2081));
    RG_start1->setText(m->GetLngText(2082));
    BtnCancel->setText(m->GetLngText(520));
}

QString TFormReplaceField::FileMissing(const QString& file) const {
    return QStringLiteral("Soubor \"") + file + QStringLiteral("\" neexistuje");
}

void TFormReplaceField::CBfieldsChange() {
    TField* f = dataSet_ && CBfields->currentIndex() >= 0 ? dataSet_->FindField(CBfields->currentText()) : nullptr;
    BtnOK->setEnabled(f != nullptr);
    if (!f) return;
    if (f->DataType() != TFieldType::String) {
        if (RadioButton5->isChecked()) {
            modes_->setExclusive(false);
            RadioButton5->setChecked(false);
            modes_->setExclusive(true);
        }
        RadioButton5->setEnabled(false);
        EditNumLen->setToolTip(QString());
        return;
    }
    RadioButton5->setEnabled(true);
    // The declared width is the longest value the field holds.
    largestLength_ = f->Size();
    EditNumLen->setToolTip(largestLength_ > 0 ? QStringLiteral("Maximální velikost ") + QString::number(largestLength_)
                                              : QString());
    EditNumLenChange();
}

void TFormReplaceField::EditNumLenChange() {
    if (largestLength_ <= 0) return;  // a text of no declared width
    const QString text = EditNumLen->text();
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (text.isEmpty() || (ok && n > largestLength_)) {
        const QSignalBlocker block(EditNumLen);
        EditNumLen->setText(QString::number(largestLength_));
    }
}

void TFormReplaceField::btnOpenClick() {
    Prompt::FileRequest req;
    req.caption = QStringLiteral("Open");
    req.filter = QStringLiteral("Textový soubor (*.txt);;Všechny soubory (*)");
    QString file;
    if (!Prompt::OpenFile(req, file)) return;
    EditFile->setText(file);
    RadioButton4->setChecked(true);
}

bool TFormReplaceField::EditFileExit() {
    const QString file = EditFile->text().trimmed();
    if (file.isEmpty() || QFileInfo::exists(PathUnit::toNative(file))) return true;
    if (Prompt::MessageBox(FileMissing(file), Prompt::DlgType::Warning, Prompt::Buttons::OKCancel) == Prompt::IdOK)
        EditFile->setFocus();
    return false;
}

bool TFormReplaceField::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == EditConst) RadioButton2->setChecked(true);
        else if (watched == EditFrom || watched == EditStep) RadioButton3->setChecked(true);
        else if (watched == EditFile) RadioButton4->setChecked(true);
        else if ((watched == EditNumLen || watched == EditNumChar) && RadioButton5->isEnabled()) RadioButton5->setChecked(true);
        else if (watched == EditFind) RadioButton6->setChecked(true);
    } else if (event->type() == QEvent::FocusOut && watched == EditFile) {
        EditFileExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormReplaceField::Execute(TDataSet* dataSet, int left, TDataSource* dataSource, int top) {
    dataSet_ = dataSet;
    {
        const QSignalBlocker block(CBfields);
        CBfields->clear();
        if (dataSet)
            for (int i = 0; i < dataSet->FieldCount(); ++i) {
                TField* f = dataSet->Field(i);
                if (f->IsAutoInc() || f->ReadOnly() || f->DataType() == TFieldType::Blob) continue;
                CBfields->addItem(f->FieldName());
            }
        CBfields->setCurrentIndex(-1);
    }
    CBfieldsChange();
    move(qMax(0, left), qMax(0, top));
    for (;;) {
        repeat_ = false;
        if (Prompt::RunModal(this) != QDialog::Accepted) break;
        // The caller's grid is detached for the write inside it.
        source_ = dataSource;
        WriteChosen();
        source_ = nullptr;
        if (!repeat_) break;
    }
}

bool TFormReplaceField::WriteChosen() {
    TDataSet* ds = dataSet_;
    const int mode = modes_->checkedId();
    TField* f = ds && ds->Active() && CBfields->currentIndex() >= 0 ? ds->FindField(CBfields->currentText()) : nullptr;
    if (!f || mode < 1) return false;
    if (!ds->CheckBrowseMode()) return false;

    // Every value the write needs is checked before the first record changes.
    qint64 first = 0, step = 0, length = 0;
    QStringList lines;
    const QString find = EditFind->text();
    switch (mode) {
        case 1:
            if (Prompt::MessageBox(QStringLiteral("Erase all values in the field ") + f->FieldName() + u'?',
                                   Prompt::DlgType::Confirmation, Prompt::Buttons::OKCancel) != Prompt::IdOK) {
                repeat_ = true;
                return false;
            }
            break;
        case 3:
            if (!WholeNumber(EditFrom->text(), first) || !WholeNumber(EditStep->text(), step)) return false;
            break;
        case 4: {
            const QString file = EditFile->text().trimmed();
            if (file.isEmpty() || !QFileInfo::exists(PathUnit::toNative(file))) {
                Prompt::MessageBox(FileMissing(file), Prompt::DlgType::Error, Prompt::Buttons::OK);
                return false;
            }
            const TextFile::ReadResult r = TextFile::read(file);
            if (!r.ok) {
                Prompt::MessageBox(QStringLiteral("Cannot read %1: %2").arg(file, r.error), Prompt::DlgType::Error,
                                   Prompt::Buttons::OK);
                return false;
            }
            lines = r.lines.mid(1);  // the first line is the header
            break;
        }
        case 5:
            if (!WholeNumber(EditNumLen->text(), length)) return false;
            break;
        case 6:
            if (find.isEmpty()) return false;
            break;
        default:
            break;
    }
    const QChar pad = EditNumChar->text().isEmpty() ? QChar(u'0') : EditNumChar->text().at(0);
    const bool zeroOnly = CBnull->isChecked() && (mode == 1 || mode == 2) &&
                          (f->DataType() == TFieldType::Integer || f->DataType() == TFieldType::Float);
    const QString constant = mode == 2 ? EditConst->text() : QString();
    const int fieldIndex = f->Index();

    // The records of the run, by their marks: a record that a write moves in
    // the data set's order is neither skipped nor written twice.
    TBulkWrite run(ds, source_, this, windowTitle());
    QList<QVariant> marks;
    QList<int> recNos;
    if (RG_start0->isChecked()) ds->First();
    for (; !ds->Eof() && !ds->IsEmpty(); ds->Next()) {
        if (mode == 4 && marks.size() >= lines.size()) break;
        marks << ds->Bookmark();
        recNos << ds->RecNo();
    }
    const int total = static_cast<int>(marks.size());
    run.SetTotal(total);
    TBulkWrite* bulk = &run;
    if (!bulk->Begin()) return false;

    for (int i = 0; i < total; ++i) {
        if (!bulk->Step(i)) {
            bulk->Fail(QString());
            return false;
        }
        if (!ds->GotoBookmark(marks[i])) {
            bulk->Fail(QStringLiteral("Record %1: the record cannot be found").arg(recNos[i]));
            return false;
        }
        TField* field = ds->Field(fieldIndex);
        QVariant value;
        bool write = true;
        switch (mode) {
            case 1:
            case 2:
                if (zeroOnly) write = f->DataType() == TFieldType::Integer ? field->AsInteger() == 0 : field->AsFloat() == 0;
                value = constant;
                break;
            case 3:
                value = first + i * step;
                break;
            case 4:
                value = LineValue(lines[i]);
                break;
            case 5: {
                QString text = field->AsString().trimmed();
                if (text.isEmpty()) text = QStringLiteral("0");
                bool ok = false;
                const qint64 n = text.toLongLong(&ok);
                if (!ok || n == -9999) {
                    write = false;
                    break;
                }
                value = text.rightJustified(static_cast<int>(length), pad);
                write = value.toString() != field->AsString();
                break;
            }
            case 6: {
                QString text = field->AsString();
                if (!ReplaceAll(text, find, EditReplace->text())) {
                    bulk->Fail(QStringLiteral("Record %1: the replacement does not come to an end").arg(recNos[i]));
                    return false;
                }
                write = text != field->AsString();
                value = text;
                break;
            }
            default:
                break;
        }
        if (!write) continue;
        TDataSet::QuietErrors quiet(ds);
        const bool ok = ds->Edit() &&
                        (value.typeId() == QMetaType::QString ? field->SetAsString(value.toString()) : field->SetValue(value)) &&
                        ds->Post();
        if (!ok) {
            bulk->Fail(QStringLiteral("Record %1: %2").arg(recNos[i]).arg(ds->LastError()));
            return false;
        }
    }
    return bulk->Commit();
}

void InstallValueWriter() {
    TableHooks::Fill = [](TFormTable* form) {
        TFormReplaceField dialog(form);
        FormReplaceField = &dialog;
        dialog.SetLanguage(form->Lng());
        dialog.Execute(form->DataSet(), form->x(), form->DataSource(), form->y());
    };
}
