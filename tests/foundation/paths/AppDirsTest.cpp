// The application data directory and its prompts, the common-files
// directory under the maker's key, shared settings files, system queries.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include "AppDirs.h"
#include "DialogAnswers.h"
#include "FInfo.h"
#include "PathUnit.h"
#include "Registry.h"
#include "TestSupport.h"

using answers::answerDirectory;
using answers::chooseCase;

namespace {

// The user's data directory in the Windows form, as the shell folder gives it.
QString dataHome() { return GetShellFolderPath(CSIDL_LOCAL_APPDATA); }
// Turns a Windows-form path into the native form that QDir and QFile accept; the fixture needs it
// because the code under test takes and returns Windows-form strings.
QString nativeOf(const QString& win) { return PathUnit::toNative(win); }

// Each test installs a fresh TFormInfo as the global FormInfo, so the tests can read back what
// GetAppDataDirectory stored under "AppDataDirectory". def is the default candidate: the shell
// data folder plus the application name, ending in a backslash.
struct AppDataFixture : ::testing::Test {
    TestDir tmp;
    TFormInfo* info = nullptr;
    QString def;
    void SetUp() override {
        info = new TFormInfo;
        FormInfo = info;
        def = dataHome() + QStringLiteral("Lumivardex\\");
    }
    void TearDown() override { delete info; }
    // Creates the default directory and writes the redirection file target.dir into it, one line
    // ended by CRLF. The ASSERT returns only from this helper, so a failed open does not stop the
    // calling test.
    void writeTarget(const QByteArray& line) {
        QDir().mkpath(nativeOf(dataHome()) + QStringLiteral("/Lumivardex"));
        QFile f(nativeOf(dataHome()) + QStringLiteral("/Lumivardex/target.dir"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line + "\r\n");
    }
    QString targetPath() const { return nativeOf(dataHome()) + QStringLiteral("/Lumivardex/target.dir"); }
};

}  // namespace

// The shell folder ends in a backslash and is not in native form. Converting it gives the Qt
// generic data location plus a slash. An unknown folder id such as 9999 gives an empty string.
TEST(AppDirs, ShellFolderIsTheUserDataDirectoryInWindowsForm) {
    const QString native = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString local = GetShellFolderPath(CSIDL_LOCAL_APPDATA);
    EXPECT_TRUE(local.endsWith(u'\\'));
    EXPECT_FALSE(PathUnit::isNativePath(local));
    EXPECT_EQ(PathUnit::toNative(local), native + u'/');
    EXPECT_EQ(GetShellFolderPath(9999), QString());
}

// Each folder is removed before the query, so the test checks that GetShellFolderPath makes a
// missing folder rather than just naming it. The native path is printed on failure to show which
// folder failed.
TEST(AppDirs, ApplicationDataFoldersExistOnANewAccount) {
    for (int csidl : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA}) {
        const QStandardPaths::StandardLocation where =
            csidl == CSIDL_APPDATA ? QStandardPaths::GenericConfigLocation : QStandardPaths::GenericDataLocation;
        const QString native = QStandardPaths::writableLocation(where);
        QDir(native).removeRecursively();
        EXPECT_TRUE(PathUnit::directoryExists(GetShellFolderPath(csidl))) << native.toStdString();
    }
}

