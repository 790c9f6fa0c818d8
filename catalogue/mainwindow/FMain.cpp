#include "CatalogueFields.h"
#include "FMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

#include "CatalogueDB.h"
#include "CreateTab.h"
#include "FRISMain.h"
#include "FReplaceField.h"
#include "UDBCopy.h"
#include "FTextInput.h"
#include "FileNameViews.h"
#include "FReference.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "PathUnit.h"
#include "Named.h"
#include "Prompt.h"
#include "Similarity.h"
#include "SqlDataSet.h"
#include "UCommon.h"

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormMain"));
    if (!FormMain) FormMain = this;
    ProgramFolder = AddBackslash(PathUnit::fromNative(QCoreApplication::applicationDirPath()));

    // The shipped statements read the similarity functions on the catalogue's connection.
    Similarity::InstallOnConnections();
    // Saved statements name the tables by their files ("'t03_files.db'").
    FileNameViews::Install();
    // The table browser's Fill, import and copy commands.
    InstallValueWriter();
    InstallTextImport();
    InstallDBCopy();
    DatabaseWords = Named<TDatabase>("DatabaseWords", this);
    DatabaseWords->SetDatabaseName(CatalogueDB::DatabaseName);
    CatalogueDB::ServeDriveMap();

    auto table = [this](const char* name, const QString& file, const QString& index) {
        auto* t = Named<TSqlTable>(name, this);
        t->SetDatabase(DatabaseWords);
        t->SetTableName(file);
        t->SetIndexFieldNames(index);
        return t;
    };
    auto source = [this](const char* name, TSqlTable* t) {
        auto* s = Named<TDataSource>(name, this);
        s->SetDataSet(t);
        return s;
    };
    TableSet = table("TableSet", CatalogueDB::SetTable, Fld::Id_01);
    DS_Set = source("DS_Set", TableSet);
    TableFile = table("TableFile", CatalogueDB::FileTable, Fld::Keys({Fld::Id_01, Fld::Id_02, Fld::Id_03}));
    TableFile->SetMasterSource(DS_Set, Fld::Id_01);
    DS_File = source("DS_File", TableFile);
    TableDisk = table("TableDisk", CatalogueDB::DiskTable, Fld::Id_02);
    DS_Disk = source("DS_Disk", TableDisk);
    // Documents and disks come from the commands that give them their set,
    // date, directory and drive; typing into an empty page makes none.
    DS_File->SetAutoAppend(false);
    DS_Disk->SetAutoAppend(false);
    TableKeywords = table("TableKeywords", CatalogueDB::KeywordTable, Fld::Keys({Fld::Id_03, Fld::Keyword_04}));
    TableKeywords->SetMasterSource(DS_File, Fld::Id_03);
    DSkw = source("DSkw", TableKeywords);
    TablePhrases = table("TablePhrases", CatalogueDB::PhraseTable, Fld::Keys({Fld::Id_03, Fld::Phrase_05}));
    TablePhrases->SetMasterSource(DS_File, Fld::Id_03);
    DSph = source("DSph", TablePhrases);
    TableAuthors = table("TableAuthors", CatalogueDB::AuthorTable, Fld::Keys({Fld::Id_03, Fld::Id_06}));
    TableAuthors->SetMasterSource(DS_File, Fld::Id_03);
    DSauthors = source("DSauthors", TableAuthors);
    TableWords = table("TableWords", CatalogueDB::WordTable, Fld::Keys({Fld::Id_03, Fld::Wrd_07}));
    TableWords->SetMasterSource(DS_File, Fld::Id_03);
    TableSel = table("TableSel", CatalogueDB::SelectionTable, QString());
    TableWrdList = table("TableWrdList", CatalogueDB::WordListTable, Fld::wrd);
    Query1 = Named<TSqlQuery>("Query1", this);
    Query1->SetDatabase(DatabaseWords);

    CreateComponents();
    CreateMenus();
    InstallKeywordHooks();
    InstallOutsideStores();
    ConnectHandlers();
    InstallTextFieldCommands();
    InstallTableDoors();
    FitMinimumSize();
    resize(660, 640);


    InstallReferenceHooks(this);
    InstallBrowseDoors();
    MainHooks::ShowRISTags = [owner = QPointer<TFormMain>(this)] {
        if (owner) ShowRISTagWindow(owner);
    };
}

