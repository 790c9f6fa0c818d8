// The file-name dialog: the standard name through its door, the digit
// counts, the move to another directory, and what the caller reads back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "FInfo.h"
#include "FNameEdit.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"

namespace {

// A door that records the digit counts it was asked for.
struct StandardName {
    StandardName(const QString& name = QStringLiteral("ABC_05_012")) {
        NameEditHooks::BuildStandardFileName = [this, name](int volume, int firstPage) {
            asked << QStringLiteral("%1,%2").arg(volume).arg(firstPage);
            return name;
        };
    }
    ~StandardName() { NameEditHooks::BuildStandardFileName = nullptr; }
    QStringList asked;
};

QString Standardized(const QString& name) {
    TFileNameEdit dialog;
    dialog.EditName->setText(name);
    dialog.BtnFileForPeriodical->click();
    return dialog.EditName->text();
}

}  // namespace

// Only the name part changes: the directory (up to the last "\" or ":")
// and the extension of the name part stay.
TEST(FileNameEdit, StandardNameReplacesTheNamePartOnly) {
    StandardName door;
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\scan\\p12.jpg", "D:\\scan\\ABC_05_012.jpg"},
        {"p12.jpg", "ABC_05_012.jpg"},
        {"D:p12.jpg", "D:ABC_05_012.jpg"},
        {"D:\\scan.v2\\p12", "D:\\scan.v2\\ABC_05_012"},
        {"E:\\a\\b.tar.gz", "E:\\a\\ABC_05_012.gz"},
        {"", "ABC_05_012"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Standardized(QLatin1String(name)), QLatin1String(expected)) << name;
    EXPECT_EQ(door.asked.value(0), QStringLiteral("2,3"));

    // A document without a standard name leaves the name alone.
    StandardName none{QString()};
    EXPECT_EQ(Standardized(QStringLiteral("D:\\scan\\p12.jpg")), QStringLiteral("D:\\scan\\p12.jpg"));
}

TEST(FileNameEdit, WithoutTheDoorPSaysItIsNotPresent) {
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    EXPECT_EQ(Standardized(QStringLiteral("D:\\scan\\p12.jpg")), QStringLiteral("D:\\scan\\p12.jpg"));
    EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("The standard file name is not present in this program.")});
}

// A right press on P asks both counts; a count that is not a number is
// reported, keeps its old value and ends the questions; they last for the run.
TEST(FileNameEdit, DigitCountsAreAskedOnARightPress) {
    StandardName door;
    ScriptedPrompts sp;
    TFileNameEdit dialog;
    sp.Input(QStringLiteral("4")).Input(QStringLiteral(" 1 "));
    dialog.BtnFileForPeriodicalMouseDown(Qt::RightButton);
    ASSERT_EQ(sp.Records().size(), 2);
    EXPECT_EQ(sp.Records()[0].caption, QStringLiteral("Standard file name"));
    EXPECT_EQ(sp.Texts(), (QStringList{QStringLiteral("Minimal length for Volume"),
                                       QStringLiteral("Minimal length for Fist page")}));
    dialog.BtnFileForPeriodicalMouseDown(Qt::LeftButton);  // asks nothing
    EXPECT_EQ(Standardized(QStringLiteral("x.jpg")), QStringLiteral("ABC_05_012.jpg"));
    EXPECT_EQ(door.asked.value(0), QStringLiteral("4,1"));

    sp.Input(QStringLiteral("two")).Message(Prompt::IdOK);
    dialog.BtnFileForPeriodicalMouseDown(Qt::RightButton);
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("'two' is not a valid integer value"));
    sp.Input(QStringLiteral("3")).InputCancel();  // Cancel keeps the preset
    QTest::mousePress(dialog.BtnFileForPeriodical, Qt::RightButton);
    EXPECT_EQ(VolumeDigits, 3);
    EXPECT_EQ(FirstPageDigits, 1);
    EXPECT_EQ(sp.Pending(), 0);
}