TEST(AppDirs, ShortVersion) {
    const QList<QPair<QString, QString>> cases = {
        {"1.1.2023.2", "1.1.0.0"}, {"10.20.30", "10.20.0.0"}, {"7", "7"}, {".5.1", ".5.1"},
        {"", ""},                  {"7.5", "7.5.0.0"},        {"7.", "7.0.0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortVersionOf(c.first), c.second) << c.first.toStdString();
}

// When the default already exists it is returned and stored in FormInfo, and no prompt is
// recorded.
TEST_F(AppDataFixture, ExistingDefaultIsTakenWithoutAsking) {
    QDir().mkpath(nativeOf(def));
    ScriptedPrompts sp;
    EXPECT_EQ(GetAppDataDirectory(QStringLiteral("Lumivardex")), def);
    EXPECT_EQ(info->InfoValue(QStringLiteral("AppDataDirectory")), def);
    EXPECT_TRUE(sp.Records().isEmpty());
}

// Runs twice. Choosing item 0 (Create) creates the default, and so does cancelling the choice
// dialog, whatever item was selected. Both runs record the "does not exist" message first and the
// choice dialog second, with the candidate as the dialog's title.
TEST_F(AppDataFixture, MissingDefaultIsCreatedOnRequestOrOnCancel) {
    for (bool cancel : {false, true}) {
        QDir(nativeOf(def)).removeRecursively();
        QDir().mkpath(nativeOf(dataHome()));
        ScriptedPrompts sp;
        QStringList items;
        QString title;
        // The message box is answered with OK, then the choice dialog; chooseCase copies the
        // offered items and the title into the locals.
        sp.Message(Prompt::IdOK).Modal(chooseCase(cancel ? 2 : 0, cancel, &items, &title));
        EXPECT_EQ(GetAppDataDirectory(QStringLiteral("Lumivardex")), def);
        EXPECT_TRUE(QFileInfo(nativeOf(def)).isDir());
        ASSERT_EQ(sp.Records().size(), 2);
        EXPECT_EQ(sp.Records()[0].text,
                  QStringLiteral("Application data directory ") + nativeOf(def) + " does not exist.");
        EXPECT_EQ(sp.Records()[1].caption, QStringLiteral("Application data directory"));
        EXPECT_EQ(title, def);
        // The default itself is not offered a second time.
        EXPECT_EQ(items, QStringList({"Create", "Select", "Application terminate"}));
        // A cancel never sets the terminate flag, even with item 2 selected.
        EXPECT_FALSE(AppTerminateRequested);
    }
}

// A target.dir line naming an existing directory redirects the result there; the written path has
// no trailing backslash, and the returned one has one added.
TEST_F(AppDataFixture, TargetFileRedirectsAndGetsABackslash) {
    tmp.mkdir(QStringLiteral("data"));
    QString target = tmp.winFile(QStringLiteral("data"));
    ASSERT_FALSE(target.endsWith(u'\\'));
    writeTarget(target.toUtf8());
    ScriptedPrompts sp;
    EXPECT_EQ(GetAppDataDirectory(QStringLiteral("Lumivardex")), target + u'\\');
}

// The target is missing, so the default path is offered as item 3; it is listed only because it
// differs from the candidate. Choosing it deletes target.dir, creates the default and does not
// create the missing target.
TEST_F(AppDataFixture, MissingTargetOffersTheDefaultWhichRemovesTheRedirection) {
    const QString missing = tmp.winFile(QStringLiteral("gone")) + u'\\';
    writeTarget(missing.toUtf8());
    ScriptedPrompts sp;
    QStringList items;
    sp.Message(Prompt::IdOK).Modal(chooseCase(3, false, &items));
    EXPECT_EQ(GetAppDataDirectory(QStringLiteral("Lumivardex")), def);
    EXPECT_EQ(items, QStringList({"Create", "Select", "Application terminate", def}));
    EXPECT_FALSE(QFile::exists(targetPath()));
    EXPECT_TRUE(QFileInfo(nativeOf(def)).isDir());
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("gone"))));
}

