/*
 * Reads a table script into lines and indexes its bracketed headers into two parallel lists:
 * header names and the line where each header starts. Tables are then made by running each
 * section's statement through the one query this object owns. CreateSection is the step shared by
 * CreateMissing, CreateAll and CreateTable: it offers to drop an existing table file, then runs
 * the section's statement. CreateMissing and CreateAll open their own transaction only when none
 * is open, so a caller's outer transaction keeps control of the commit.
 */
#include "CreateTab.h"

#include <optional>

#include <QFileInfo>

#include "CatalogueDB.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "Transaction.h"
#include "TextFile.h"
#include "UCommon.h"

TCreateTables::TCreateTables(TDatabase* database, const QString& scriptFileName, QObject* owner)
    : owner_(owner), query_(std::make_unique<TSqlQuery>()), database_(database) {
    query_->setObjectName(QStringLiteral("CreateTablesQuery"));
    const TextFile::ReadResult r = TextFile::read(scriptFileName);
    if (r.ok) {
        Script = r.lines;
        loaded_ = true;
    } else {
        loadError_ = QStringLiteral("Cannot open file \"%1\". %2").arg(scriptFileName, r.error);
    }
    // Indexing runs even after a failed read; Script is then empty, so no sections are found.
    IndexSections();
    // A null database is skipped here, and a connected one is not reopened.
    if (database_ && !database_->Connected()) database_->Open();
    query_->SetDatabase(database_);
}

TCreateTables::~TCreateTables() = default;

std::unique_ptr<TCreateTables> TCreateTables::Create(TDatabase* database, const QString& scriptFileName, QObject* owner) {
    auto t = std::make_unique<TCreateTables>(database, scriptFileName, owner);
    if (!t->IsLoaded()) {
        Prompt::MessageBox(t->LoadError(), Prompt::DlgType::Error, Prompt::Buttons::OK);
        // Returning null destroys the object made above, so a failed load leaves nothing behind.
        return nullptr;
    }
    return t;
}

void TCreateTables::IndexSections() {
    SectionNames.clear();
    SectionStarts.clear();
    for (int i = 0; i < Script.size(); ++i) {
        const QString& line = Script[i];
        // A header opens with "[" and closes with a "]" somewhere after it;
        // a "[" line without one only ends the statement above.
        if (!line.startsWith(u'[')) continue;
        // The search starts after the "[", so a result below 1 can only be -1, meaning no "]". For
        // "[files.db]" close is 9 and the name is "files.db".
        const int close = static_cast<int>(line.indexOf(u']', 1));
        if (close < 1) continue;
        SectionNames << line.mid(1, close - 1);
        SectionStarts << i;
    }
}

int TCreateTables::SectionIndex(const QString& name) const {
    for (int i = 0; i < SectionNames.size(); ++i)
        if (SectionNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList TCreateTables::SectionStatement(int index) const {
    QStringList lines;
    // An index out of range gives no lines, which CreateSection treats as nothing to run.
    if (index < 0 || index >= SectionStarts.size()) return lines;
    for (int i = SectionStarts[index] + 1; i < Script.size(); ++i) {
        const QString& line = Script[i];
        // The statement ends at the first blank line or the next line starting with "[", so each
        // section yields one statement.
        if (line.trimmed().isEmpty() || line.startsWith(u'[')) break;
        lines << line;
    }
    return lines;
}

QStringList TCreateTables::UniqueSections() const {
    QStringList seen;
    for (const QString& n : SectionNames)
        if (!seen.contains(n, Qt::CaseInsensitive)) seen << n;
    return seen;
}

bool TCreateTables::CreateSection(int index, const QString& dir) {
    // The index is used unchecked and must be valid; callers pass a found SectionIndex result.
    const QString name = SectionNames[index];
    QString path = name;
    // A name with a backslash is used as given; otherwise it is joined to dir.
    if (!dir.isEmpty() && !name.contains(u'\\')) path = AddBackslash(dir) + name;
    if (CatalogueDB::TableFileExists(database_, path)) {
        const int answer = Prompt::MessageBox(QStringLiteral("Delete old table ") + path + u'?',
                                              Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo);
        // A No answer skips the drop and still goes on to run the create statement. The drop uses
        // the bare name, not the joined path.
        if (answer == Prompt::IdYes && !DropTable(name)) return false;
    }
    query_->SQL().clear();
    query_->SQL() = SectionStatement(index);
    if (query_->SQL().join(QString()).trimmed().isEmpty()) return true;
    const bool ok = query_->ExecSQL();  // shows the engine's message itself
    query_->SQL().clear();
    return ok;
}

bool TCreateTables::CreateMissing(const QString& dir) {
    if (!database_ || !database_->Connected()) return false;
    // All the tables or none: a creation that stops part-way leaves the
    // catalogue as it was.
    std::optional<TTransaction> tr;
    if (!database_->InTransaction()) {
        tr.emplace(database_);
        if (!tr->Begun()) return false;
    }
    // The table names are read once, before any section is created in this loop.
    const QStringList existing = database_->TableNames();
    for (const QString& name : UniqueSections()) {
        const int dot = static_cast<int>(name.lastIndexOf(u'.'));
        // The last extension is cut for the comparison: "files.db" becomes "files", and a name
        // without a dot is used whole.
        const QString shortName = dot >= 0 ? name.left(dot) : name;
        if (existing.contains(shortName, Qt::CaseInsensitive)) continue;
        // Returning here skips the Commit and leaves the open transaction to tr's destructor.
        if (!CreateSection(SectionIndex(name), dir)) return false;
    }
    // With no transaction of its own this returns true; otherwise the result is that of the
    // commit.
    return !tr || tr->Commit();
}

int TCreateTables::CreateAll(const QString& dir) {
    // A refused or failed section takes back the tables dropped and made
    // before it: the old tables stay whole.
    std::optional<TTransaction> tr;
    if (database_ && (database_->Connected() || database_->Open()) && !database_->InTransaction()) {
        tr.emplace(database_);
        if (!tr->Begun()) return -1;
    }
    const QStringList names = UniqueSections();
    for (const QString& name : names)
        if (!CreateSection(SectionIndex(name), dir)) return -1;
    if (tr && !tr->Commit()) return -1;
    // The count is of distinct section names, not of headers.
    return static_cast<int>(names.size());
}

bool TCreateTables::CreateTable(const QString& dir, const QString& name) {
    // With no separator both searches give -1, so mid(0) takes the whole name. For
    // "C:\cat\files.db" the section looked up is "files.db".
    const int slash = static_cast<int>(qMax(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/')));
    const int index = SectionIndex(name.mid(slash + 1));
    if (index < 0) {
        Prompt::MessageBox(QStringLiteral("Table definition for ") + name + QStringLiteral(" does not exist!"),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return false;
    }
    return CreateSection(index, dir);
}

bool TCreateTables::DropTable(const QString& name) {
    // The file name is turned into its SQL table name and quoted before being dropped.
    query_->SQL() = QStringList{QStringLiteral("drop table ") + TDatabase::QuoteName(TDatabase::SqlTableName(name))};
    const bool ok = query_->ExecSQL();
    query_->SQL().clear();
    return ok;
}