TFormMain::~TFormMain() {
    FreePeriodicalsTable();
    // Tables go before the database they read.
    for (TSqlTable* t : {TableKeywords, TablePhrases, TableAuthors, TableWords, TableFile, TableSet, TableDisk,
                         TableSel, TableWrdList})
        t->Close();
    Query1->Close();
    DatabaseWords->Close();
    if (FormMain == this) FormMain = nullptr;
}

QString TFormMain::IniValue(const QString& name) const {
    for (const QString& line : IniList) {
        const int eq = static_cast<int>(line.indexOf(u'='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return QString();
}

void TFormMain::SetIniValue(const QString& name, const QString& value) {
    for (int i = 0; i < IniList.size(); ++i) {
        const int eq = static_cast<int>(IniList[i].indexOf(u'='));
        if (eq >= 0 && IniList[i].left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (value.isEmpty())
                IniList.removeAt(i);
            else
                IniList[i] = IniList[i].left(eq + 1) + value;
            return;
        }
    }
    if (!value.isEmpty()) IniList << name + u'=' + value;
}

bool TFormMain::OpenCatalogueTables() {
    // Details, disks and documents before the sets: the first document is
    // shown once, when the set table opens, and finds them all open.
    for (TSqlTable* t : {TableKeywords, TablePhrases, TableAuthors, TableWords, TableDisk, TableFile, TableSet})
        if (!t->Open()) return false;
    return true;
}

bool TFormMain::PostAndCloseTables() {
    for (TSqlTable* t : {TableFile, TableSet, TableDisk})
        if (t->IsEditing() && !t->Post()) return false;
    for (TSqlTable* t : {TableFile, TableSet, TableDisk, TableKeywords, TablePhrases, TableAuthors, TableWords,
                         TableSel, TableWrdList})
        t->Close();
    Query1->Close();
    return true;
}

void TFormMain::RestoreDatabase(const QString& oldPath) {
    DatabaseWords->Close();
    DatabaseWords->SetPath(oldPath);
    if (!oldPath.isEmpty()) DatabaseWords->Open();
}

void TFormMain::I_NewDBClick() { NewDatabaseIn(BaseDir); }

void TFormMain::NewDatabaseIn(const QString& startDir) {
    const QString script = ProgramFolder + CatalogueDB::ScriptFileName;
    if (!PathUnit::fileExists(script)) {
        Prompt::MessageBox(QStringLiteral("Cannot create new database.\n\rFile tables.sql is missing."),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    QString dir = startDir;
    for (;;) {
        const QString chosen = Prompt::SelectFolder(LangMessage(1472, lfUpperFirst), dir);
        if (chosen.isEmpty()) return;
        dir = AddBackslash(chosen);
        if (!CatalogueDB::TableFileExists(DatabaseWords, dir + CatalogueDB::FileTable)) break;
        const int answer = Prompt::MessageBox(LangMessage(480, lfUpperFirst | lfBlankAfter) + dir +
                                                  LangMessage(250, lfQuestion | lfBlankBefore),
                                              Prompt::DlgType::Warning, Prompt::Buttons::YesNoCancel);
        if (answer == Prompt::IdCancel) return;
        if (answer == Prompt::IdYes) break;
    }

    if (!PostAndCloseTables()) return;
    const QString oldPath = DatabaseWords->Path();
    DatabaseWords->Close();
    DatabaseWords->SetPath(dir);
    int sections = -1;
    if (DatabaseWords->Open()) {
        std::unique_ptr<TCreateTables> creator = TCreateTables::Create(DatabaseWords, script, this);
        if (creator) sections = creator->CreateAll(dir);
    }

    // A creation that stopped (a refused "Delete old table", an engine
    // error) counts as too few sections: the old directory stays in use.
    bool taken = false;
    if (sections >= 12)
        taken = Prompt::MessageBox((oldPath.isEmpty() ? QStringLiteral("Change table directory to ")
                                                      : QStringLiteral("Change table directory from ") + oldPath +
                                                            QStringLiteral(" to ")) +
                                       dir + u'?',
                                   Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) == Prompt::IdYes;
    if (taken) {
        SetIniValue(QStringLiteral("Tables"), dir);
        TablesDir = dir;
        setWindowTitle(QStringLiteral("Lumivardex ") + EncloseStr(3, dir));
    } else {
        Prompt::MessageBox(QStringLiteral("Database was not set or created completly"), Prompt::DlgType::Warning,
                           Prompt::Buttons::OK);
        RestoreDatabase(oldPath);
    }
    if (DatabaseWords->Connected()) OpenCatalogueTables();
}