// With no default and no target file, the user picks Select (item 1) and then a directory. The
// choice is returned with a backslash, written with a backslash and CRLF into target.dir in the
// newly made default, and stored in FormInfo.
TEST_F(AppDataFixture, SelectWritesTheChoiceIntoTargetFile) {
    tmp.mkdir(QStringLiteral("chosen"));
    const QString chosen = tmp.winFile(QStringLiteral("chosen"));
    QDir().mkpath(nativeOf(dataHome()));
    ScriptedPrompts sp;
    QString started, caption;
    sp.Message(Prompt::IdOK).Modal(chooseCase(1)).Modal(answerDirectory(chosen, false, &started, &caption));
    EXPECT_EQ(GetAppDataDirectory(QStringLiteral("Lumivardex")), chosen + u'\\');
    EXPECT_EQ(caption, QStringLiteral("Application data directory"));
    // The prompt starts at what exists of the missing default.
    EXPECT_EQ(started, dataHome());
    // The default directory is made to hold the redirection.
    ASSERT_TRUE(QFile::exists(targetPath()));
    QFile f(targetPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), chosen + QStringLiteral("\\\r\n"));
    EXPECT_EQ(info->InfoValue(QStringLiteral("AppDataDirectory")), chosen + u'\\');
}

// Select is chosen and the picker is cancelled, which deletes target.dir and leaves an empty
// candidate. The loop then asks again with that empty candidate, and Terminate (item 2) returns it
// as an empty string.
TEST_F(AppDataFixture, CancelledSelectDeletesTargetAndAsksAgainForEmptyCandidate) {
    writeTarget(tmp.winFile(QStringLiteral("gone")).toUtf8());
    ScriptedPrompts sp;
    QString secondTitle;
    sp.Message(Prompt::IdOK)
        .Modal(chooseCase(1))
        .Modal(answerDirectory({}, true))
        .Message(Prompt::IdOK)
        .Modal(chooseCase(2, false, nullptr, &secondTitle));
    // An empty candidate stays empty; it is not the root directory.
    EXPECT_EQ(GetAppDataDirectory(QStringLiteral("Lumivardex")), QString());
    EXPECT_FALSE(QFile::exists(targetPath()));
    // Records are the first message, the choice, the picker, then this second message; the empty
    // path leaves two spaces in the text.
    EXPECT_EQ(sp.Records()[3].text, QStringLiteral("Application data directory  does not exist."));
    EXPECT_EQ(secondTitle, QString());
    EXPECT_TRUE(AppTerminateRequested);
}

// Terminate returns the default candidate as it stands. It does not create the directory, and
// FormInfo gets no value.
TEST_F(AppDataFixture, TerminateReturnsTheUnresolvedCandidateAtOnce) {
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK).Modal(chooseCase(2));
    EXPECT_EQ(GetAppDataDirectory(QStringLiteral("Lumivardex")), def);
    EXPECT_TRUE(AppTerminateRequested);
    EXPECT_FALSE(QFileInfo::exists(nativeOf(def)));
    EXPECT_EQ(info->InfoValue(QStringLiteral("AppDataDirectory")), QString());
}

// Directory a is made and removed so that the parent of a\b is known to be absent and Create (item
// 0) fails. The message and the choice are then shown again, and item 3, the default, ends the
// loop. Pending() of 0 shows that every scripted answer was used.
TEST_F(AppDataFixture, FailedCreateAsksAgain) {
    // The parent of the redirection target is missing, so one level cannot be made.
    const QString deep = tmp.winFile(QStringLiteral("a\\b")) + u'\\';
    writeTarget(deep.toUtf8());
    tmp.mkdir(QStringLiteral("a"));
    QDir(tmp.file(QStringLiteral("a"))).removeRecursively();
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK).Modal(chooseCase(0)).Message(Prompt::IdOK).Modal(chooseCase(3));
    EXPECT_EQ(GetAppDataDirectory(QStringLiteral("Lumivardex")), def);
    EXPECT_EQ(sp.Pending(), 0);
}

// ---- common-files directory ----

