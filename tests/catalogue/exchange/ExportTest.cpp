// The export of documents as RIS records and citations, byte for byte,
// into one file or a file per document directory, and the export-file
// dialog that chooses the target.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringEncoder>

#include "Cp1250.h"
#include "FExportFile.h"
#include "FSKey.h"
#include "MainSettings.h"
#include "MainWindowFixture.h"
#include "TextFile.h"

namespace {

// Documents in the directories "Q:\a\" and "Q:\b\" of a temporary disk.
struct ExportCatalogue : MainCatalogue {
    // Maps drive letter Q to a temporary directory so the documents' directories "Q:\a\" and
    // "Q:\b\" exist on disk and can hold the export files the tests read back.
    ExportCatalogue() {
        PathUnit::setDrive(u'Q', disk.path());
        disk.mkdir(QStringLiteral("a"));
        disk.mkdir(QStringLiteral("b"));
        Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
        // Document 1 fills every field the RIS record and the citation use; its title and comment
        // contain a CRLF, which the expected exports show joined into one line ("Rivers and
        // lakes", "Line one, line two").
        Insert(QStringLiteral(
            "INSERT INTO t03_files (Id_01, Id_02, Name_03, Year_03, Title_03, Periodical_03, Volume_03, Issue_03, "
            "StartPage_03, EndPage_03, Publisher_03, Comment_03, Directory_03, RastrType_03) VALUES (1, 0, 'Rivers1', "
            "'2001', 'Rivers and' || char(13,10) || 'lakes', 'Water', '12', '3', '45', '67', 'Academia', "
            "'Line one' || char(13,10) || ', line two', 'Q:\\a\\', 'JPG')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Title_03, Directory_03) VALUES (1, 0, 'Second', 'Q:\\b\\')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Title_03, Directory_03, IsEditor_03) "
                              "VALUES (1, 0, 'Third', 'Q:\\a\\', 1)"));
        // Authors of document 1 keep Id_06 order (Smith before Doe); keywords and the phrase
        // belong to document 1 only.
        Insert(QStringLiteral("INSERT INTO t06_author VALUES (1, 0, 'Smith,J.'), (1, 1, 'Doe,A.'), (3, 0, 'Ed,E.')"));
        Insert(QStringLiteral("INSERT INTO t04_keywords VALUES (1, 'river'), (1, 'flood')"));
        Insert(QStringLiteral("INSERT INTO t05_phrases VALUES (1, 'water level')"));
        // The rows were written by SQL, so the tables are reopened for the form to show them; the
        // current document is then document 1.
        Reload();
    }
    // ExportFileName is global, so it is cleared to keep a target file from leaking into the next
    // test.
    ~ExportCatalogue() {
        PathUnit::removeDrive(u'Q');
        ExportFileName.clear();
    }
    QByteArray Bytes(const char* relative) { return disk.read(QLatin1String(relative)); }
    TestDir disk;
};

// The RIS record of document 1: the KW lines put flood before river, the reverse of their
// insertion order, and the phrase follows them; AV joins the directory and the raster type.
const QByteArray kRis1 =
    "\r\nTY  - GEN\r\nA1  - Smith,J.\r\nA1  - Doe,A.\r\nY1  - 2001\r\nT1  - Rivers and lakes\r\nJF  - Water\r\n"
    "VL  - 12\r\nIS  - 3\r\nSP  - 45\r\nEP  - 67\r\nPB  - Academia\r\nN1  - Line one, line two\r\nKW  - flood\r\n"
    "KW  - river\r\nKW  - water level\r\nAV  - Q:\\a\\: JPG\r\nER  -\r\n";
// The citation of document 1 when addresses are changed to "#": its directory "Q:\a\" appears as
// "#\a\" inside the open marker.
const QByteArray kCite1Relative =
    "\r\nRivers1 (2001): Rivers and lakes - Water, 12(3): 45-67, Academia\r\nComment: Line one, line two\r\n"
    "[open \xB7 '#\\a\\','JPG']\r\n";

}  // namespace

