/*
 * Main catalogue window: creates the catalogue, points its own table and data-source members at
 * the catalogue's, installs the hooks that other units call, and builds the menus and controls.
 * IniList holds name=value settings lines that IniValue and SetIniValue read and change.
 * NewDatabaseIn creates the catalogue tables from the shipped script in a chosen folder, and
 * either switches to that folder on confirmation or reopens the previous database.
 */
#include "CatalogueFields.h"
#include "FMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

#include "Catalogue.h"
#include "CatalogueDB.h"
#include "CreateTab.h"
#include "DBControls.h"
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

QPointer<TFormMain> FormMain;

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent), Catalogue(new TCatalogue(this)), PeriodicalsTable(Catalogue->PeriodicalsTable) {
    setObjectName(QStringLiteral("FormMain"));
    // The first main window becomes the global FormMain; later windows leave it alone.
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
    // A field of the window that an older catalogue lacks is offered for
    // creation when the user types into it.
    TFieldDataLink::OfferMissingField = [](TDataSet* table, const QString& field) {
        return FindFieldOrCreate(table, field);
    };
    DatabaseWords = Catalogue->Database;
    CatalogueDB::ServeDriveMap();

    // These members are copies of the catalogue's pointers, so the window's controls and the
    // catalogue use the same table objects.
    TableSet = Catalogue->TableSet;
    DS_Set = Catalogue->DS_Set;
    TableFile = Catalogue->TableFile;
    DS_File = Catalogue->DS_File;
    TableDisk = Catalogue->TableDisk;
    DS_Disk = Catalogue->DS_Disk;
    TableKeywords = Catalogue->TableKeywords;
    DSkw = Catalogue->DSkw;
    TablePhrases = Catalogue->TablePhrases;
    DSph = Catalogue->DSph;
    TableAuthors = Catalogue->TableAuthors;
    DSauthors = Catalogue->DSauthors;
    TableWords = Catalogue->TableWords;
    TableSel = Catalogue->TableSel;
    TableWrdList = Catalogue->TableWrdList;
    Query1 = Catalogue->Query1;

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
    // The hook holds a guarded pointer: a call after the window is gone does nothing.
    MainHooks::ShowRISTags = [owner = QPointer<TFormMain>(this)] {
        if (owner) ShowRISTagWindow(owner);
    };
}

TFormMain::~TFormMain() {
    // Before any of the window's controls goes.
    Catalogue->Close();
    // Clears the global only if it names this window.
    if (FormMain == this) FormMain = nullptr;
}

// Takes the first line whose text before its first '=' matches the name case-insensitively and
// returns everything after that '=', so "Tables=x=y" yields "x=y". Returns empty when no line
// matches, which looks the same as an empty value.
QString TFormMain::IniValue(const QString& name) const {
    for (const QString& line : IniList) {
        const int eq = static_cast<int>(line.indexOf(u'='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return QString();
}

// Changes only the first matching line and keeps its original name spelling. An empty value
// deletes that line, and an unknown name is appended unless the value is empty.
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

bool TFormMain::OpenCatalogueTables() { return Catalogue->OpenTables(); }

// A failed post on the File, Set or Disk table returns false before any table is closed, so the
// tables stay as they were.
bool TFormMain::PostAndCloseTables() {
    for (TSqlTable* t : {TableFile, TableSet, TableDisk})
        if (t->IsEditing() && !t->Post()) return false;
    for (TSqlTable* t : {TableFile, TableSet, TableDisk, TableKeywords, TablePhrases, TableAuthors, TableWords,
                         TableSel, TableWrdList})
        t->Close();
    Query1->Close();
    return true;
}

// With an empty old path the database stays closed.
void TFormMain::RestoreDatabase(const QString& oldPath) {
    DatabaseWords->Close();
    DatabaseWords->SetPath(oldPath);
    if (!oldPath.isEmpty()) DatabaseWords->Open();
}

void TFormMain::I_NewDBClick() { NewDatabaseIn(BaseDir); }

void TFormMain::NewDatabaseIn(const QString& startDir) {
    const QString script = ProgramFolder + CatalogueDB::ScriptFileName;
    // Without the creation script nothing is closed or changed.
    if (!PathUnit::fileExists(script)) {
        Prompt::MessageBox(QStringLiteral("Cannot create new database.\n\rFile tables.sql is missing."),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    QString dir = startDir;
    // Cancelling the folder chooser ends everything. A folder with no file table is taken at once;
    // if it has one, Yes takes it anyway, No asks for another folder and Cancel ends.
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

    // The open tables are posted and closed before the path changes; a failed post returns with
    // the old database still set.
    if (!PostAndCloseTables()) return;
    const QString oldPath = DatabaseWords->Path();
    DatabaseWords->Close();
    DatabaseWords->SetPath(dir);
    // Stays -1 when the new folder cannot be opened or no creator is made, so the check below
    // falls through to the restore.
    int sections = -1;
    if (DatabaseWords->Open()) {
        std::unique_ptr<TCreateTables> creator = TCreateTables::Create(DatabaseWords, script, this);
        if (creator) sections = creator->CreateAll(dir);
    }

    // A creation that stopped (a refused "Delete old table", an engine
    // error) counts as too few sections: the old directory stays in use.
    bool taken = false;
    // The folder is offered only when CreateAll reports at least 12 sections, and it is taken only
    // on Yes.
    if (sections >= 12)
        taken = Prompt::MessageBox((oldPath.isEmpty() ? QStringLiteral("Change table directory to ")
                                                      : QStringLiteral("Change table directory from ") + oldPath +
                                                            QStringLiteral(" to ")) +
                                       dir + u'?',
                                   Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) == Prompt::IdYes;
    if (taken) {
        // The settings line, TablesDir and the title all change together.
        SetIniValue(QStringLiteral("Tables"), dir);
        TablesDir = dir;
        setWindowTitle(QStringLiteral("Lumivardex ") + EncloseStr(3, dir));
    } else {
        Prompt::MessageBox(QStringLiteral("Database was not set or created completly"), Prompt::DlgType::Warning,
                           Prompt::Buttons::OK);
        RestoreDatabase(oldPath);
    }
    // The tables reopen on whichever database is now connected; after a restore to an empty path
    // nothing is connected and they stay closed.
    if (DatabaseWords->Connected()) OpenCatalogueTables();
}
