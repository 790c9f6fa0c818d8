// The periodicals table of the catalogue: every periodical name the
// documents use, with an abbreviation and a file-name stem the user enters;
// filled from the documents and looked up by name and by abbreviation.
#include <QSqlQuery>

#include "Catalogue.h"
#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "Transaction.h"

bool TCatalogue::CreatePeriodicalsTable() {
    const QString sql = QStringLiteral("CREATE TABLE ") + TDatabase::QuoteName(TDatabase::SqlTableName(CatalogueDB::PeriodicalTable)) +
                        QStringLiteral("\n(") + Fld::Periodical_03 + QStringLiteral(" CHAR(128),\n") + Fld::Abbrev +
                        QStringLiteral(" CHAR(64),\n") + Fld::FileName + QStringLiteral(" CHAR(64),\nPRIMARY KEY (") +
                        Fld::Periodical_03 + QStringLiteral("))");
    return Database->ExecSQL(sql);
}

bool TCatalogue::OpenPeriodicals() {
    if (!Database->Connected()) return false;
    if (!Database->TableNames().contains(TDatabase::SqlTableName(CatalogueDB::PeriodicalTable), Qt::CaseInsensitive) &&
        !CreatePeriodicalsTable())
        return false;
    if (!PeriodicalsTable) {
        PeriodicalsTable = new TSqlTable(this);
        PeriodicalsTable->setObjectName(QStringLiteral("PeriodicalsTable"));
        PeriodicalsTable->SetDatabase(Database);
        PeriodicalsTable->SetTableName(CatalogueDB::PeriodicalTable);
        PeriodicalsTable->SetIndexFieldNames(Fld::Periodical_03);
    }
    return PeriodicalsTable->Active() || PeriodicalsTable->Open();
}

void TCatalogue::ClosePeriodicals() {
    if (PeriodicalsTable) PeriodicalsTable->Close();
}

void TCatalogue::FreePeriodicalsTable() {
    if (!PeriodicalsTable) return;
    PeriodicalsTable->Close();
    delete PeriodicalsTable;
    PeriodicalsTable = nullptr;
}

int TCatalogue::ActualizePeriodicals() {
    if (!Database->Connected()) return -1;
    const bool exists =
        Database->TableNames().contains(TDatabase::SqlTableName(CatalogueDB::PeriodicalTable), Qt::CaseInsensitive);
    const QString files = TDatabase::QuoteName(TDatabase::SqlTableName(CatalogueDB::FileTable));
    const QString periodicals = TDatabase::QuoteName(TDatabase::SqlTableName(CatalogueDB::PeriodicalTable));
    const QString& p = Fld::Periodical_03;
    QString select = QStringLiteral("SELECT DISTINCT a.%1 FROM %2 a").arg(p, files);
    if (exists) select += QStringLiteral(" WHERE NOT EXISTS (SELECT b.%1 FROM %2 b WHERE a.%1=b.%1)").arg(p, periodicals);
    QSqlQuery q(Database->Connection());
    q.setForwardOnly(true);
    if (!q.exec(select)) {
        Prompt::MessageBox(TDatabase::ErrorText(q), Prompt::DlgType::Error);
        return -1;
    }
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    q.finish();
    // Told before anything is written: no write waits for the user.
    Prompt::MessageBox(QString::number(names.size()) + QStringLiteral(" new records:") + names.value(0),
                       Prompt::DlgType::Information);

    // A new table is made and filled in the one transaction: a failure
    // leaves no table, or the rows it had.
    int added = 0;
    {
        TTransaction tr(Database);
        if (!tr.Begun()) {
            Prompt::MessageBox(Database->LastError(), Prompt::DlgType::Error);
            return -1;
        }
        if (!exists && !CreatePeriodicalsTable()) return -1;
        QSqlQuery insert(Database->Connection());
        if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, '', '')")
                                .arg(periodicals, p, Fld::Abbrev, Fld::FileName))) {
            Prompt::MessageBox(TDatabase::ErrorText(insert), Prompt::DlgType::Error);
            return -1;
        }
        for (const QString& name : names) {
            if (name.isEmpty()) continue;
            insert.addBindValue(name);
            if (!insert.exec()) {
                Prompt::MessageBox(TDatabase::ErrorText(insert), Prompt::DlgType::Error);
                return -1;
            }
            ++added;
        }
        insert.finish();
        if (!tr.Commit()) {
            Prompt::MessageBox(Database->LastError(), Prompt::DlgType::Error);
            return -1;
        }
    }
    const bool wasOpen = PeriodicalsTable && PeriodicalsTable->Active();
    if (!OpenPeriodicals()) return -1;
    if (wasOpen) PeriodicalsTable->Refresh();
    return added;
}

QString TCatalogue::PeriodicalFullName(const QString& abbrev) {
    if (!PeriodicalsTable) {
        Prompt::MessageBox(QStringLiteral("Table of periodicals is not available/accessed!"), Prompt::DlgType::Warning);
        return QString();
    }
    // Rows whose abbreviation was never entered must not answer for an
    // empty field.
    if (abbrev.isEmpty()) return QString();
    // The look-up reads the table itself: a deactivated table answers too,
    // and stays deactivated, as its menu item says.
    QSqlQuery q(Database->Connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1")
                  .arg(Fld::Periodical_03, TDatabase::QuoteName(PeriodicalsTable->SqlName()), Fld::Abbrev));
    q.addBindValue(abbrev);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QString TCatalogue::PeriodicalFileName(const QString& periodical) {
    if (!PeriodicalsTable) return periodical;
    // SQLite folds the case of ASCII letters only; "ČS. ČAS. FYZ." must find
    // "Čs. čas. fyz.". Only rows with a stem can answer, and there are few.
    QSqlQuery q(Database->Connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 <> ''")
                    .arg(Fld::Periodical_03, Fld::FileName, TDatabase::QuoteName(PeriodicalsTable->SqlName()))))
        return periodical;
    // An exact match wins over one that differs in case only.
    QString found;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (name == periodical) return q.value(1).toString();
        if (found.isEmpty() && name.compare(periodical, Qt::CaseInsensitive) == 0) found = q.value(1).toString();
    }
    return found.isEmpty() ? periodical : found;
}
