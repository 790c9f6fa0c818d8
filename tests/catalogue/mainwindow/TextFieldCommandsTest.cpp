// The text-field commands from the main window on a real catalogue: the
// citation explored into the document's fields, the authors standardised,
// the periodicals table, the standard file name behind the file-name
// dialog's "P", the keys of the fields and the DOI.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

#include "CatalogueFields.h"
#include "FAuthorMod.h"
#include "FCharMap.h"
#include "FInfo.h"
#include "FNameEdit.h"
#include "AppDirs.h"
#include "FPerExplore.h"
#include "FTable.h"
#include "LangVer.h"
#include "LngModule.h"
#include "FindDlg.h"
#include "MainWindowFixture.h"
#include "PanelButton.h"
#include "Shell.h"

namespace {

// A catalogue with one set and the documents given.
struct Docs : MainCatalogue {
    // Adds one set, optionally the VlIsPp_03 column, and one document per periodical given, then
    // Reload makes the window show them. Each name is bound as a value, so quotes and non-ASCII
    // letters reach the table unchanged.
    explicit Docs(std::initializer_list<const char*> periodicals, bool vlIsPp = false) {
        Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
        // Insert also runs schema statements; the column exists only for tests that pass vlIsPp.
        if (vlIsPp) Insert(QStringLiteral("ALTER TABLE t03_files ADD COLUMN VlIsPp_03 VARCHAR(40) DEFAULT ''"));
        for (const char* p : periodicals) {
            QSqlQuery q(form.DatabaseWords->Connection());
            q.prepare(QStringLiteral("INSERT INTO t03_files (Id_01, Name_03, Periodical_03) VALUES (1, 'doc', ?)"));
            q.addBindValue(QString::fromUtf8(p));
            EXPECT_TRUE(q.exec());
        }
        Reload();
    }
    ~Docs() {
        // The explorer and author dialogs are deleted if still alive; deleting a null pointer does
        // nothing.
        delete FormPeriodicalExplore.data();
        delete FormAuthorModify.data();
    }
    // Returns the named columns of the current document, the one whose Id_03 the window's file
    // table is on, joined by '|'. With no such row it returns an empty string.
    QString Row(const char* fields) {
        QSqlQuery q(form.DatabaseWords->Connection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM t03_files WHERE Id_03 = %2")
                               .arg(QLatin1String(fields))
                               .arg(FileInt("Id_03"))));
        QStringList out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) out << q.value(i).toString();
        return out.join(u'|');
    }
};

// A pattern for the explorer: the codes in order with their separators.
void SetPattern(TFormPeriodicalExplore* f, std::initializer_list<std::pair<int, const char*>> parts) {
    // click() toggles, so every ticked part is unticked first; only the parts listed then end up
    // ticked, each with its separator.
    for (int k = 1; k <= PerExp::PartCount; ++k)
        if (f->Rows[k].Check->isChecked()) f->Rows[k].Check->click();
    for (const auto& [k, sep] : parts) {
        f->Rows[k].Check->click();
        f->Rows[k].Separator->setText(QString::fromUtf8(sep));
    }
}

}  // namespace