TEST(Export, TheCurrentDocumentAsRisAndAsCitation) {
    ExportCatalogue m;
    ExportFileName = QStringLiteral("Q:\\out.ris");
    {
        ScriptedPrompts sp;
        // Prompts in order: No to the "#" question, OK to the box showing the target file, OK to
        // the closing count; the ".ris" name gives the RIS form.
        sp.Message(Prompt::IdNo).Message(Prompt::IdOK).Message(Prompt::IdOK);
        m.form.I_Export->trigger();
        EXPECT_EQ(sp.Texts(), (QStringList{QStringLiteral("Modify addresses with # character?"), QStringLiteral("Q:\\out.ris"),
                                           QStringLiteral("1 documents were exported to 1 files.")}));
    }
    EXPECT_EQ(m.Bytes("out.ris"), kRis1);

    ExportFileName = QStringLiteral("Q:\\out.txt");
    {
        ScriptedPrompts sp;
        // Yes to the "#" question with a ".txt" target gives the citation form with the relative
        // address.
        sp.Message(Prompt::IdYes).Message(Prompt::IdOK).Message(Prompt::IdOK);
        m.form.I_Export->trigger();
    }
    EXPECT_EQ(m.Bytes("out.txt"), kCite1Relative);

    // An existing file is appended to or rewritten, as the user says.
    {
        ScriptedPrompts sp;
        // The third prompt asks whether to append to the existing file; Yes adds a second copy
        // after the first.
        sp.Message(Prompt::IdYes).Message(Prompt::IdOK).Message(Prompt::IdYes).Message(Prompt::IdOK);
        m.form.I_Export->trigger();
        EXPECT_EQ(sp.Texts().value(2), QStringLiteral("Append the export to an existing file\r\nfor File system Q:\\a\\?"));
    }
    EXPECT_EQ(m.Bytes("out.txt"), kCite1Relative + kCite1Relative);
    {
        ScriptedPrompts sp;
        // No to the same question rewrites the file, so it holds one citation again.
        sp.Message(Prompt::IdYes).Message(Prompt::IdOK).Message(Prompt::IdNo).Message(Prompt::IdOK);
        m.form.I_Export->trigger();
    }
    EXPECT_EQ(m.Bytes("out.txt"), kCite1Relative);
}

TEST(Export, TheSelectionIntoTheFileOfEachDirectory) {
    ExportCatalogue m;
    // A "#\" target means one EXPORT.TXT in each document's own directory.
    ExportFileName = QStringLiteral("#\\EXPORT.TXT");
    // Key 99 names no document; it is skipped and named in the closing box, while 1, 2 and 3 are
    // written.
    m.form.SelectionList = QStringList{MakeFSKey(1, 0, 1), MakeFSKey(1, 0, 2), MakeFSKey(1, 0, 99), MakeFSKey(1, 0, 3)};
    ScriptedPrompts sp;
    sp.Message(Prompt::IdYes).Message(Prompt::IdNo).Message(Prompt::IdOK).Message(Prompt::IdOK).Message(Prompt::IdOK);
    m.form.I_Export->trigger();
    const QStringList texts = sp.Texts();
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[2], QStringLiteral("Q:\\a\\EXPORT.TXT"));
    EXPECT_EQ(texts[3], QStringLiteral("Q:\\b\\EXPORT.TXT"));
    EXPECT_TRUE(texts[4].startsWith(QStringLiteral("3 documents were exported to 2 files.\r\n1 selected entries were skipped")))
        << texts[4].toStdString();
    EXPECT_TRUE(texts[4].contains(MakeFSKey(1, 0, 99).trimmed()));
    // The directory met again later is continued without asking again.
    EXPECT_EQ(m.Bytes("a/EXPORT.TXT"),
              "\r\nRivers1 (2001): Rivers and lakes - Water, 12(3): 45-67, Academia\r\nComment: Line one, line two\r\n"
              "[open \xB7 'Q:\\a\\','JPG']\r\n"
              ": Third -\r\n[open \xB7 'Q:\\a\\']\r\n");
    EXPECT_EQ(m.Bytes("b/EXPORT.TXT"), ": Second -\r\n[open \xB7 'Q:\\b\\']\r\n");
}