namespace {

// Both registry roots are moved into the test directory so key reads and writes stay there.
// InfoAutoCloseTime is cleared so each test can see whether GetCommonFilesDirectory sets it.
struct CommonFixture : ::testing::Test {
    TestDir tmp;
    void SetUp() override {
        RegistryKey::SetRootDirectory(RegistryKey::LocalMachine, tmp.file(QStringLiteral("machine")));
        RegistryKey::SetRootDirectory(RegistryKey::CurrentUser, tmp.file(QStringLiteral("user")));
        InfoAutoCloseTime = 0;
    }
    // The maker's key under the machine root is opened on first use and kept open for later reads
    // and writes.
    RegistryKey& makerKey() {
        if (!key.IsOpen()) key.Open(RegistryKey::LocalMachine, QStringLiteral("\\Software\\QRX"), true);
        return key;
    }
    RegistryKey key;
};

}  // namespace

// When the path ends in QRX\App\, that tail is replaced by CommonFilesQRX. Any other path gets
// CommonFilesQRX appended, with or without a trailing backslash. The QRX match is case-sensitive,
// so lower-case qrx falls to the second rule.
TEST(AppDirs, DefaultCommonFilesDirectory) {
    const QList<QPair<QString, QString>> cases = {
        {"C:\\Prog\\QRX\\App\\", "C:\\Prog\\CommonFilesQRX"},
        {"C:\\Tools\\App\\", "C:\\Tools\\App\\CommonFilesQRX"},
        {"C:\\Tools\\App", "C:\\Tools\\App\\CommonFilesQRX"},
        {"C:\\prog\\qrx\\App\\", "C:\\prog\\qrx\\App\\CommonFilesQRX"},  // exact case only
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultCommonFilesDirectory(c.first), c.second) << c.first.toStdString();
}

// A stored CommonPath that exists is returned with a backslash and no prompt, and
// LibrarySearchDirectory gets it without one. A missing AutoCloseInfoForm value is taken as 10 and
// written to the key.
TEST_F(CommonFixture, StoredCommonPathIsTakenAndAutoCloseTimeDefaultsToTen) {
    tmp.mkdir(QStringLiteral("common"));
    const QString common = tmp.winFile(QStringLiteral("common"));
    makerKey().WriteString(QStringLiteral("CommonPath"), common);
    ScriptedPrompts sp;
    EXPECT_EQ(GetCommonFilesDirectory(tmp.winFile(QStringLiteral("bin\\Lumivardex"))), common + u'\\');
    EXPECT_EQ(LibrarySearchDirectory, common);
    EXPECT_EQ(InfoAutoCloseTime, 10);
    int written = 0;
    EXPECT_TRUE(makerKey().ReadInteger(QStringLiteral("AutoCloseInfoForm"), written));
    EXPECT_EQ(written, 10);
    EXPECT_TRUE(sp.Records().isEmpty());
}

// The stored path no longer exists, so the default derived from the executable's directory is
// offered in a picker that opens at it. The executable path is given in native form here. The
// confirmed directory is written as CommonPath, and the stored AutoCloseInfoForm of 0 is kept.
TEST_F(CommonFixture, DerivedDefaultIsConfirmedAndStored) {
    tmp.mkdir(QStringLiteral("QRX/App"));
    tmp.mkdir(QStringLiteral("CommonFilesQRX"));
    makerKey().WriteInteger(QStringLiteral("AutoCloseInfoForm"), 0);
    // A stored directory that no longer exists counts as none.
    makerKey().WriteString(QStringLiteral("CommonPath"), tmp.winFile(QStringLiteral("vanished")));
    ScriptedPrompts sp;
    QString started, caption;
    const QString confirmed = tmp.winFile(QStringLiteral("CommonFilesQRX"));
    sp.Modal(answerDirectory(confirmed, false, &started, &caption));
    EXPECT_EQ(GetCommonFilesDirectory(PathUnit::toNative(tmp.winFile(QStringLiteral("QRX\\App"))) +
                                      QStringLiteral("/Lumivardex")),
              confirmed + u'\\');
    EXPECT_EQ(started, confirmed);
    EXPECT_EQ(caption, QStringLiteral("Common QRX directory"));
    QString stored;
    EXPECT_TRUE(makerKey().ReadString(QStringLiteral("CommonPath"), stored));
    EXPECT_EQ(stored, confirmed);
    EXPECT_EQ(InfoAutoCloseTime, 0);
}