TEST(TextFieldCommands, ExploreACitationIntoTheDocumentFields) {
    // true adds VlIsPp_03, so every explorer part has a column to write to.
    Docs c({"Chemické listy 98(5), 2004, s. 245–250"}, true);
    ScriptedPrompts sp;
    sp.Modal([](QDialog* d) {
        auto* f = static_cast<TFormPeriodicalExplore*>(d);
        SetPattern(f, {{1, "@"}, {2, "("}, {3, "),"}, {6, ","}, {4, "-"}});
        // The text between the separators fills each part. The page separator "-" is not the en
        // dash in the text, so part 4 keeps the whole "s.245–250" with its space removed.
        f->BtnExploreClick();
        EXPECT_EQ(f->Rows[4].Value->text(), QString::fromUtf8("s.245–250"));
        f->BtnOK->click();
        return d->result();
    });
    // Only 245 reaches StartPage_03, and EndPage_03 stays empty because no "-" was found.
    c.form.BtnExploreClick();
    EXPECT_EQ(c.Row("Periodical_03, Volume_03, Issue_03, Year_03, StartPage_03, EndPage_03"),
              QString::fromUtf8("Chemické listy|98|5|2004|245|"));
    // OK posts the record and clears the field the command worked on.
    EXPECT_FALSE(c.form.TableFile->IsEditing());
    EXPECT_EQ(c.form.PopupField, nullptr);

    // From another edit: the source is emptied, "AD" reaches VlIsPp_03; the
    // pattern is the one left from the last run and is shown at once.
    ASSERT_TRUE(c.form.TableFile->Edit());
    // The citation is put in the publisher field and posted before the command runs from that
    // field.
    c.form.TableFile->FieldByName(Fld::Publisher_03)->SetAsString(QStringLiteral("Nature 12, 45 extra"));
    ASSERT_TRUE(c.form.TableFile->Post());
    sp.Modal([](QDialog* d) {
        auto* f = static_cast<TFormPeriodicalExplore*>(d);
        EXPECT_EQ(f->Text(), QStringLiteral("Nature 12, 45 extra"));
        SetPattern(f, {{1, "@"}, {2, ","}, {4, " "}, {7, ""}});
        f->BtnExploreClick();
        f->BtnOK->click();
        return d->result();
    });
    // DBEdit7 is the publisher edit, so the explorer works on its text rather than the periodical.
    c.form.PopupField = c.form.DBEdit7;
    c.form.Exploreperiodical1Click();
    // "Nature" and 12 go to their fields, the space sends 45 to the start page, part 7 with no
    // separator takes the rest, and the source field is emptied.
    EXPECT_EQ(c.Row("Periodical_03, Volume_03, StartPage_03, VlIsPp_03, Publisher_03"),
              QStringLiteral("Nature|12|45|extra|"));
}

TEST(TextFieldCommands, ExploreWithNothingFoundKeepsTheCitation) {
    Docs c({"Journal of Physics, 12(3)"});
    ScriptedPrompts sp;
    // The update goes through SQL, so Reload is needed for the window to show it.
    c.Insert(QStringLiteral("UPDATE t03_files SET Publisher_03 = 'Some citation'"));
    c.Reload();
    // OK with no part ticked writes nothing and empties nothing.
    sp.Modal([](QDialog* d) {
        // Accepted is returned without exploring, so no part has a value and nothing may be
        // written or emptied.
        SetPattern(static_cast<TFormPeriodicalExplore*>(d), {});
        return int(QDialog::Accepted);
    });
    c.form.PopupField = c.form.DBEdit7;
    c.form.Exploreperiodical1Click();
    EXPECT_EQ(c.Row("Publisher_03, Periodical_03"), QStringLiteral("Some citation|Journal of Physics, 12(3)"));
    // Cancel changes nothing either, even with parts found.
    sp.Modal([](QDialog* d) {
        auto* f = static_cast<TFormPeriodicalExplore*>(d);
        SetPattern(f, {{1, ","}});
        f->BtnExploreClick();
        return int(QDialog::Rejected);
    });
    // DBEdit1 is the periodical edit; Rejected discards what was explored.
    c.form.PopupField = c.form.DBEdit1;
    c.form.Exploreperiodical1Click();
    EXPECT_EQ(c.Row("Periodical_03"), QStringLiteral("Journal of Physics, 12(3)"));
    // The authors field is no edit for this command.
    c.form.PopupField = c.form.DBEditFileName_;
    c.form.Exploreperiodical1Click();
    // No script was queued for this call and none of the earlier ones is left, so the authors
    // field opened no dialog.
    EXPECT_EQ(sp.Pending(), 0);
}

