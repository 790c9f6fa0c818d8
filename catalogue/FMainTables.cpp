// The main window's way into the table browser: a catalogue table shown by
// its file name, and the Edit database tables commands of the System menu.
#include "CatalogueDB.h"
#include "FMain.h"
#include "FSQLcommand.h"
#include "FTable.h"
#include "LangVer.h"
#include "SqlDataSet.h"
#include "UCommon.h"

QString TFormMain::DatabasePath() const {
    const QString path = DatabaseWords ? DatabaseWords->Path() : QString();
    return path.isEmpty() ? path : AddBackslash(path);
}

void TFormMain::ShowTableFile(const QString& tableName) {
    auto* form = new TFormTable;
    form->SetLanguage(LanguageCode);
    form->DatabaseName = CatalogueDB::DatabaseName;
    form->ShowTable(tableName);
}

void TFormMain::I_TBSetClick() { ShowTableFile(DatabasePath() + TableSet->TableName()); }
void TFormMain::I_TBDiskClick() { ShowTableFile(DatabasePath() + TableDisk->TableName()); }
void TFormMain::I_TBFilesystemClick() { ShowTableFile(DatabasePath() + TableFile->TableName()); }
void TFormMain::I_TBKeywordsClick() { ShowTableFile(DatabasePath() + TableKeywords->TableName()); }
void TFormMain::I_TBPhrasesClick() { ShowTableFile(DatabasePath() + TablePhrases->TableName()); }
void TFormMain::I_SQLcommandClick() { ShowSQLCommand(DatabaseWords); }
