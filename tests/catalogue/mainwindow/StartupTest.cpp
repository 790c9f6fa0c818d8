// The main program's start-up on its first activation, run against this
// test process's application data directory and settings store and a
// temporary data directory, with scripted answers; and what the end of a
// run writes.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>

#include "../foundation/DialogAnswers.h"
#include "CatalogueDB.h"
#include "FImages.h"
#include "PageWidgets.h"
#include "SqlDataSet.h"
#include "SelectionFile.h"
#include "StartupFixture.h"
#include "PathUnit.h"
#include "TextFile.h"
#include "UAddress.h"

using answers::chooseCase;

namespace {

// The tables folder the program named itself is shown as Linux names it.
QString TablesQuestion(const QString& dir) {
    // Callers pass the folder with its trailing backslash, as appData + "Tables\\", and the result
    // is compared whole with a recorded prompt's text.
    return QStringLiteral("Directory ") + PathUnit::toNative(dir) + QStringLiteral(" does not exist. Create new table system?");
}

// Both tables must be present: a directory holding only one of them counts as having no catalogue.
bool HasCatalogue(const QString& dir) {
    return TDatabase::DirectoryHasTable(dir, CatalogueDB::SetTable) &&
           TDatabase::DirectoryHasTable(dir, CatalogueDB::FileTable);
}

// The answers of a first start on an empty machine after the maker's
// directory: the data directories as offered and a new table system in the
// folder picked (its address without the trailing "\").
void AnswerFirstStart(ScriptedPrompts& sp, const QString& tablesFolder) {
    // Each call queues one answer, used in the order the prompts come. A caller that first queues
    // the work-directory click gets seven prompts in all: click (0), OK (1), case chooser (2),
    // data directory (3), the create question (4), the folder (5) and the last Yes (6).
    sp.Message(Prompt::IdOK)                  // the application data directory does not exist
        .Modal(chooseCase(0))                 // Create
        .ModalClick(QStringLiteral("BtnOK"))  // the data directory: the one offered
        .Message(Prompt::IdYes)               // create a new table system
        .Folder(tablesFolder)
        .Message(Prompt::IdYes);              // take the new directory
}

}  // namespace

// Two runs share one StartupMachine. The first builds the application data, work, new-edition and
// table directories and writes the settings at exit. The second must then ask only for the work
// directory.
TEST(Startup, FirstStartOnAnEmptyMachineThenASecondStartThatAsksNothingNew) {
    StartupMachine m;
    // Created outside both runs so that the second run finds the tables the first made here.
    TestDir chosen;  // the folder the user picks for the new table system
    const QString appData = AppDataDir();
    // The scripted answers fit only a machine whose application data directory is missing.
    ASSERT_FALSE(PathUnit::directoryExists(appData));
    {
        ScriptedPrompts sp;
        sp.ModalClick(QStringLiteral("BtnOK"));  // the maker's common-files directory
        auto form = m.NewWindow();
        // winPath ends in a backslash and chopped(1) drops it; TablesDir is later expected to
        // equal winPath with the backslash back.
        AnswerFirstStart(sp, chosen.winPath().chopped(1));
        ASSERT_TRUE(form->StartUp());
        EXPECT_EQ(sp.Pending(), 0);
        // Index 4 is the fifth prompt, the create question: the click queued above comes first and
        // is followed by the first four answers of AnswerFirstStart.
        EXPECT_EQ(sp.Records()[4].text, TablesQuestion(appData + QStringLiteral("Tables\\")));

        EXPECT_TRUE(ProgramInitialized);
        EXPECT_EQ(BaseDir, appData);
        EXPECT_TRUE(PathUnit::directoryExists(appData + QStringLiteral("WorkDir\\")));
        EXPECT_TRUE(PathUnit::directoryExists(appData + QStringLiteral("NewCD\\")));
        EXPECT_EQ(TablesDir, chosen.winPath());
        EXPECT_TRUE(HasCatalogue(chosen.winPath()));
        // The folder offered but not taken is not left behind.
        EXPECT_FALSE(PathUnit::directoryExists(appData + QStringLiteral("Tables\\")));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Lumivardex [") + appData + u']');
        EXPECT_TRUE(form->TableSet->Active() && form->TableAuthors->Active() && form->TableWords->Active());
        ASSERT_TRUE(FormImages);
        EXPECT_EQ(FormImages->MainForm, form.get());
        // The only named section read at start-up here is selFileSystems.
        EXPECT_EQ(form->NamedSelects.Sections, QStringList{QStringLiteral("selFileSystems")});

        // Exit comes before destruction; the settings file read after this block is what these two
        // calls leave behind.
        form->I_exitClick();
        form->FormDestroy();
    }
    // LanguageID=409 is the value written when the first start had no language setting, and
    // TempDir falls back to the work directory.
    const QStringList written = TextFile::readLines(appData + QStringLiteral("Lumivardex.ini"));
    EXPECT_TRUE(written.contains(QStringLiteral("Tables=") + chosen.winPath()));
    EXPECT_TRUE(written.contains(QStringLiteral("LanguageID=409")));
    EXPECT_TRUE(written.contains(QStringLiteral("TempDir=") + appData + QStringLiteral("WorkDir\\")));

    // Same machine, so this run reads the settings file written above.
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    // Texts lists every prompt of this run: none about application data or tables comes back.
    EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("FormWorkDir")});
    EXPECT_EQ(TablesDir, chosen.winPath());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lumivardex [") + appData + u']');
}