TEST(TextFieldCommands, StandardizeTheAuthorsAndAnEdit) {
    Docs c({""});
    ScriptedPrompts sp;
    c.form.DBEditFileName_->setText(QString::fromUtf8("Kovář A., Horáková L., et al."));
    sp.Modal([](QDialog* d) {
        auto* f = static_cast<TFormAuthorModify*>(d);
        f->CBseparator->setEditText(QStringLiteral(","));
        f->BtnOK->click();
        return d->result();
    });
    // With "," as separator each name becomes surname,initial, names are joined by "; ", and "et
    // al." is dropped.
    c.form.BtnStandardClick();
    EXPECT_EQ(c.form.DBEditFileName_->text(), QString::fromUtf8("Kovář,A.; Horáková,L."));
    // The command leaves the record in edit; posting it writes one t06_author row per name, in
    // order.
    ASSERT_TRUE(c.form.TableFile->IsEditing());
    ASSERT_TRUE(c.form.TableFile->Post());
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Author_06 FROM t06_author ORDER BY Id_06")),
              (QStringList{QString::fromUtf8("Kovář,A."), QString::fromUtf8("Horáková,L.")}));

    // On a data-aware edit the record is posted; Cancel leaves the text.
    c.Insert(QStringLiteral("UPDATE t03_files SET Publisher_03 = 'SMITH John'"));
    c.Reload();
    sp.ModalClick(QStringLiteral("BtnCancel"));
    c.form.PopupField = c.form.DBEdit7;
    c.form.Standardizename1Click();
    EXPECT_EQ(c.Row("Publisher_03"), QStringLiteral("SMITH John"));
    sp.ModalClick(QStringLiteral("BtnOK"));
    c.form.PopupField = c.form.DBEdit7;
    // OK with the proposed separator gives "Smith,J." for "SMITH John" and posts the record at
    // once.
    c.form.Standardizename1Click();
    EXPECT_EQ(c.Row("Publisher_03"), QStringLiteral("Smith,J."));
    EXPECT_FALSE(c.form.TableFile->IsEditing());
}

// Names in the authors field are kept apart by its own ";" until the user
// picks another separator; that choice then holds.
TEST(TextFieldCommands, StandardizeProposesTheAuthorsDelimiterUntilASeparatorIsChosen) {
    Docs c({""});
    ScriptedPrompts sp;
    const QString authors = QString::fromUtf8("Novák, Jiří; Brown, Alice; Černý, Petr");
    c.form.DBEditFileName_->setText(authors);
    QString proposed;
    sp.Modal([&](QDialog* d) {
        auto* f = static_cast<TFormAuthorModify*>(d);
        proposed = f->CBseparator->currentText();
        f->BtnOK->click();
        return d->result();
    });
    // The proposed separator is the authors field's own ";", so the commas inside each name stay
    // with it.
    c.form.BtnStandardClick();
    EXPECT_EQ(proposed, QStringLiteral(";"));
    EXPECT_EQ(c.form.DBEditFileName_->text(), QString::fromUtf8("Novák,J.; Brown,A.; Černý,P."));
    ASSERT_TRUE(c.form.TableFile->Post());
    // Posting splits the three names into three author rows.
    EXPECT_EQ(c.Column(QStringLiteral("SELECT count(*) FROM t06_author")), QStringList{"3"});

    // The user types another separator: the next run keeps it.
    c.form.DBEditFileName_->setText(QStringLiteral("Smith John, Brown Alice"));
    sp.Modal([&](QDialog* d) {
        auto* f = static_cast<TFormAuthorModify*>(d);
        f->CBseparator->lineEdit()->clear();
        // The separator is typed key by key, which counts as the user's choice even though the
        // dialog is then cancelled.
        QTest::keyClicks(f->CBseparator->lineEdit(), QStringLiteral(","));
        f->BtnCancel->click();
        return d->result();
    });
    c.form.BtnStandardClick();
    sp.Modal([&](QDialog* d) {
        auto* f = static_cast<TFormAuthorModify*>(d);
        proposed = f->CBseparator->currentText();
        f->BtnCancel->click();
        return d->result();
    });
    c.form.BtnStandardClick();
    // The next run proposes the typed "," instead of ";".
    EXPECT_EQ(proposed, QStringLiteral(","));
}