TEST(Export, CharactersTheCodePageLacksAreNotLostSilently) {
    ExportCatalogue m;
    // The Greek alpha is outside code page 1250; clearing the raster type leaves "AV  - Q:\a\: "
    // with nothing after the colon.
    m.Insert(QStringLiteral("UPDATE t03_files SET Title_03='\u03b1-Helix', RastrType_03='' WHERE Id_03=3"));
    m.Reload();
    m.form.GoToFileSystem(1, 0, 3);
    ExportFileName = QStringLiteral("Q:\\greek.ris");
    ScriptedPrompts sp;
    sp.Message(Prompt::IdNo).Message(Prompt::IdOK).Message(Prompt::IdOK);
    m.form.I_Export->trigger();
    // A new file that needs a letter 1250 lacks is written as UTF-8 behind a byte-order mark.
    EXPECT_EQ(m.Bytes("greek.ris"), QByteArray("\xEF\xBB\xBF") + QStringLiteral("\r\nTY  - GEN\r\nA2  - Ed,E.\r\nT1  - \u03b1-Helix"
                                                                               "\r\nAV  - Q:\\a\\: \r\nER  -\r\n").toUtf8());

    // Appended to a file in code page 1250 the letter cannot be kept: the
    // closing box names the record.
    m.disk.write(QStringLiteral("old.ris"), "\r\nTY  - GEN\r\nT1  - \xE8\x61s\r\nER  -\r\n");
    ExportFileName = QStringLiteral("Q:\\old.ris");
    // The old file's byte E8 followed by "a" is not valid UTF-8, so the file stays in 1250;
    // answering Yes to append puts "?" in place of the alpha.
    sp.Message(Prompt::IdNo).Message(Prompt::IdOK).Message(Prompt::IdYes).Message(Prompt::IdOK);
    m.form.I_Export->trigger();
    // The earlier record keeps its bytes; only the appended record carries the substitution.
    EXPECT_TRUE(m.Bytes("old.ris").endsWith("T1  - ?-Helix\r\nAV  - Q:\\a\\: \r\nER  -\r\n"));
    EXPECT_TRUE(m.Bytes("old.ris").startsWith("\r\nTY  - GEN\r\nT1  - \xE8\x61s\r\nER  -\r\n"));
    EXPECT_TRUE(sp.Texts().last().contains(QStringLiteral("Q:\\old.ris: ") + MakeFSKey(1, 0, 3).trimmed()))
        << sp.Texts().last().toStdString();
}

// A Slovak title in capitals that code page 1250 holds, though its bytes
// are valid UTF-8 that reads as other text ("PÄŤ" as "Pč"): a new export,
// and one appended to a file of plain ASCII, are written so that the
// import reads the title as it was; the old records stay as they were.
TEST(Export, ATitleWhoseCodePageBytesReadAsOtherTextArrivesAsWritten) {
    ExportCatalogue m;
    m.Insert(QStringLiteral("UPDATE t03_files SET Title_03='PÄŤ ROKOV', RastrType_03='' WHERE Id_03=3"));
    m.Reload();
    m.form.GoToFileSystem(1, 0, 3);
    const QByteArray ascii = "\r\nTY  - GEN\r\nT1  - Older record\r\nER  -\r\n";
    m.disk.write(QStringLiteral("old.ris"), ascii);
    ScriptedPrompts sp;
    // First a new file, then an append to the plain-ASCII file; both exports answer No, OK, Yes
    // (append only where the file exists), OK.
    ExportFileName = QStringLiteral("Q:\\new.ris");
    sp.Message(Prompt::IdNo).Message(Prompt::IdOK).Message(Prompt::IdOK);
    m.form.I_Export->trigger();
    ExportFileName = QStringLiteral("Q:\\old.ris");
    sp.Message(Prompt::IdNo).Message(Prompt::IdOK).Message(Prompt::IdYes).Message(Prompt::IdOK);
    m.form.I_Export->trigger();
    // The ASCII file gains a byte-order mark in front of its unchanged bytes, so the import reads
    // the appended title as UTF-8.
    EXPECT_TRUE(m.Bytes("old.ris").startsWith("\xEF\xBB\xBF" + ascii));
    const struct {
        const char* file;
        QStringList titles;
    } files[] = {{"Q:\\new.ris", {QStringLiteral("PÄŤ ROKOV")}},
                 {"Q:\\old.ris", {QStringLiteral("Older record"), QStringLiteral("PÄŤ ROKOV")}}};
    for (const auto& f : files) {
        // The highest Id_03 before the import marks which rows the import adds.
        const int before = m.Value(QStringLiteral("SELECT max(Id_03) FROM t03_files")).toInt();
        // The import asks for one folder per record, so one answer is scripted for each expected
        // title, then OK for the closing box.
        for (qsizetype k = 0; k < f.titles.size(); ++k) sp.Folder(m.disk.winPath());
        sp.Message(Prompt::IdOK);
        ASSERT_EQ(m.form.ImportRISFile(QLatin1String(f.file)), f.titles.size()) << f.file;
        EXPECT_EQ(m.Column(QStringLiteral("SELECT Title_03 FROM t03_files WHERE Id_03>%1 ORDER BY Id_03").arg(before)),
                  f.titles)
            << f.file;
    }
}