// The folder picked for the tables at the first start has a Slovak name
// whose bytes in code page 1250 are valid UTF-8 too ("PÄŤ" reads as "Pč"):
// the settings file written at the end of the run names it so that the
// next start works in that very folder.
TEST(Startup, TheTablesFolderPickedIsTheFolderOfTheNextStart) {
    StartupMachine m;
    TestDir picked;
    // The name is made on disk before start-up, so the folder dialog's answer names an existing
    // folder.
    picked.mkdir(QStringLiteral("Kniha PÄŤ"));
    // Ends in a backslash, as TablesDir is expected to.
    const QString chosen = picked.winPath() + QStringLiteral("Kniha PÄŤ\\");
    {
        ScriptedPrompts sp;
        sp.ModalClick(QStringLiteral("BtnOK"));
        auto form = m.NewWindow();
        AnswerFirstStart(sp, chosen.chopped(1));
        ASSERT_TRUE(form->StartUp());
        // The folder answer without its backslash comes back as TablesDir with it.
        EXPECT_EQ(TablesDir, chosen);
        form->I_exitClick();
        form->FormDestroy();
    }
    // If the written name did not match the folder on disk, this start would ask about the tables
    // again and Texts would hold more than the chooser.
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("FormWorkDir")});
    EXPECT_EQ(TablesDir, chosen);
    EXPECT_TRUE(HasCatalogue(chosen));
    form->I_exitClick();
    form->FormDestroy();
}

// The folder that "Create new table system?" names is the one the folder
// dialog offers, made for it; the first table directory has no "from".
TEST(Startup, FirstStartOffersTheTablesFolderItNamed) {
    StartupMachine m;
    const QString tables = AppDataDir() + QStringLiteral("Tables\\");
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    auto form = m.NewWindow();
    // The answer is the very folder the question offered, less its trailing backslash.
    AnswerFirstStart(sp, tables.chopped(1));
    ASSERT_TRUE(form->StartUp());
    // Seven prompts: the chooser, the missing application data message, the case chooser, the data
    // directory, the create question, the folder dialog and the confirmation.
    ASSERT_EQ(sp.Records().size(), 7);
    EXPECT_EQ(sp.Records()[4].text, TablesQuestion(tables));
    // The folder dialog's record carries the folder it started in, with its trailing backslash.
    EXPECT_EQ(sp.Records()[5].text, tables);
    EXPECT_EQ(sp.Records()[6].text, QStringLiteral("Change table directory to ") + tables + u'?');
    EXPECT_EQ(TablesDir, tables);
    EXPECT_TRUE(HasCatalogue(tables));
    form->I_exitClick();
    form->FormDestroy();
}

