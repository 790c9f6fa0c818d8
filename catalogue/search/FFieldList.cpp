/*
 * Builds the value picker: a read-only list view over a string model, with OK and Cancel buttons.
 * SetValues passes every list through SortedForList before it reaches the model. Each time the
 * picker is shown, showEvent clears Value. OK or a double-click copies the chosen item into Value,
 * then accepts. Recaption retitles the window through the language messages.
 */
#include "FFieldList.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

#include "LangVer.h"
#include "Named.h"

// Each text gets one collation key, and the sort compares keys instead of strings. The pairs keep
// each text's index, so the output holds the original texts with their case intact. stable_sort
// keeps texts with equal keys, such as "Smith" and "smith", in their input order.
QStringList SortedForList(QStringList values) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Case is folded first: not every locale's collator can ignore it.
    // Sort keys once per text: comparing them is cheap, so tens of
    // thousands of authors sort at once.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) keys.emplace_back(collator.sortKey(values[i].toCaseFolded()), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList out;
    out.reserve(values.size());
    for (const auto& k : keys) out << values[k.second];
    return out;
}

TFormFieldList::TFormFieldList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormFieldList"));
    setWindowTitle(QStringLiteral("Select from list"));
    ListFieldVals = Named<QListView>("ListFieldVals", this);
    ListFieldVals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListFieldVals->setUniformItemSizes(true);
    model_ = new QStringListModel(this);
    ListFieldVals->setModel(model_);
    BitBtn1 = Named<QPushButton>("BitBtn1", this);
    BitBtn1->setText(QStringLiteral("OK"));
    BitBtn1->setDefault(true);
    BitBtn2 = Named<QPushButton>("BitBtn2", this);
    BitBtn2->setText(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListFieldVals);
    layout->addLayout(buttons);
    resize(260, 320);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormFieldList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListFieldVals, &QListView::doubleClicked, this, &TFormFieldList::BitBtn1Click);
}

void TFormFieldList::SetValues(const QStringList& values) { model_->setStringList(SortedForList(values)); }

QStringList TFormFieldList::Values() const { return model_->stringList(); }

void TFormFieldList::showEvent(QShowEvent* event) {
    Value.clear();
    QDialog::showEvent(event);
}

void TFormFieldList::BitBtn1Click() {
    const QModelIndex current = ListFieldVals->currentIndex();
    // The item must be both current and selected: a current row with no selection leaves Value
    // empty, so the caller reads nothing even after OK.
    if (current.isValid() && ListFieldVals->selectionModel()->isSelected(current))
        Value = current.data().toString();
    accept();
}

void TFormFieldList::Recaption() { setWindowTitle(LangMessage(1490, lfUpperFirst)); }