// Export files that another program wrote without a byte-order mark, each
// appended to with one record. The earlier record keeps its bytes and what
// it says: UTF-8 whose only letter beyond ASCII ends an acronym ("Seznam
// PINů", also code page 1250 "PINĹŻ") goes on in UTF-8; code page 1250
// whose bytes are valid UTF-8 too ("SPÄŤ") goes on in 1250; UTF-8 that a
// new record would tip to the code page reading ("SPč", "PAMč" read as the
// Slovak "SPÄŤ", "PAMÄŤ") gets a mark in front of its bytes; and a file
// that Notepad saved as "Unicode" goes on in UTF-16.
TEST(Export, AppendedRecordsNeverChangeWhatTheEarlierOnesSay) {
    using E = TextFile::Encoding;
    // Encodes text as the file under test stores it; the default branch covers UTF-16LE, used only
    // by the last case.
    auto encode = [](const QString& text, E e) -> QByteArray {
        switch (e) {
            case E::Cp1250: return Cp1250::encode(text);
            case E::Utf8: return text.toUtf8();
            default: return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
        }
    };
    const QString pin = QStringLiteral("Seznam PIN\u016F");
    const QString pinRecord = QStringLiteral("\r\nTY  - GEN\r\nT1  - ") + pin + QStringLiteral("\r\nER  -\r\n");
    const struct {
        const char* name;
        QByteArray old;
        QString oldTitle, newTitle;
        E encoding;  // of the file and the new record
        bool mark;   // a byte-order mark in front of the old bytes
    } cases[] = {
        {"utf8.ris", pinRecord.toUtf8(), pin, QStringLiteral("P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD"),
         E::Utf8, false},
        {"cp1250.ris", "\r\nTY  - GEN\r\nT1  - SP\xC4\x8D\r\nER  -\r\n", QStringLiteral("SP\u00C4\u0164"),
         QStringLiteral("\u017Dlu\u0165ou\u010Dk\u00FD k\u016F\u0148"), E::Cp1250, false},
        {"tipped.ris", pinRecord.toUtf8(), pin, QStringLiteral("SP\u010D a PAM\u010D"), E::Utf8, true},
        {"utf16.ris", "\xFF\xFE" + encode(pinRecord, E::Utf16LE), pin, QStringLiteral("\u03B1-Helix"), E::Utf16LE,
         false},
    };
    // Each case gets a fresh catalogue, so the drive mapping and ExportFileName start anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportCatalogue m;
        m.Insert(QStringLiteral("UPDATE t03_files SET Title_03='%1', RastrType_03='' WHERE Id_03=3").arg(c.newTitle));
        m.Reload();
        m.form.GoToFileSystem(1, 0, 3);
        m.disk.write(QLatin1String(c.name), c.old);
        ExportFileName = QStringLiteral("Q:\\") + QLatin1String(c.name);
        ScriptedPrompts sp;
        sp.Message(Prompt::IdNo).Message(Prompt::IdOK).Message(Prompt::IdYes).Message(Prompt::IdOK);
        m.form.I_Export->trigger();
        const QByteArray bytes = m.Bytes(c.name);
        // The old bytes must survive unchanged; only the "tipped" case gets a UTF-8 mark placed in
        // front of them.
        EXPECT_TRUE(bytes.startsWith((c.mark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + c.old))
            << bytes.toStdString();
        // The new title must appear in the encoding the file was read as, e.g. 1250 bytes for the
        // cp1250 case.
        EXPECT_TRUE(bytes.contains(encode(QStringLiteral("\r\nT1  - ") + c.newTitle + QStringLiteral("\r\n"), c.encoding)))
            << bytes.toStdString();
        // A quoted "?" in the closing box would mean a letter was replaced; none may be.
        EXPECT_FALSE(sp.Texts().last().contains(QLatin1String("\"?\""))) << sp.Texts().last().toStdString();
        EXPECT_EQ(sp.Pending(), 0);
        const int before = m.Value(QStringLiteral("SELECT max(Id_03) FROM t03_files")).toInt();
        // Two records in the file, so two folder answers, then OK; both titles must read back as
        // written.
        sp.Folder(m.disk.winPath()).Folder(m.disk.winPath()).Message(Prompt::IdOK);
        ASSERT_EQ(m.form.ImportRISFile(ExportFileName), 2);
        EXPECT_EQ(m.Column(QStringLiteral("SELECT Title_03 FROM t03_files WHERE Id_03>%1 ORDER BY Id_03").arg(before)),
                  (QStringList{c.oldTitle, c.newTitle}));
    }
}