// Each case stops start-up at a different prompt. The test then checks that the end of the run
// leaves the settings file, the settings store and the selection file untouched.
TEST(Startup, EveryTerminatingChoiceEndsTheProgramWithoutWritingAnything) {
    struct Case {
        const char* name;
        std::function<void(StartupMachine&)> prepare;
        std::function<void(ScriptedPrompts&, StartupMachine&)> answer;
        // An empty value skips the check on the last prompt.
        QString lastText;  // what the last prompt said
    };
    // Static, so the capture-less lambdas below can name it.
    static TestDir picked;
    const QList<Case> cases = {
        {"application data directory", [](StartupMachine&) { QDir(PathUnit::toNative(AppDataDir())).removeRecursively(); },
         [](ScriptedPrompts& sp, StartupMachine&) { sp.Message(Prompt::IdOK).Modal(chooseCase(2)); },
         "FormSelectCase"},
        {"data directory", nullptr,
         [](ScriptedPrompts& sp, StartupMachine&) { sp.ModalClick(QStringLiteral("BtnTerminate")); }, "FormWorkDir"},
        {"tables directory chooser", [](StartupMachine& m) { QDir(m.data.file("Tables")).removeRecursively(); },
         [](ScriptedPrompts& sp, StartupMachine&) {
             // No to a new table system, then the folder dialog is cancelled with an empty answer.
             sp.ModalClick(QStringLiteral("BtnOK")).Message(Prompt::IdNo).Folder(QString());
         },
         "Select directory of tables"},
        {"new database cancelled", [](StartupMachine& m) { QDir(m.data.file("Tables")).removeRecursively(); },
         [](ScriptedPrompts& sp, StartupMachine&) {
             // Yes to a new table system, then the folder dialog is cancelled.
             sp.ModalClick(QStringLiteral("BtnOK")).Message(Prompt::IdYes).Folder(QString());
         },
         "Select directory of tables"},
        {"new database not taken", [](StartupMachine& m) { QDir(m.data.file("Tables")).removeRecursively(); },
         [](ScriptedPrompts& sp, StartupMachine&) {
             // A folder is picked, the offer to take it is refused and the closing message is
             // confirmed.
             sp.ModalClick(QStringLiteral("BtnOK"))
                 .Message(Prompt::IdYes)
                 .Folder(picked.winPath())
                 .Message(Prompt::IdNo)
                 .Message(Prompt::IdOK);
         },
         "Database was not set or created completly"},
        {"no directory for new editions",
         [](StartupMachine& m) {
             // A file where the work directory should be: neither directory
             // can be made.
             QDir(m.data.file("WorkDir")).removeRecursively();
             // A plain file named WorkDir leaves neither WorkDir nor anything under it creatable.
             m.data.write(QStringLiteral("WorkDir"), "not a directory");
             // NewCDPath is pointed under that file, so it cannot be made either.
             m.WriteSettings("NewCDPath=" + m.data.winFile(QStringLiteral("WorkDir\\cd\\")).toUtf8() + "\r\n");
         },
         [](ScriptedPrompts& sp, StartupMachine&) { sp.ModalClick(QStringLiteral("BtnOK")).Message(Prompt::IdOK); },
         "NewCDPath does not exist!"},
        {"no named statements", [](StartupMachine& m) { QFile::remove(m.program.file("selects.sql")); },
         [](ScriptedPrompts& sp, StartupMachine&) { sp.ModalClick(QStringLiteral("BtnOK")).Message(Prompt::IdOK); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupMachine m;
        // In the other tests a Prepared machine starts after the work-directory click alone, so
        // only each case's prepare step makes start-up stop.
        m.Prepared();
        // A settings file with an XML section, so any rewrite at the end would change the bytes
        // taken below.
        m.WriteSettings("[Lumivardex]\r\nOCR=ocr\r\n[XML]\r\ncss=a.css\r\n");
        if (c.prepare) c.prepare(m);
        // Taken after prepare, since some cases write settings of their own.
        const QByteArray settingsBefore = m.Settings();
        auto form = m.NewWindow();
        {
            ScriptedPrompts sp;
            c.answer(sp, m);
            EXPECT_FALSE(form->StartUp());
            EXPECT_EQ(sp.Pending(), 0);
            // Dialogs may be recorded by caption rather than text, so either field may match.
            if (!c.lastText.isEmpty() && !sp.Records().isEmpty()) {
                const auto& last = sp.Records().last();
                EXPECT_TRUE(last.text == c.lastText || last.caption == c.lastText) << last.text.toStdString();
            }
        }
        EXPECT_EQ(form->Startup, TFormMain::StartupState::Ended);
        EXPECT_FALSE(ProgramInitialized);
        // A selection entry that a save at the end would write to WorkDir\sel.dat.
        form->SelectionList << QStringLiteral("000001000001000001 ");
        {
            // An activation before the program has ended does not start
            // again, and the end of the run asks nothing.
            ScriptedPrompts none;
            // No answers are queued, and any start-up the activation queued runs during
            // processEvents.
            form->FormActivate();
            QCoreApplication::processEvents();
            StartupMachine::CloseBox(form);
        }
        // Byte for byte as before the run.
        EXPECT_EQ(m.Settings(), settingsBefore);
        EXPECT_TRUE(ProgramSettings()->Key()->ValueNames().isEmpty())
            << ProgramSettings()->Key()->ValueNames().join(u',').toStdString();
        EXPECT_FALSE(PathUnit::fileExists(m.data.winFile(QStringLiteral("WorkDir\\sel.dat"))));
    }
}

// A settings file edited by hand with Linux paths: each is taken as its
// address, so that names put after it land inside it.
TEST(Startup, LinuxPathsInTheSettingsFileAreAddresses) {
    // Paths given with forward slashes under the data directory.
    StartupMachine m;
    m.Prepared();
    // encodeName yields the path as the local file system's bytes.
    const QByteArray data = QFile::encodeName(m.data.path());
    m.WriteSettings("[Lumivardex]\r\n"
                    "TempDir=" + data + "/tmp\r\n"
                    "NewCDPath=" + data + "/cd/\r\n"
                    "ExportFile=" + data + "/out/export.ris\r\n"
                    "Tables=" + data + "/Tables\r\n");
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    // Given without a trailing slash, TempDir stays without a trailing backslash, yet the folder
    // is created.
    EXPECT_EQ(TempDir, m.data.winPath() + QStringLiteral("tmp"));
    EXPECT_TRUE(QFileInfo(m.data.file(QStringLiteral("tmp"))).isDir());
    // NewCDPath given as ".../cd/" keeps its trailing separator as a backslash.
    EXPECT_EQ(NewCDPath, m.data.winPath() + QStringLiteral("cd\\"));
    EXPECT_EQ(ExportFileName, m.data.winPath() + QStringLiteral("out\\export.ris"));
    // Tables given as ".../Tables" gains a trailing backslash.
    EXPECT_EQ(TablesDir, m.data.winPath() + QStringLiteral("Tables\\"));
    EXPECT_EQ(sp.Pending(), 0);
    form->I_exitClick();
    form->FormDestroy();
}

// The input has a blank line, @WorkDir prefixes, a "#" relative export file, a second [Lumivardex]
// header and a line "[Other] stays".
TEST(Startup, SettingsFileRoundTripsWithItsXmlSection) {
    StartupMachine m;
    m.Prepared();
    m.WriteSettings("[Lumivardex]\r\n"
                    "\r\n"
                    "LanguageID=405\r\n"
                    "TempDir=@WorkDir\\tmp\\\r\n"
                    "NewCDPath=@WorkDir\\cd\r\n"
                    "ExportFile=#\\export.ris\r\n"
                    "OCR=/usr/bin/ocr-tool\r\n"
                    "ImagesTop=40\r\n"
                    "ImagesLeft=50\r\n"
                    "ImagesHeight=300\r\n"
                    "ImagesWidth=400\r\n"
                    "ImagesColor=16711680\r\n"
                    "[XML]\r\n"
                    "css=my.css\r\n"
                    "extra\r\n"
                    "[Lumivardex]\r\n"
                    "KWsearchTop=10\r\n"
                    "[Other] stays\r\n");
    const QString work = m.data.winPath() + QStringLiteral("WorkDir\\");
    const QString tables = m.data.winPath() + QStringLiteral("Tables\\");
    // Expected main section after a run: the blank line and the repeated header are gone,
    // KWsearchTop joins the main lines, "[Other] stays" is kept as a plain line, @WorkDir is
    // expanded, and Tables and ViewReference=-1 are added at the end.
    const QStringList expectedMain = {
        QStringLiteral("LanguageID=405"),         QStringLiteral("TempDir=") + work + QStringLiteral("tmp\\"),
        QStringLiteral("NewCDPath=") + work + QStringLiteral("cd"), QStringLiteral("ExportFile=#\\export.ris"),
        QStringLiteral("OCR=/usr/bin/ocr-tool"),  QStringLiteral("ImagesTop=40"),
        QStringLiteral("ImagesLeft=50"),          QStringLiteral("ImagesHeight=300"),
        QStringLiteral("ImagesWidth=400"),        QStringLiteral("ImagesColor=16711680"),
        QStringLiteral("KWsearchTop=10"),         QStringLiteral("[Other] stays"),
        QStringLiteral("Tables=") + tables,       QStringLiteral("ViewReference=-1"),
    };
    // The second run reads what the first wrote and must write the same lines again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ScriptedPrompts sp;
        sp.ModalClick(QStringLiteral("BtnOK"));
        auto form = m.NewWindow();
        ASSERT_TRUE(form->StartUp());
        EXPECT_EQ(LanguageCode, 405);
        EXPECT_EQ(form->I_exit->text(), LangCaption(280));  // re-captioned
        EXPECT_EQ(TempDir, work + QStringLiteral("tmp\\"));
        EXPECT_TRUE(PathUnit::directoryExists(TempDir));
        EXPECT_TRUE(PathUnit::directoryExists(NewCDPath));
        EXPECT_EQ(ExportFileName, QStringLiteral("#\\export.ris"));
        EXPECT_EQ(OCRProgram, QStringLiteral("/usr/bin/ocr-tool"));
        EXPECT_TRUE(form->I_OCR->isChecked());
        ASSERT_TRUE(XMLParams);
        EXPECT_EQ(XMLParams->GetParam(QStringLiteral("css")), QStringLiteral("my.css"));
        const QRect frame = FormImages->frameGeometry();
        // ImagesLeft 50 and ImagesTop 40 give the corner, and ImagesWidth 400 and ImagesHeight 300
        // the size.
        EXPECT_EQ(frame, QRect(50, 40, 400, 300));
        // 16711680 is 0xFF0000, yet blue 255 is expected: the highest of the three bytes is read
        // as blue.
        EXPECT_EQ(FormImages->ScrollBox1->Color(), QColor(0, 0, 255));
        // The blank settings line leaves no empty entry in IniList.
        EXPECT_FALSE(form->IniList.contains(QString()));
        form->I_exitClick();
        form->FormDestroy();

        QStringList lines = TextFile::readLines(m.data.winFile(QStringLiteral("Lumivardex.ini")));
        const qsizetype xml = lines.indexOf(QStringLiteral("[XML]"));
        ASSERT_GE(xml, 0);
        EXPECT_EQ(lines.mid(0, xml), expectedMain);
        // The defaults of the XML settings come first; a line without "="
        // is kept once.
        const QStringList xmlLines = lines.mid(xml + 1);
        // Three lines: the version default, then css and "extra".
        ASSERT_EQ(xmlLines.size(), 3) << xmlLines.join(u'|').toStdString();
        EXPECT_TRUE(xmlLines[0].startsWith(QStringLiteral("version=<?xml version=\"1.0\"")));
        EXPECT_EQ(xmlLines.mid(1), QStringList({QStringLiteral("css=my.css"), QStringLiteral("extra")}));
        EXPECT_FALSE(lines.contains(QStringLiteral("[Lumivardex]")));
    }
}

// "#" values are kept as written, "@WorkDir\" is replaced by the work directory, and an empty
// value stays empty.
TEST(Startup, ExportFileAndDirectoriesAreExpandedUnlessMarkedRelative) {
    struct Case {
        QByteArray value;
        QString expected;  // relative to the work directory, or as it is
        bool inWork;
    };
    const QList<Case> cases = {
        {"#\\list.txt", QStringLiteral("#\\list.txt"), false},
        {"@WorkDir\\out.ris", QStringLiteral("out.ris"), true},
        {"", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        StartupMachine m;
        m.Prepared();
        m.WriteSettings("ExportFile=" + c.value + "\r\n");
        ScriptedPrompts sp;
        sp.ModalClick(QStringLiteral("BtnOK"));
        auto form = m.NewWindow();
        ASSERT_TRUE(form->StartUp());
        // "@WorkDir\\out.ris" becomes WorkDir + "out.ris".
        EXPECT_EQ(ExportFileName, c.inWork ? WorkDir + c.expected : c.expected);
        // With no TempDir or NewCDPath set, TempDir is the work directory and NewCDPath is BaseDir
        // + "NewCD\\".
        EXPECT_EQ(TempDir, WorkDir);
        EXPECT_EQ(NewCDPath, BaseDir + QStringLiteral("NewCD\\"));
    }
}

// The documents of the stored selections below, as an earlier run left them.
const QStringList kSelectedDocuments = {
    QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (1, 's')"),
    QStringLiteral("INSERT INTO t02_disk (Id_02, Driver_02) VALUES (2, 'E:')"),
    QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03) VALUES (1, 2, 3, 'a'), (1, 2, 4, 'b')"),
};

// Yes loads the file and keeps it. No then No keeps it unloaded. No then Yes deletes it.
TEST(Startup, StoredSelectionIsOfferedAndAnEmptySelectionKeepsTheFile) {
    const QStringList stored = {QStringLiteral("000001000002000003 "), QStringLiteral("000001000002000004 ")};
    struct Case {
        QList<int> answers;
        bool loaded, kept;
    };
    const QList<Case> cases = {
        {{Prompt::IdYes}, true, true},
        {{Prompt::IdNo, Prompt::IdNo}, false, true},
        {{Prompt::IdNo, Prompt::IdYes}, false, false},
    };
    for (const Case& c : cases) {
        StartupMachine m;
        m.Prepared();
        m.OnCatalogue(kSelectedDocuments);
        // Written with a CRLF after each key, each key keeping its trailing blank.
        m.data.write(QStringLiteral("WorkDir/sel.dat"), stored.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        const QString file = m.data.winFile(QStringLiteral("WorkDir\\sel.dat"));
        ScriptedPrompts sp;
        sp.ModalClick(QStringLiteral("BtnOK"));
        for (int a : c.answers) sp.Message(a);
        auto form = m.NewWindow();
        ASSERT_TRUE(form->StartUp());
        // Record 0 is the work-directory chooser, so the selection question is record 1.
        EXPECT_EQ(sp.Records()[1].text, QStringLiteral("Read stored selection data?"));
        if (c.answers.size() > 1) {
            EXPECT_EQ(sp.Records()[2].text, QStringLiteral("Delete old stored selection data?"));
        }
        EXPECT_EQ(form->SelectionList, c.loaded ? stored : QStringList());
        // Loading a selection does not select an entry in it.
        EXPECT_EQ(form->SelectionIndex, -1);
        EXPECT_EQ(PathUnit::fileExists(file), c.kept);
        // The selection of this run is saved at its end; an empty one
        // leaves the file as it was.
        if (c.loaded) form->SelectionList.removeFirst();
        StartupMachine::CloseBox(form);
        QStringList after;
        if (c.kept) SelectionFile::Load(file, after);
        // An empty selection leaves a kept file with the stored keys; a deleted file stays absent.
        EXPECT_EQ(after, c.loaded ? stored.mid(1) : (c.kept ? stored : QStringList()));
    }
}

TEST(Startup, StoredSelectionTakesKeysWithoutTheirBlankAndReportsOtherLines) {
    StartupMachine m;
    m.Prepared();
    m.OnCatalogue(kSelectedDocuments);
    // One key lacks its trailing blank, one line is no key at all, and one key is complete.
    m.data.write(QStringLiteral("WorkDir/sel.dat"), "000001000002000003\r\ngarbage\r\n000001000002000004 \r\n");
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK")).Message(Prompt::IdYes).Message(Prompt::IdOK);
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    // The key without a blank gains one; "garbage" is left out.
    EXPECT_EQ(form->SelectionList,
              (QStringList{QStringLiteral("000001000002000003 "), QStringLiteral("000001000002000004 ")}));
    // Named as this machine names it.
    EXPECT_EQ(sp.Records().last().text, QStringLiteral("1 line(s) of \"") + m.data.file(QStringLiteral("WorkDir/sel.dat")) +
                                            QStringLiteral("\" are not document keys and were left out."));
    StartupMachine::CloseBox(form);
}

// The selection of a run that cannot be kept at its end: the message names
// the file as this machine names it.
TEST(Startup, AStoredSelectionThatCannotBeWrittenIsNamedByItsLinuxPath) {
    StartupMachine m;
    m.Prepared();
    m.OnCatalogue(kSelectedDocuments);
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    form->SelectionList = QStringList{QStringLiteral("000001000002000003 ")};
    // Done after start-up, so only the save at close meets the folder.
    m.data.mkdir(QStringLiteral("WorkDir/sel.dat"));  // a folder in its place takes no file
    // The answer for the message the failed save shows at close.
    sp.Message(Prompt::IdOK);
    StartupMachine::CloseBox(form);
    EXPECT_EQ(sp.Pending(), 0);
    const QString text = sp.Records().last().text;
    // The first line of the message is the file's local path; the lines after it give the reason.
    EXPECT_EQ(text.section(u'\n', 0, 0), m.data.file(QStringLiteral("WorkDir/sel.dat"))) << text.toStdString();
    EXPECT_FALSE(text.section(u'\n', 1).isEmpty());  // and why
}

TEST(Startup, AMissingStatementsFileIsNamedByItsLinuxPath) {
    StartupMachine m;
    m.Prepared();
    // Start-up needs the statements file from the program directory.
    QFile::remove(m.program.file(QStringLiteral("selects.sql")));
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK")).Message(Prompt::IdOK);
    auto form = m.NewWindow();
    EXPECT_FALSE(form->StartUp());
    // The message names the file by program.file, the local path.
    EXPECT_TRUE(sp.Records().last().text.startsWith(QStringLiteral("Cannot open file \"") +
                                                    m.program.file(QStringLiteral("selects.sql")) + u'"'))
        << sp.Records().last().text.toStdString();
    StartupMachine::CloseBox(form);
}

TEST(Startup, DriveMapIsLoadedOnlyWhenSwitchedOnAndPresent) {
    struct Case {
        const char* setting;
        bool mapFile, used;
    };
    // "T" with a map file maps drives; "T" without one, or "F" with one, does not.
    for (const Case& c : {Case{"T", true, true}, Case{"T", false, false}, Case{"F", true, false}}) {
        SCOPED_TRACE(std::string(c.setting) + (c.mapFile ? " with map" : " without map"));
        StartupMachine m;
        m.Prepared();
        m.WriteSettings(QByteArray("DisksMapped=") + c.setting + "\r\n");
        // The map line "E;G" stands for drive E as drive G, as the check below shows.
        if (c.mapFile) m.data.write(QStringLiteral("WorkDir/Lumivardex.map"), "E;G\r\n");
        ScriptedPrompts sp;
        sp.ModalClick(QStringLiteral("BtnOK"));
        auto form = m.NewWindow();
        ASSERT_TRUE(form->StartUp());
        EXPECT_EQ(DiskMappingUsed, c.used);
        // With the map in use, "E:\\scans\\" expands to "G:\\scans\\"; without it, the address is
        // unchanged.
        EXPECT_EQ(ExpandAddress(QStringLiteral("E:\\scans\\")), c.used ? "G:\\scans\\" : "E:\\scans\\");
    }
}

TEST(Startup, RegistryValuesOfTheWindowAndTheCloseBox) {
    StartupMachine m;
    m.Prepared();
    {
        auto store = ProgramSettings();
        // Values stored before the window exists, so start-up reads them.
        store->RegWriteBool(QStringLiteral("AutoSimplify"), true);
        store->RegWriteBool(QStringLiteral("OpenFiles"), true);
        store->RegWriteBool(QStringLiteral("SaveListofWords"), true);
        store->RegWriteInt(QStringLiteral("Split_w_PanelComment"), 210);
        store->RegWriteBool(QStringLiteral("UsePeriodicalTable"), true);
    }
    // ViewReference=1 makes start-up show the reference; after close, 0 is expected in the file.
    m.WriteSettings("ViewReference=1\r\n");
    QStringList calls;
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    auto form = m.NewWindow();
    // The periodicals table is opened where the catalogue is.
    MainHooks::ActivatePeriodicals = [&] {
        calls << QStringLiteral("periodicals ") + (form->DatabaseWords->Connected() ? form->DatabaseWords->Path()
                                                                                      : QStringLiteral("no database"));
    };
    MainHooks::ShowReference = [&] { calls << QStringLiteral("reference"); };
    // The close box calls this; the test only records the call.
    MainHooks::FreeReference = [&] {
        calls << QStringLiteral("reference freed");
        return 0;
    };
    form->show();
    // Page 2 is made current so that the text panels are laid out and PanelComment gets a width of
    // its own.
    form->findChild<QTabWidget*>(QStringLiteral("SystemPageControl"))->setCurrentIndex(2);
    ASSERT_TRUE(form->StartUp());
    EXPECT_TRUE(form->CB_AutoSimplify->isChecked());
    EXPECT_TRUE(form->CB_open->isChecked());
    EXPECT_TRUE(form->I_SaveListofWords->isChecked());
    // The stored 210 becomes the splitter's first size.
    EXPECT_EQ(form->SplitterText->sizes().value(0), 210);
    EXPECT_EQ(calls, QStringList({QStringLiteral("periodicals ") + m.data.winPath() + QStringLiteral("Tables\\"),
                                  QStringLiteral("reference")}));

    form->CB_open->setChecked(false);
    form->SplitterText->setSizes({150, 300});
    // Lets the layout apply the new sizes before PanelComment's width is read.
    QCoreApplication::processEvents();
    const int commentWidth = form->PanelComment->width();
    const QString settingsFile = m.data.winFile(QStringLiteral("Lumivardex.ini"));
    StartupMachine::CloseBox(form);
    EXPECT_EQ(calls.last(), QStringLiteral("reference freed"));

    auto store = ProgramSettings();
    bool on = true;
    int value = 0;
    // RegReadBool returns true when the value exists and puts it in on; OpenFiles now holds the
    // unchecked state.
    EXPECT_TRUE(store->RegReadBool(QStringLiteral("OpenFiles"), on));
    EXPECT_FALSE(on);
    EXPECT_TRUE(store->RegReadInt(QStringLiteral("Split_w_PanelComment"), value));
    EXPECT_EQ(value, commentWidth);
    // The close box also stores the main window's width.
    EXPECT_TRUE(store->RegReadInt(QStringLiteral("MainFormWidth"), value));
    // The close box does not store the image window's place.
    const QStringList lines = TextFile::readLines(settingsFile);
    EXPECT_TRUE(lines.filter(QStringLiteral("Images")).isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("ViewReference=0")));

    // A run that never opens the page of the text panels keeps their
    // stored extents: panels never laid out have no extent of their own.
    ScriptedPrompts sp2;
    sp2.ModalClick(QStringLiteral("BtnOK"));
    form = m.NewWindow();
    form->show();
    // Page 2 is not made current this time.
    ASSERT_TRUE(form->StartUp());
    StartupMachine::CloseBox(form);
    store = ProgramSettings();
    EXPECT_TRUE(store->RegReadInt(QStringLiteral("Split_w_PanelComment"), value));
    // The width stored by the first run is unchanged.
    EXPECT_EQ(value, commentWidth);
}

TEST(Startup, ActivationRunsTheStartUpOnceAndNotAgainWhileItRuns) {
    StartupMachine m;
    m.Prepared();
    ScriptedPrompts sp;
    auto form = m.NewWindow();
    TFormMain* f = form.get();
    bool reentered = true;
    // Called for the chooser. While the chooser is open, it activates the window and calls StartUp
    // again, which must return false; then it clicks OK.
    sp.Modal([f, &reentered](QDialog* d) {
        // The chooser closing activates the main window again.
        f->FormActivate();
        QCoreApplication::processEvents();
        reentered = f->StartUp();
        d->findChild<QAbstractButton*>(QStringLiteral("BtnOK"))->click();
        return d->result();
    });
    // Activation queues the start-up instead of running it at once.
    form->FormActivate();
    QCoreApplication::processEvents();  // the queued start-up runs here
    EXPECT_FALSE(reentered);
    EXPECT_EQ(form->Startup, TFormMain::StartupState::Completed);
    // A second activation after completion asks nothing: the one record stays the chooser's.
    form->FormActivate();
    QCoreApplication::processEvents();
    EXPECT_EQ(sp.Records().size(), 1);
}

TEST(MainSettingsFile, KeepsPathsThatTheCodePageCannotHold) {
    TestDir dir;
    const QString file = dir.winFile(QStringLiteral("Lumivardex.ini"));
    // Paths with Czech and Japanese letters must come back unchanged.
    for (const QString& value : {QStringLiteral("C:\\Dokumenty\\Příliš\\"), QStringLiteral("Z:\\データ\\")}) {
        // Write takes the main lines, then the XML lines with their header.
        ASSERT_TRUE(MainSettings::Write(file, {QStringLiteral("TempDir=") + value}, {QStringLiteral("[XML]"), QStringLiteral("a=b")}));
        QStringList main, xml;
        // Read returns the main lines and passes each XML line, without its header, to the
        // callback.
        ASSERT_TRUE(MainSettings::Read(file, main, [&](const QString& l) { xml << l; }));
        EXPECT_EQ(main, QStringList{QStringLiteral("TempDir=") + value});
        EXPECT_EQ(xml, QStringList{QStringLiteral("a=b")});
    }
    // The help file lies in a help folder beside the bin folder: "C:\\prog\\bin\\" gives
    // "C:\\prog\\help\\".
    EXPECT_EQ(MainSettings::HelpFileOf(QStringLiteral("C:\\prog\\bin\\")), QStringLiteral("C:\\prog\\help\\Lumivardex.chm"));
}

TEST(Startup, ASettingThatIsNoNumberNamesFileAndKeyAndTheDefaultIsUsed) {
    StartupMachine m;
    m.Prepared();
    // 99999999999 is larger than 2147483647, the largest 32-bit int, so it fails as 4o5 and abc
    // do.
    m.WriteSettings("LanguageID=4o5\r\nImagesLeft=99999999999\r\nViewReference=abc\r\n");
    auto form = m.NewWindow();
    ScriptedPrompts sp;
    // One OK for each bad value, after the chooser.
    sp.ModalClick(QStringLiteral("BtnOK")).Message(Prompt::IdOK).Message(Prompt::IdOK).Message(Prompt::IdOK);
    ASSERT_TRUE(form->StartUp());
    ASSERT_EQ(sp.Records().size(), 4);
    const QString file = m.data.winFile(QStringLiteral("Lumivardex.ini"));
    const char* expected[][2] = {{"'4o5'", "LanguageID"}, {"'99999999999'", "ImagesLeft"}, {"'abc'", "ViewReference"}};
    for (int i = 0; i < 3; ++i) {
        // Record 0 is the chooser, so the three messages are records 1 to 3, in the order the keys
        // appear in the file.
        const QString text = sp.Records()[i + 1].text;
        EXPECT_TRUE(text.startsWith(QLatin1String(expected[i][0]) + QStringLiteral(" is not a valid integer value")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(expected[i][1])) && text.contains(file)) << text.toStdString();
    }
    // The unreadable LanguageID falls back to 409.
    EXPECT_EQ(LanguageCode, 409);
}

TEST(Startup, ACatalogueThatCannotBeOpenedNowIsNeverTakenForAMissingOne) {
    // A short busy wait keeps the locked case quick; the default is set again at the end.
    CatalogueDB::ProbeBusyTimeout = 50;
    struct Case {
        const char* name;
        bool lock;              // another program holds the database in a write
        QByteArray replacement;  // else the file's bytes
        const char* reason;
    };
    const Case cases[] = {
        {"locked", true, {}, "locked"},
        {"not a database", false, QByteArray(4096, 'x'), "not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupMachine m;
        // Prepared returns the tables directory, whose database file is then locked or
        // overwritten.
        const QString tables = m.Prepared();
        const QString file = TDatabase::DatabaseFileOf(tables);
        if (!c.lock) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' make a file that SQLite does not accept as a database.
            f.write(c.replacement);
        }
        // Snapshot of the database file, compared after the run to show nothing recreated it.
        const QByteArray before = m.data.read(QStringLiteral("Tables/") + QFileInfo(file).fileName());
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(file);
            if (c.lock) {
                ASSERT_TRUE(other.open());
                QSqlQuery q(other);
                // An exclusive transaction on a second connection holds the lock while start-up
                // runs.
                ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            }
            auto form = m.NewWindow();
            ScriptedPrompts sp;
            // Try again, then give up.
            sp.ModalClick(QStringLiteral("BtnOK")).Message(Prompt::IdYes).Message(Prompt::IdNo);
            EXPECT_FALSE(form->StartUp());
            // The chooser and the two "cannot be opened now" messages.
            ASSERT_EQ(sp.Records().size(), 3);
            for (int i = 1; i < 3; ++i) {
                EXPECT_TRUE(sp.Records()[i].text.contains(QStringLiteral("cannot be opened now")));
                EXPECT_TRUE(sp.Records()[i].text.contains(QLatin1String(c.reason))) << sp.Records()[i].text.toStdString();
            }
            StartupMachine::CloseBox(form);
            // Releases the lock before the connection closes.
            if (c.lock) QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
        }
        // Called once the QSqlDatabase object is out of scope, as Qt needs before a connection is
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        EXPECT_EQ(m.data.read(QStringLiteral("Tables/") + QFileInfo(file).fileName()), before);
        if (c.lock) {
            // Once the other program is done, the catalogue opens as before.
            auto form = m.NewWindow();
            ScriptedPrompts sp;
            sp.ModalClick(QStringLiteral("BtnOK"));
            EXPECT_TRUE(form->StartUp());
            StartupMachine::CloseBox(form);
        }
    }
    CatalogueDB::ProbeBusyTimeout = 5000;
}