// The chosen directory replaces exactly the directory part the name has:
// a bare name or "D:name" keeps its first character.
TEST(FileNameEdit, DirectoryButtonMovesTheNameIntoTheChosenFolder) {
    struct Case {
        const char* name;
        const char* folder;  // "" cancels
        const char* expected;
    } cases[] = {
        {"D:\\scan\\p12.jpg", "E:\\new", "E:\\new\\p12.jpg"},
        {"p12.jpg", "E:\\new\\", "E:\\new\\p12.jpg"},
        {"D:p12.jpg", "E:\\new\\", "E:\\new\\p12.jpg"},
        {"D:\\scan\\p12.jpg", "D:\\scan\\", "D:\\scan\\p12.jpg"},
        {"D:\\scan\\p12.jpg", "d:\\SCAN", "D:\\scan\\p12.jpg"},
        {"D:\\scan\\p12.jpg", "", "D:\\scan\\p12.jpg"},
    };
    for (const Case& c : cases) {
        ScriptedPrompts sp;
        sp.Folder(QLatin1String(c.folder));
        TFileNameEdit dialog;
        dialog.ShowDirButton(true);
        dialog.EditName->setText(QLatin1String(c.name));
        dialog.BtnDir->click();
        EXPECT_EQ(dialog.EditName->text(), QLatin1String(c.expected)) << c.name << " " << c.folder;
        EXPECT_EQ(sp.Records().value(0).caption, QStringLiteral("Select destination directory"));
    }
}

// What the caller sees: the texts, the buttons shown, the result and the
// name after OK, and the width kept in the settings store.
TEST(FileNameEdit, CallerShowsItModallyAndTheWidthIsKept) {
    TFormInfo info;
    FormInfo = &info;
    ASSERT_TRUE(info.OpenSettingsKey(QStringLiteral("Lumivardex"), QStringLiteral("1.1.0.0")));
    {
        int none = 0;
        EXPECT_FALSE(info.RegReadInt(QStringLiteral("FileNameEdit_Width"), none));
        TFileNameEdit dialog;
        EXPECT_EQ(FileNameEdit, &dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File name edit"));
        EXPECT_EQ(dialog.CB_ListPosition->text(), QStringLiteral("do not change position in the list"));
        EXPECT_TRUE(dialog.BtnDir->isHidden());
        EXPECT_FALSE(dialog.BtnFileForPeriodical->isHidden());
        EXPECT_FALSE(dialog.CB_ListPosition->isHidden());
        const int designed = dialog.width();
        ScriptedPrompts sp;
        sp.Modal([](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("EditName"))->setText(QStringLiteral("E:\\b.jpg"));
            d->findChild<QCheckBox*>(QStringLiteral("CB_ListPosition"))->setChecked(true);
            d->resize(d->width() + 50, d->height());
            d->show();
            return static_cast<int>(Prompt::IdOK);
        });
        sp.ModalClick(QStringLiteral("BtnCancel"));
        EXPECT_EQ(dialog.RunModal(), Prompt::IdOK);
        EXPECT_EQ(dialog.EditName->text(), QStringLiteral("E:\\b.jpg"));
        EXPECT_TRUE(dialog.CB_ListPosition->isChecked());
        EXPECT_EQ(dialog.RunModal(), Prompt::IdCancel);
        int stored = 0;
        EXPECT_TRUE(info.RegReadInt(QStringLiteral("FileNameEdit_Width"), stored));
        EXPECT_EQ(stored, designed + 50);

        dialog.ShowDirButton(true);
        EXPECT_FALSE(dialog.BtnDir->isHidden());
        EXPECT_TRUE(dialog.CB_ListPosition->isHidden());
    }
    EXPECT_EQ(FileNameEdit, nullptr);
    int stored = 0;
    ASSERT_TRUE(info.RegReadInt(QStringLiteral("FileNameEdit_Width"), stored));
    TFileNameEdit again;
    EXPECT_EQ(again.width(), stored);
    again.reject();  // Esc or the window's close: Cancel
    EXPECT_EQ(again.result(), Prompt::IdCancel);
    FormInfo = nullptr;
}