TEST(Export, NothingIsWrittenWhenTheFileIsNotGiven) {
    ExportCatalogue m;
    ScriptedPrompts sp;
    // No target set: after No to the "#" question the save dialog is cancelled, so no file appears
    // on Q:.
    sp.Message(Prompt::IdNo).FileCancel(ScriptedPrompts::Kind::SaveFile);
    m.form.I_Export->trigger();
    EXPECT_EQ(sp.Pending(), 0);
    EXPECT_TRUE(PathUnit::listDirectory(m.disk.winPath(), QStringLiteral("*"), PathUnit::Files).isEmpty());

    // A folder that does not exist stops the export before it writes.
    ExportFileName = QStringLiteral("Q:\\missing\\out.txt");
    // The missing folder is reported in the last box and nothing else is asked.
    sp.Message(Prompt::IdNo).Message(Prompt::IdOK).Message(Prompt::IdOK);
    m.form.I_Export->trigger();
    EXPECT_TRUE(sp.Texts().last().contains(QStringLiteral("folder does not exist")));
    EXPECT_EQ(sp.Pending(), 0);
}

// Round trip: a DOI is added to document 1 before exporting it to a file named in the save dialog.
TEST(Export, ARisExportImportedAgainKeepsItsFields) {
    ExportCatalogue m;
    m.Insert(QStringLiteral("UPDATE t03_files SET DOI_03='10.1371/journal.pone.0815' WHERE Id_03=1"));
    m.Reload();
    ScriptedPrompts sp;
    sp.Message(Prompt::IdNo).SaveFile(QStringLiteral("Q:\\again.ris")).Message(Prompt::IdOK).Message(Prompt::IdOK);
    m.form.I_Export->trigger();
    // The imported document gets Id_03 4, after the three in the fixture.
    sp.Folder(QString()).Message(Prompt::IdOK);
    ASSERT_EQ(m.form.ImportRISFile(QStringLiteral("Q:\\again.ris")), 1);
    const QString fields = QStringLiteral("Year_03, Title_03, Periodical_03, Volume_03, Issue_03, StartPage_03, EndPage_03, "
                                          "Publisher_03, IsEditor_03, replace(Comment_03, char(13,10), ''), DOI_03");
    // Reads the 11 listed columns of one document; an absent id gives an empty list.
    auto row = [&](int id) {
        QSqlQuery q(m.form.DatabaseWords->Connection());
        q.exec(QStringLiteral("SELECT %1 FROM t03_files WHERE Id_03=%2").arg(fields).arg(id));
        QStringList out;
        if (q.next())
            for (int i = 0; i < 11; ++i) out << q.value(i).toString();
        return out;
    };
    // The expected row is document 1 as the import changes it: the title's CRLF becomes a space,
    // and IsEditor_03, which the insert left out, arrives as 0.
    QStringList original = row(1);
    original[1] = QStringLiteral("Rivers and lakes");
    original[8] = QStringLiteral("0");
    original[9] = QStringLiteral("Line one, line two");
    EXPECT_EQ(original[10], QStringLiteral("10.1371/journal.pone.0815"));
    EXPECT_EQ(row(4), original);
    // In the file the DO line sits between EP and PB.
    EXPECT_TRUE(m.disk.read(QStringLiteral("again.ris")).contains("\r\nEP  - 67\r\nDO  - 10.1371/journal.pone.0815\r\nPB  - "));
    EXPECT_EQ(m.Column(QStringLiteral("SELECT Author_06 FROM t06_author WHERE Id_03=4 ORDER BY Id_06")),
              (QStringList{QStringLiteral("Smith,J."), QStringLiteral("Doe,A.")}));
}