TEST(MainSettingsFile, FilesWrittenAtExitKeepWhatAnotherInstanceAdded) {
    TestDir dir;
    const QString ini = dir.winFile(QStringLiteral("Lumivardex.ini"));
    // The settings as this run reads them.
    dir.write(QStringLiteral("Lumivardex.ini"), "Tables=C:\\t\\\r\nOld=1\r\n");
    QStringList mine;
    // A null callback: this file has no XML section.
    ASSERT_TRUE(MainSettings::Read(ini, mine, nullptr));
    // The other instance ends first and adds a setting and changes one.
    dir.write(QStringLiteral("Lumivardex.ini"), "Tables=C:\\other\\\r\nOld=1\r\nOCR=ocr.exe\r\n");
    mine.removeAll(QStringLiteral("Old=1"));
    mine << QStringLiteral("TempDir=C:\\tmp\\");
    ASSERT_TRUE(MainSettings::Write(ini, mine, {}));
    // This run's lines win for the keys it read: Tables stays C:\t\, Old is gone and TempDir is
    // added. OCR, never read here, is kept after them.
    EXPECT_EQ(dir.read(QStringLiteral("Lumivardex.ini")), QByteArray("Tables=C:\\t\\\r\nTempDir=C:\\tmp\\\r\nOCR=ocr.exe\r\n"));

    const QString sel = dir.winFile(QStringLiteral("sel.dat"));
    dir.write(QStringLiteral("sel.dat"), "000001000001000001 \r\n");
    // Remember notes the keys the file held when this run read it.
    SelectionFile::Remember(sel);
    // Another instance then adds the 000002 key.
    dir.write(QStringLiteral("sel.dat"), "000001000001000001 \r\n000002000002000002 \r\n");
    ASSERT_TRUE(SelectionFile::SaveKeepingOthers(sel, {QStringLiteral("000003000003000003 ")}));
    // The remembered 000001 key is replaced by this run's 000003 key, and the other instance's
    // 000002 key follows it.
    EXPECT_EQ(dir.read(QStringLiteral("sel.dat")), QByteArray("000003000003000003 \r\n000002000002000002 \r\n"));
}
