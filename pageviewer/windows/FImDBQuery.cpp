/*
 * The dialog edits the statement of a page-table query. EditQuery loads the query's field names
 * and current statement and runs the dialog modally. Fields moved to the right-hand list become
 * the order by clause when BtnSQL writes a select over the quoted table file with the typed
 * condition. On OK, the memo's text, whether built or typed by hand, is applied. The query is
 * closed, the statement's record order is optionally numbered into ORDERID, and the query is
 * reopened with the memo's statement.
 */
#include "FImDBQuery.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "DbfQuery.h"
#include "DbfRebuild.h"
#include "PathUnit.h"
#include "Prompt.h"

QPointer<TFormImDBQuery> FormImDBQuery;

// For example, O'Brien.dbf becomes 'O''Brien.dbf'.
QString QuotedTableName(const QString& TableFile) {
    return u'\'' + QString(TableFile).replace(u'\'', QStringLiteral("''")) + u'\'';
}

TFormImDBQuery::TFormImDBQuery(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormImDBQuery"));
    setWindowTitle(QStringLiteral("Query setting"));
    ListBoxAll = new QListWidget(this);
    ListBoxAll->setObjectName(QStringLiteral("ListBoxAll"));
    ListBoxSelected = new QListWidget(this);
    ListBoxSelected->setObjectName(QStringLiteral("ListBoxSelected"));
    BtnAdd = new QToolButton(this);
    BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
    BtnAdd->setArrowType(Qt::RightArrow);
    BtnDel = new QToolButton(this);
    BtnDel->setObjectName(QStringLiteral("BtnDel"));
    BtnDel->setArrowType(Qt::LeftArrow);
    BtnSQL = new QPushButton(QStringLiteral("SQL"), this);
    BtnSQL->setObjectName(QStringLiteral("BtnSQL"));
    BtnSQL->setAutoDefault(false);
    Label1 = new QLabel(QStringLiteral("Conditions"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditCond = new QLineEdit(this);
    EditCond->setObjectName(QStringLiteral("EditCond"));
    // The memo's initial text is replaced by EditQuery before the dialog is shown.
    SQLmemo = new QPlainTextEdit(QStringLiteral("SQLmemo"), this);
    SQLmemo->setObjectName(QStringLiteral("SQLmemo"));
    CB_SaveOrder = new QCheckBox(QStringLiteral(" Save item order"), this);
    CB_SaveOrder->setObjectName(QStringLiteral("CB_SaveOrder"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));

    auto* mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(BtnAdd);
    mid->addWidget(BtnDel);
    mid->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(ListBoxAll);
    lists->addLayout(mid);
    lists->addWidget(ListBoxSelected);
    lists->addWidget(BtnSQL, 0, Qt::AlignTop);
    auto* cond = new QHBoxLayout;
    cond->addWidget(Label1);
    cond->addWidget(EditCond);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CB_SaveOrder);
    bottom->addStretch();
    bottom->addWidget(BtnOK);
    auto* top = new QVBoxLayout(this);
    top->addLayout(lists, 2);
    top->addLayout(cond);
    top->addWidget(SQLmemo, 1);
    top->addLayout(bottom);
    resize(480, 380);

    connect(BtnAdd, &QToolButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnDel, &QToolButton::clicked, this, [this] { BtnDelClick(); });
    connect(ListBoxAll, &QListWidget::itemDoubleClicked, this, [this] { BtnAddClick(); });
    connect(ListBoxSelected, &QListWidget::itemDoubleClicked, this, [this] { BtnDelClick(); });
    connect(BtnSQL, &QPushButton::clicked, this, [this] { BtnSQLClick(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
}

TFormImDBQuery::~TFormImDBQuery() {
    if (FormImDBQuery == this) FormImDBQuery = nullptr;
}

// The selected list starts empty on each call, so the order fields chosen last time are not kept.
// The return value is RunModal's result.
int TFormImDBQuery::EditQuery(TDbfQuery* AQuery, const QString& ATableFile, const QString& Condition) {
    Query = AQuery;
    ListBoxAll->clear();
    ListBoxAll->addItems(AQuery->FieldNames());
    ListBoxSelected->clear();
    SQLmemo->clear();
    SQLmemo->setPlainText(AQuery->SQL().join(u'\n'));
    TableFile = ATableFile;
    EditCond->setText(Condition);
    return Prompt::RunModal(this);
}

void TFormImDBQuery::BtnAddClick() {
    QListWidgetItem* item = ListBoxAll->currentItem();
    if (!item) return;
    // A field already in the selected list is not added a second time.
    if (ListBoxSelected->findItems(item->text(), Qt::MatchExactly).isEmpty()) ListBoxSelected->addItem(item->text());
}

// takeItem returns null when no row is current, and deleting null does nothing.
void TFormImDBQuery::BtnDelClick() { delete ListBoxSelected->takeItem(ListBoxSelected->currentRow()); }

void TFormImDBQuery::BtnSQLClick() {
    // The statement is rebuilt from the dialog's fields, replacing any hand edits in the memo.
    QStringList lines{QStringLiteral("select * from ") + QuotedTableName(TableFile)};
    if (!EditCond->text().isEmpty()) lines << QStringLiteral("where ") + EditCond->text();
    QStringList order;
    for (int i = 0; i < ListBoxSelected->count(); ++i) order << ListBoxSelected->item(i)->text();
    if (!order.isEmpty()) lines << QStringLiteral("order by ") + order.join(u',');
    SQLmemo->setPlainText(lines.join(u'\n'));
    // Whenever ORDERID is among the sort fields, the save-order box is unchecked. The user can
    // check it again.
    for (const QString& f : order)
        if (f.compare(QLatin1String("orderid"), Qt::CaseInsensitive) == 0) CB_SaveOrder->setChecked(false);
}

bool TFormImDBQuery::SaveItemOrder() {
    const QString native = Query->TableFile();
    // The field and its place in the table come first.
    if (!Query->TableFieldNames().contains(QStringLiteral("ORDERID"))) {
        Dbf::Table t;
        if (!t.Open(native, false)) {
            Prompt::MessageBox(t.Error(), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return false;
        }
        QList<Dbf::Column> columns = Dbf::SameColumns(t.Fields());
        t.Close();
        // The table is closed before the rebuild. The new ORDERID column is numeric, 6 wide, with
        // 0 decimals, and goes after the kept columns.
        columns << Dbf::Column{{QStringLiteral("ORDERID"), 'N', 6, 0}, -1};
        QString error;
        if (!Dbf::RebuildTable(native, columns, {}, nullptr, &error)) {
            Prompt::MessageBox(error, Prompt::DlgType::Error, Prompt::Buttons::OK);
            return false;
        }
    }
    // A separate query runs the memo's statement, so the numbering follows that statement's order,
    // not the dialog's query.
    TDbfQuery order;
    order.SetTable(Query->TableName(), native);
    order.SetSQL(SQLmemo->toPlainText());
    if (!order.Open()) return false;
    if (!order.CanModify()) {
        Prompt::MessageBox(QStringLiteral("The item order needs a result whose rows are those of the table"),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return false;
    }
    TField* id = order.FieldByName(QStringLiteral("ORDERID"));
    if (!id) return false;
    int n = 0;
    for (order.First(); !order.Eof(); order.Next()) {
        ++n;
        // Only rows whose ORDERID differs from their place are edited. A table already numbered 1,
        // 2, 3 gets no writes.
        if (id->AsInteger() == n) continue;
        // A failed edit or post stops the numbering, and the rows before it keep their new
        // numbers.
        if (!order.Edit() || !id->SetAsInteger(n) || !order.Post()) return false;
    }
    return true;
}

void TFormImDBQuery::BtnOKClick() {
    if (!Query) return reject();
    // The dialog's query is closed before SaveItemOrder and reopened after it. The memo's
    // statement is applied even when SaveItemOrder fails.
    Query->CheckBrowseMode();
    Query->Close();
    if (CB_SaveOrder->isChecked()) SaveItemOrder();
    Query->SetSQL(SQLmemo->toPlainText());
    Query->Open();
    accept();
}