TEST(TextFieldCommands, PeriodicalsTableActualizedActivatedAndLookedUp) {
    // Four documents: two "Nature" rows, one Czech abbreviation and one with an empty periodical.
    Docs c({"Čs. čas. fyz.", "Nature", "Nature", ""});
    TFormInfo info;
    // The global points at a local settings form for this test; it is reset at the end.
    FormInfo = &info;
    ASSERT_TRUE(info.OpenSettingsKey(QStringLiteral("Lumivardex"), QStringLiteral("1.1.0.0")));
    ScriptedPrompts sp;

    // Before the first activation: a warning, and names fall back to themselves.
    sp.Message(Prompt::IdOK);
    c.form.PopupField = c.form.DBEdit1;
    c.form.Periodicalfullname1Click();
    EXPECT_EQ(sp.Records().last().text, QStringLiteral("Table of periodicals is not available/accessed!"));
    EXPECT_EQ(c.form.PeriodicalFileName(QStringLiteral("Nature")), QStringLiteral("Nature"));

    // Create / Actualize: the empty periodical counts in the message only.
    sp.Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.form.ITBPeriodicals_ActualizeClick();
    // Records[0] is the earlier warning, so the actualize messages are 1 and 2. The duplicate
    // "Nature" is counted once and the table gets only the two non-empty names.
    EXPECT_TRUE(sp.Records()[1].text.startsWith(QStringLiteral("3 new records:")));
    EXPECT_EQ(sp.Records()[2].text, QStringLiteral("The table of periodicals was actualized."));
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Periodical_03 FROM periodicals ORDER BY 1")),
              (QStringList{"Nature", QString::fromUtf8("Čs. čas. fyz.")}));
    sp.Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.form.ITBPeriodicals_ActualizeClick();
    // A second run again reports 1 new record while the table keeps 2 rows.
    EXPECT_EQ(sp.Records()[3].text, QStringLiteral("1 new records:"));
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM periodicals")).toInt(), 2);
    // Actualizing activates the table, so the item now offers Deactivate.
    EXPECT_EQ(c.form.MenuItem(QStringLiteral("ITBPeriodicals_Activate"))->text(), QStringLiteral("Deactivate"));

    c.Insert(QString::fromUtf8("UPDATE periodicals SET Abbrev = 'CCF', FileName = 'CsCasFyz' WHERE Periodical_03 LIKE 'Čs%'"));
    // The look-up ignores case and finds the Czech row's file name.
    EXPECT_EQ(c.form.PeriodicalFileName(QString::fromUtf8("ČS. ČAS. FYZ.")), QStringLiteral("CsCasFyz"));
    // Nature's FileName is empty, so the periodical name itself is used.
    EXPECT_EQ(c.form.PeriodicalFileName(QStringLiteral("Nature")), QStringLiteral("Nature"));  // empty stem

    // Deactivate, then the full name: the table opens again on demand.
    c.form.ITBPeriodicals_ActivateClick();
    EXPECT_FALSE(c.form.PeriodicalsTable->Active());
    bool on = true;
    EXPECT_TRUE(info.RegReadBool(QStringLiteral("UsePeriodicalTable"), on));
    EXPECT_FALSE(on);
    // The "Nature" documents now carry the abbreviation CCF, and the current one is set to it.
    c.Insert(QStringLiteral("UPDATE t03_files SET Periodical_03 = 'CCF' WHERE Periodical_03 = 'Nature'"));
    c.Reload();
    c.form.TableFile->Locate(Fld::Periodical_03, QStringLiteral("CCF"));
    c.form.PopupField = c.form.DBEdit1;
    c.form.Periodicalfullname1Click();
    // The full name is read from the table even though it is deactivated.
    EXPECT_EQ(c.Row("Periodical_03"), QString::fromUtf8("Čs. čas. fyz."));
    EXPECT_FALSE(c.form.PeriodicalsTable->Active());  // the look-up leaves it deactivated
    c.form.ITBPeriodicals_ActivateClick();
    EXPECT_TRUE(info.RegReadBool(QStringLiteral("UsePeriodicalTable"), on));
    EXPECT_TRUE(on);
    FormInfo = nullptr;
}