// The dialog's radio buttons choose the target; WorkDir is the temporary disk so work-directory
// names are predictable.
TEST(ExportFileDialog, ChoosesTheExportFile) {
    ExportCatalogue m;
    WorkDir = m.disk.winPath();
    struct Case {
        const char* button;
        const char* name;
        const char* ext;
        QString expected;
    } cases[] = {
        {"RB3", "LIST", "RIS", QStringLiteral("#\\LIST.RIS")},
        {"RB2", "EXPORT", "TXT", m.disk.winPath() + QStringLiteral("EXPORT.TXT")},
        {"RB5", "OTHER", "RTF", m.disk.winPath() + QStringLiteral("EXPORT.TXT")},
        {"RB1", "X", "TXT", QString()},
    };
    // ExportFileName is global and not reset between cases, so the RB5 case expects the value the
    // RB2 case left, and RB1 leaves it empty.
    for (const Case& c : cases) {
        ScriptedPrompts sp;
        sp.Modal([&c](QDialog* d) {
            auto* f = static_cast<TFormExportFile*>(d);
            f->EditFileName->setText(QLatin1String(c.name));
            f->CB_Extension->setCurrentText(QLatin1String(c.ext));
            EXPECT_EQ(f->RB3->text(), QLatin1String(c.name) + u'.' + QLatin1String(c.ext) +
                                          QStringLiteral(" in the actual File system dir."));
            // The RB3 label, checked above, already shows the typed name and extension.
            f->findChild<QRadioButton*>(QLatin1String(c.button))->setChecked(true);
            f->BitBtn1->click();
            return d->result();
        });
        m.form.I_PExportfile->trigger();
        EXPECT_EQ(ExportFileName, c.expected) << c.button;
    }
    // Any file: the save dialog follows the dialog.
    ScriptedPrompts sp;
    // With RB4 the export-file dialog is followed by the save dialog, whose answer becomes
    // ExportFileName; the current label is empty after the RB1 case.
    sp.Modal([](QDialog* d) {
          auto* f = static_cast<TFormExportFile*>(d);
          EXPECT_EQ(f->LbCurrent->text(), QString());
          f->RB4->setChecked(true);
          f->BitBtn1->click();
          return d->result();
      }).SaveFile(QStringLiteral("Q:\\any.txt"));
    m.form.I_PExportfile->trigger();
    EXPECT_EQ(ExportFileName, QStringLiteral("Q:\\any.txt"));
    // WorkDir is global and is cleared so later tests do not inherit the temporary disk.
    WorkDir.clear();
}