// The default App\CommonFilesQRX is missing, so the picker opens at its nearest existing ancestor;
// a cancel returns an empty string.
TEST_F(CommonFixture, CancelGivesAnEmptyDirectoryNotARoot) {
    tmp.mkdir(QStringLiteral("Tools/App"));
    ScriptedPrompts sp;
    QString started;
    sp.Modal(answerDirectory({}, true, &started));
    EXPECT_EQ(GetCommonFilesDirectory(tmp.winFile(QStringLiteral("Tools\\App\\Lumivardex"))), QString());
    // App\CommonFilesQRX does not exist: the prompt starts at what does.
    EXPECT_EQ(started, tmp.winFile(QStringLiteral("Tools\\App")) + u'\\');
}

// Both roots lie under /dev/null, where no key can be opened. The picker is still shown and its
// answer returned, and the auto-close time still falls back to 10.
TEST_F(CommonFixture, WithoutAnyKeyTheDefaultIsStillAskedAndNothingWritten) {
    RegistryKey::SetRootDirectory(RegistryKey::LocalMachine, QStringLiteral("/dev/null/machine"));
    RegistryKey::SetRootDirectory(RegistryKey::CurrentUser, QStringLiteral("/dev/null/user"));
    tmp.mkdir(QStringLiteral("mine"));
    ScriptedPrompts sp;
    sp.Modal(answerDirectory(tmp.winFile(QStringLiteral("mine"))));
    EXPECT_EQ(GetCommonFilesDirectory(tmp.winFile(QStringLiteral("App\\Lumivardex"))),
              tmp.winFile(QStringLiteral("mine")) + u'\\');
    EXPECT_EQ(InfoAutoCloseTime, 10);
}

// While the user has no copy, a lookup with true falls back to CommonPath. With false it gives the
// path in the user's CommonFilesQRX folder, which exists after these lookups. Once the file exists
// there, true also returns the user's copy.
TEST_F(CommonFixture, FindCommonFilePrefersTheUsersCopy) {
    CommonPath = tmp.winPath();
    const QString folder = GetShellFolderPath(CSIDL_LOCAL_APPDATA) + QStringLiteral("CommonFilesQRX\\");
    QDir().mkpath(PathUnit::toNative(GetShellFolderPath(CSIDL_LOCAL_APPDATA)));
    EXPECT_EQ(FindCommonFile(QStringLiteral("MSSqlODBC.ini"), true), CommonPath + QStringLiteral("MSSqlODBC.ini"));
    EXPECT_TRUE(PathUnit::directoryExists(folder));
    EXPECT_EQ(FindCommonFile(QStringLiteral("MSSqlODBC.ini"), false), folder + QStringLiteral("MSSqlODBC.ini"));
    QFile f(PathUnit::toNative(folder) + QStringLiteral("/MSSqlODBC.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(FindCommonFile(QStringLiteral("MSSqlODBC.ini"), true), folder + QStringLiteral("MSSqlODBC.ini"));
}

// When no address is found, ip is cleared and host keeps its old value. Otherwise host is replaced
// and ip is a dotted four-number address.
TEST(AppDirs, HostAndUser) {
    QString host = QStringLiteral("before");
    QString ip = QStringLiteral("stale");
    GetHostNameAndIP(host, ip);
    if (ip.isEmpty()) {
        EXPECT_EQ(host, QStringLiteral("before"));
    } else {
        EXPECT_NE(host, QStringLiteral("before"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(ip).hasMatch()) << ip.toStdString();
    }
    ScriptedPrompts sp;
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
}