// Periodicals whose abbreviation nobody entered yet must not answer for a
// document whose periodical is empty.
TEST(TextFieldCommands, EmptyPeriodicalHasNoFullName) {
    Docs c({"Science", "Nature", ""});
    TFormInfo info;
    FormInfo = &info;
    ASSERT_TRUE(info.OpenSettingsKey(QStringLiteral("Lumivardex"), QStringLiteral("1.1.0.0")));
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK).Message(Prompt::IdOK);
    c.form.ITBPeriodicals_ActualizeClick();
    // Actualizing leaves both periodicals with an empty abbreviation.
    ASSERT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM periodicals WHERE Abbrev = ''")).toInt(), 2);
    // An empty abbreviation looks up nothing, even though rows with an empty Abbrev exist.
    EXPECT_EQ(c.form.PeriodicalFullName(QString()), QString());
    c.Insert(QStringLiteral("UPDATE periodicals SET Abbrev = 'Nat.' WHERE Periodical_03 = 'Nature'"));
    EXPECT_EQ(c.form.PeriodicalFullName(QStringLiteral("Nat.")), QStringLiteral("Nature"));

    // Document 3 is the one with the empty periodical; Reload and Locate make it current.
    c.Insert(QStringLiteral("UPDATE t03_files SET Periodical_03 = '' WHERE Id_03 = 3"));
    c.Reload();
    ASSERT_TRUE(c.form.TableFile->Locate(Fld::Id_03, 3));
    c.form.PopupField = c.form.DBEdit1;
    c.form.Periodicalfullname1Click();
    // The command writes nothing and posts, leaving one empty periodical and no edit.
    EXPECT_EQ(c.Row("Periodical_03"), QString());
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t03_files WHERE Periodical_03 = ''")).toInt(), 1);
    EXPECT_FALSE(c.form.TableFile->IsEditing());
    FormInfo = nullptr;
}

TEST(TextFieldCommands, PeriodicalsEditAndActualizeInOneTransaction) {
    Docs c({"Nature", "Science"});
    const QString oldFolder = LngProgramFolder, oldCommon = CommonPath;
    const quint16 oldLang = LanguageCode;
    // Language 405 is used because the data folder holds the browser's files for it.
    LngProgramFolder = PathUnit::fromNative(QStringLiteral(LV_DATA_DIR));
    CommonPath.clear();
    LanguageCode = 405;  // the browser's language files that the data folder holds
    ScriptedPrompts sp;
    QAction* edit = c.form.MenuItem(QStringLiteral("ITBPeriodicals_Edit"));
    // Opening the periodicals submenu sets its items' state: Edit stays disabled until the table
    // is activated.
    c.form.I_TBPeriodicalsClick();
    EXPECT_FALSE(edit->isEnabled());
    c.form.ITBPeriodicals_ActivateClick();
    c.form.I_TBPeriodicalsClick();
    EXPECT_TRUE(edit->isEnabled());
    edit->trigger();
    ASSERT_TRUE(FormTable);
    EXPECT_TRUE(FormTable->windowTitle().endsWith(QStringLiteral("periodicals.db")));
    // The browser is deleted and the globals restored before the rest of the test.
    for (TFormTable* f : OpenTableForms()) delete f;
    LngProgramFolder = oldFolder;
    CommonPath = oldCommon;
    LanguageCode = oldLang;

    // A row the database refuses: no row of this run stays.
    c.Insert(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON periodicals WHEN NEW.Periodical_03 = 'Science' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    sp.Message(Prompt::IdOK).Message(Prompt::IdOK);
    // ActualizePeriodicals returns -1, the error message carries the trigger's text, and even
    // "Nature", inserted before the failure, is rolled back.
    EXPECT_EQ(c.form.ActualizePeriodicals(), -1);
    EXPECT_TRUE(sp.Records().last().text.contains(QStringLiteral("refused")));
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM periodicals")).toInt(), 0);
}

TEST(TextFieldCommands, StandardNameInTheFileNameDialog) {
    Docs c({"J. Appl. Phys."});
    c.Insert(QStringLiteral("UPDATE t03_files SET Volume_03 = '5', StartPage_03 = '12'"));
    c.Reload();
    TFileNameEdit dlg;
    dlg.EditName->setText(QStringLiteral("E:\\scans\\p1.jpg"));
    // The dialog takes the current document of the main window. P replaces only the base name,
    // keeping the directory and extension. Dots and spaces are removed from the periodical, volume
    // 5 is padded to 2 digits and page 12 to 3.
    dlg.BtnFileForPeriodical->click();
    EXPECT_EQ(dlg.EditName->text(), QStringLiteral("E:\\scans\\JApplPhys_05_012.jpg"));
    // The arguments give the widths: 3 for the volume and 4 for the page.
    EXPECT_EQ(c.form.BuildStandardFileName(3, 4), QStringLiteral("JApplPhys_005_0012"));
}

TEST(TextFieldCommands, KeysOfTheFields) {
    Docs c({"a", "b"});
    ScriptedPrompts sp;
    QClipboard* clip = QApplication::clipboard();

    // Ctrl+V: the authors lose digits and line breaks before the paste.
    clip->setText(QStringLiteral("Smith J.1,\nBrown K.2"));
    c.form.DBEditFileName_->setFocus();
    // The paste first rewrites the clipboard itself: digits dropped and the line break turned into
    // a space.
    QTest::keyClick(c.form.DBEditFileName_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(clip->text(), QStringLiteral("Smith J., Brown K."));
    // The comment with Auto: the keyword heading gets a paragraph.
    c.form.CB_AutoSimplify->setChecked(true);
    clip->setText(QStringLiteral("The abstract.\nKEY WORDS: adsorption, kinetics"));
    QTest::keyClick(c.form.DBComment, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.form.DBComment->toPlainText(), QStringLiteral("The abstract.\n\nKeywords: adsorption, kinetics"));
    EXPECT_TRUE(c.form.TableFile->IsEditing());

    // Ctrl+S joins the lines of a memo and posts.
    c.form.DBMemo2->setPlainText(QStringLiteral("Signal pro-\ncessing of speech"));
    // DBMemo2 holds the title. The hyphen and line break become one space, and the record is
    // posted.
    QTest::keyClick(c.form.DBMemo2, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(c.Row("Title_03"), QStringLiteral("Signal pro cessing of speech"));

    // Page Down goes to the next document; F6 shows the files page.
    const int first = c.FileInt("Id_03");
    // Page Down in the documents list moves the file table to another row.
    QTest::keyClick(c.form.ListFiles, Qt::Key_PageDown);
    EXPECT_NE(c.FileInt("Id_03"), first);
    QTest::keyClick(c.form.DBEdit1, Qt::Key_F6);
    EXPECT_EQ(c.form.SystemPageControl->currentIndex(), 1);
    // Up and Down step an integer field; a text field does not react.
    c.form.TableSet->Edit();
    // 1999, up twice and down once, gives 2000.
    c.form.TableSet->FieldByName(Fld::Year_01)->SetAsInteger(1999);
    QTest::keyClick(c.form.DBEditYear, Qt::Key_Up);
    QTest::keyClick(c.form.DBEditYear, Qt::Key_Up);
    QTest::keyClick(c.form.DBEditYear, Qt::Key_Down);
    ASSERT_TRUE(c.form.TableSet->Post());
    EXPECT_EQ(c.Value(QStringLiteral("SELECT Year_01 FROM t01_set")).toInt(), 2000);
    // DBEdit3 is a text field, so Up starts no edit.
    QTest::keyClick(c.form.DBEdit3, Qt::Key_Up);
    EXPECT_FALSE(c.form.TableFile->IsEditing());
    // Esc deselects a list.
    c.form.ListKeywords->addItem(QStringLiteral("k"));
    c.form.ListKeywords->item(0)->setSelected(true);
    QTest::keyClick(c.form.ListKeywords, Qt::Key_Escape);
    EXPECT_TRUE(c.form.ListKeywords->selectedItems().isEmpty());
}

TEST(TextFieldCommands, CharacterMapTargetFollowsTheFocus) {
    Docs c({""});
    ShowCharMap();
    ASSERT_TRUE(FormCharMap);
    // Focus leaving for another window (ActiveWindowFocusReason) keeps the target; leaving by Tab
    // clears it.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason), out(QEvent::FocusOut, Qt::TabFocusReason),
        away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(c.form.DBEdit1, &in);
    EXPECT_EQ(FormCharMap->TargetControl(), c.form.DBEdit1);
    // Going over to the character map's window keeps the target.
    QApplication::sendEvent(c.form.DBEdit1, &away);
    EXPECT_EQ(FormCharMap->TargetControl(), c.form.DBEdit1);
    QApplication::sendEvent(c.form.DBEdit1, &out);
    EXPECT_EQ(FormCharMap->TargetControl(), nullptr);
    QApplication::sendEvent(c.form.DBComment, &in);
    EXPECT_EQ(FormCharMap->TargetControl(), c.form.DBComment);
    delete FormCharMap.data();
}

TEST(TextFieldCommands, FindInAMemoUpToItsEnd) {
    Docs c({""});
    ScriptedPrompts sp;
    c.form.DBComment->setPlainText(QStringLiteral("The DNA and the dna"));
    c.form.PopupField = c.form.DBComment;
    c.form.Find1Click();
    // Find1Click creates the dialog as a child of the main window named FindDlg.
    auto* dlg = c.form.findChild<TFindDialog*>(QStringLiteral("FindDlg"));
    ASSERT_NE(dlg, nullptr);
    dlg->FindText->setText(QStringLiteral("dna"));
    dlg->BtnFindNext->click();
    // Without case matching, "dna" is first found at "DNA" at offset 4.
    EXPECT_EQ(c.form.DBComment->textCursor().selectionStart(), 4);
    dlg->BtnFindNext->click();
    // The second match starts at 16, so its end is the end of the text.
    EXPECT_EQ(c.form.DBComment->textCursor().selectionStart(), 16);  // ends the text
    sp.Message(Prompt::IdOK);
    // The search does not wrap: a third search reports not found and clears the selection.
    dlg->BtnFindNext->click();
    EXPECT_EQ(sp.Records().last().text, QStringLiteral("Text was not found."));
    EXPECT_FALSE(c.form.DBComment->textCursor().hasSelection());
    dlg->MatchCase->setChecked(true);
    dlg->FindText->setText(QStringLiteral("DNA"));
    // The previous Find1Click cleared PopupField, so this call has no field and does nothing.
    c.form.Find1Click();  // no field: nothing
    c.form.PopupField = c.form.DBComment;
    c.form.Find1Click();
    dlg->BtnFindNext->click();
    // With case matching, only "DNA" at 4 matches.
    EXPECT_EQ(c.form.DBComment->textCursor().selectionStart(), 4);
}

TEST(TextFieldCommands, EditMenuItemsByFieldAndTheirTexts) {
    Docs c({""});
    c.Insert(QStringLiteral("UPDATE t03_files SET Title_03 = 'THE ART OF COMPUTER PROGRAMMING', Publisher_03 = 'a b c'"));
    c.Reload();
    // aboutToShow makes the menu enable its items for PopupField; the lambda lists the enabled
    // actions' names, leaving out separators.
    auto enabled = [&c](QWidget* field) {
        c.form.PopupField = field;
        emit c.form.Popup_Edit->aboutToShow();
        QStringList on;
        for (QAction* a : c.form.Popup_Edit->actions())
            if (!a->isSeparator() && a->isEnabled()) on << a->objectName();
        return on.join(u' ');
    };
    EXPECT_EQ(enabled(c.form.DBEdit1), QStringLiteral("Exploreperiodical1 Periodicalfullname1 Standardizename1 FirstCapital1 "
                                                      "Lowercase1 DeleteBlanks1 Find1"));
    EXPECT_EQ(enabled(c.form.DBMemo2), QStringLiteral("Standardizename1 Simplify1 FirstCapital1 Lowercase1 DeleteBlanks1 "
                                                      "TextComment1 Find1"));
    EXPECT_EQ(enabled(c.form.DBEditFileName_), QStringLiteral("Standardizename1 DeleteBlanks1 Find1"));

    // Each command must clear PopupField once it has run.
    auto run = [&c](QWidget* field, const char* item) {
        c.form.PopupField = field;
        emit c.form.Popup_Edit->aboutToShow();
        c.form.MenuItem(QLatin1String(item))->trigger();
        EXPECT_EQ(c.form.PopupField, nullptr);
    };
    // The title becomes "The Art of Computer Programming", with "of" kept in lower case.
    run(c.form.DBMemo2, "FirstCapital1");
    // Deleting blanks turns publisher "a b c" into "abc"; both commands leave the record in edit,
    // hence the Post.
    run(c.form.DBEdit7, "DeleteBlanks1");
    ASSERT_TRUE(c.form.TableFile->Post());
    EXPECT_EQ(c.Row("Title_03, Publisher_03"), QStringLiteral("The Art of Computer Programming|abc"));

    QTextCursor cur = c.form.DBMemo2->textCursor();
    cur.setPosition(4);
    cur.setPosition(7, QTextCursor::KeepAnchor);
    c.form.DBMemo2->setTextCursor(cur);
    // The selection from 4 to 7 covers "Art", which the command puts in square brackets.
    run(c.form.DBMemo2, "TextComment1");
    ASSERT_TRUE(c.form.TableFile->Post());
    EXPECT_EQ(c.Row("Title_03"), QStringLiteral("The [Art] of Computer Programming"));
}

TEST(TextFieldCommands, DoiCopiedOpenedAndNameAndYearByDoubleClick) {
    Docs c({""});
    c.Insert(QStringLiteral("UPDATE t03_files SET DOI_03 = ' 10.1002/(SICI)<1>;2 '"));
    c.Reload();
    c.form.MenuItem(QStringLiteral("doiCopy"))->trigger();
    // The plain copy keeps the DOI exactly as stored, spaces included.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(" 10.1002/(SICI)<1>;2 "));
    c.form.MenuItem(QStringLiteral("doiCopyasHTML"))->trigger();
    // The HTML form trims the DOI. In the link '<', '>' and ';' are percent-encoded; in the text
    // '<' and '>' become entities and ';' stays.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("<span class=\"doi\"><a href=\"https://doi.org/10.1002/(SICI)%3C1%3E%3B2\">10.1002/(SICI)&lt;1&gt;;2</a></span>"));
    QStringList opened;
    // The recorder takes the shell call instead of launching it; it returns true and collects each
    // target.
    Shell::SetRecorder([&opened](const Shell::Call& call) {
        opened << call.target;
        return true;
    });
    QTest::mouseDClick(c.form.DBEdit8, Qt::LeftButton);
    Shell::SetRecorder({});
    // Double-clicking the DOI edit opens the same encoded DOI on the doi.org address over http.
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://doi.org/10.1002/(SICI)%3C1%3E%3B2")});

    for (int i = 1; i <= 4; ++i)
        c.Insert(QStringLiteral("INSERT INTO t06_author (Id_03, Id_06, Author_06) VALUES (%1, %2, 'Author%2')")
                     .arg(c.FileInt("Id_03"))
                     .arg(i));
    c.Reload();
    // With four authors, double-clicking the name field gives the first author plus "et al.", and
    // the year edit gets the current year.
    QTest::mouseDClick(c.form.DBEditFileName, Qt::LeftButton);
    QTest::mouseDClick(c.form.DBEdit2, Qt::LeftButton);
    // The double-clicks may leave the record in edit; Post only then.
    ASSERT_TRUE(c.form.TableFile->IsEditing() ? c.form.TableFile->Post() : true);
    EXPECT_EQ(c.Row("Name_03, Year_03"), QStringLiteral("Author1 et al.|") + QString::number(QDate::currentDate().year()));
}
