// The FTP session window against a pyftpdlib server on 127.0.0.1: listing,
// the page table and its lock, pages fetched on first view through the
// control panel, page texts sent back, disconnecting, names that would leave
// the mirror, a server that goes away, and the settings file.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <functional>

#include "FImPanel.h"
#include "FImages.h"
#include "FOpenFTP.h"
#include "LocalServers.h"
#include "NetTransfer.h"
#include "PageFiles.h"
#include "PathUnit.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"

namespace {

QStringList itemsOf(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct FtpSession : ::testing::Test {
    FtpSession() {
        saved = NetTransfer::settings();
        NetTransfer::settings().connectTimeoutMs = 2000;
        NetTransfer::settings().lowSpeedTimeSec = 2;
        remote.write("images.dbf", "table v1");
        remote.write("images.dbt", "memo v1");
        remote.write("readme.txt", "hello");
        remote.mkdir("v1.0");  // a folder with a dot counts as a file
        remote.mkdir("pages");
        PageFiles::WriteJpeg(remote.file("pages/p001.jpg"), PageFiles::Quadrants(40, 30));
        PageFiles::WriteJpeg(remote.file("pages/p002.jpg"), PageFiles::Quadrants(40, 30));
        remote.write("pages/p001.txt", "text of page one");
        remote.write("pages/p0011.txt", "a page name that merely begins alike");
    }
    ~FtpSession() override {
        delete w.data();
        delete FormImages;
        NetTransfer::settings() = saved;
    }
    void open(const QStringList& options = {}) {
        ASSERT_TRUE(ftp.StartFtp(remote.path(), options));
        w = new TFormOpenFTP;
        w->DefaultLocalDir = settingsDir.winPath();
        w->FormActivate();
        w->cbFTPSessionName->setEditText("s1");
        w->EditHost->setText(ftp.Host());
        w->EditUser->setText("user");
        w->EditPsw->setText("secret");
        w->EditDir->setText(local.winPath());
    }
    QString mirror(const QString& sub = {}) const { return local.file("ftp/s1/" + sub); }
    // Connected, in the remote folder "pages", its JPEG pages shown: the
    // panel that lists them, null when the image window did not come.
    TFormImPanel* showPages() {
        w->cbImageType->setCurrentText("JPG");
        w->btnConnect->click();
        w->FTPdirList->setCurrentRow(0);
        w->FTPdirListDblClick();
        w->btnShowClick();
        return FormImages ? FormImages->Panel : nullptr;
    }
    static QStringList pagesOf(const TFormImPanel* panel) {
        QStringList pages;
        for (int i = 0; i < panel->PageList->count(); ++i) pages << panel->PageList->itemText(i);
        return pages;
    }
    NetTransfer::Settings saved;
    TestDir remote, local, settingsDir;
    LocalServer ftp;
    QPointer<TFormOpenFTP> w;
};

}  // namespace

TEST_F(FtpSession, ConnectListsTakesTheTableAndLocksItUntilDisconnect) {
    open();
    w->btnConnect->click();
    ASSERT_TRUE(w->FTP->Connected());
    EXPECT_EQ(itemsOf(w->FTPdirList), QStringList{"pages"});
    EXPECT_EQ(itemsOf(w->FTPfileList), (QStringList{"images.dbf", "images.dbt", "images.lck", "readme.txt", "v1.0"}));
    EXPECT_EQ(filesIn(mirror()), (QStringList{"images.dbf", "images.dbt", "images.lck"}));
    EXPECT_EQ(local.read("ftp/s1/images.dbf"), "table v1");
    EXPECT_EQ(w->LockFileName, "images.lck");
    const QString lock = QString::fromUtf8(remote.read("images.lck"));
    for (const char* key : {"Application=", "IP=", "Host=", "WinUser=", "DateTime="})
        EXPECT_TRUE(lock.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(w->btnConnect->isEnabled());
    EXPECT_FALSE(w->EditHost->isEnabled());
    EXPECT_TRUE(w->btnDisconnect->isEnabled());
    EXPECT_FALSE(w->PanelList->isHidden());

    // Closing the window keeps the lock and, while it is held, the mirror.
    w->cbClear->setChecked(true);
    EXPECT_TRUE(w->FormCloseQuery());
    EXPECT_TRUE(QFile::exists(remote.file("images.lck")));
    EXPECT_EQ(filesIn(mirror()).size(), 3);

    w->btnDisconnect->click();
    EXPECT_FALSE(w->FTP->Connected());
    EXPECT_FALSE(QFile::exists(remote.file("images.lck")));
    EXPECT_TRUE(filesIn(mirror()).isEmpty());  // "Finally clear"
    EXPECT_EQ(remote.read("images.dbf"), "table v1");  // unchanged, not sent
    EXPECT_TRUE(w->btnConnect->isEnabled());
    EXPECT_TRUE(w->PanelList->isHidden());
}

// The local folder typed the Linux way: the mirror lies inside it.
TEST_F(FtpSession, ALocalFolderTypedTheLinuxWayHoldsTheMirror) {
    open();
    w->EditDir->setText(local.path());
    w->btnConnect->click();
    ASSERT_TRUE(w->FTP->Connected());
    EXPECT_EQ(filesIn(mirror()), (QStringList{"images.dbf", "images.dbt", "images.lck"}));
    EXPECT_EQ(QDir(local.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"ftp"});
    w->btnDisconnect->click();
}

TEST_F(FtpSession, AForeignLockTurnsSynchronisingOffAndIsLeftAlone) {
    remote.write("images.lck", "WinUser=someone else");
    open();
    w->cbSynchronize->setChecked(true);
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    w->btnConnect->click();
    EXPECT_EQ(prompts.Texts(), QStringList{"Database table of images is locked. Synchronization is not allowed!"});
    EXPECT_FALSE(w->cbSynchronize->isChecked());
    EXPECT_TRUE(w->LockFileName.isEmpty());
    w->btnDisconnect->click();
    EXPECT_EQ(remote.read("images.lck"), "WinUser=someone else");

    // A folder without a page table is shown without any lock.
    QFile::remove(remote.file("images.lck"));
    QFile::remove(remote.file("images.dbf"));
    QFile::remove(remote.file("images.dbt"));
    w->btnConnect->click();
    EXPECT_TRUE(w->LockFileName.isEmpty());
    EXPECT_FALSE(QFile::exists(remote.file("images.lck")));
}

TEST_F(FtpSession, ALockThatCannotBeSentIsStillCountedAsOwn) {
    open({"--readonly"});
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK).Message(Prompt::IdOK);
    w->btnConnect->click();
    ASSERT_EQ(prompts.Texts().size(), 2);
    EXPECT_EQ(prompts.Texts().last(), "Cannot lock remote database!");
    EXPECT_EQ(w->LockFileName, "images.lck");
    EXPECT_TRUE(w->FTP->Connected());
    // Deleting the remote lock fails with the server's word, and the
    // disconnect ends there.
    prompts.Message(Prompt::IdOK);
    w->btnDisconnect->click();
    EXPECT_EQ(prompts.Records().last().caption, Prompt::TypeCaption(Prompt::DlgType::Error));
    EXPECT_TRUE(w->FTP->Connected());
    EXPECT_EQ(prompts.Pending(), 0);
}

TEST_F(FtpSession, FoldersAreEnteredAndLeft) {
    open();
    w->btnConnect->click();
    w->FTPdirList->setCurrentRow(0);
    w->FTPdirListDblClick();
    EXPECT_EQ(w->RemoteDir, "\\pages\\");
    EXPECT_EQ(w->FTPParentDir->text(), "pages");
    EXPECT_EQ(itemsOf(w->FTPfileList), (QStringList{"p001.jpg", "p001.txt", "p0011.txt", "p002.jpg"}));
    EXPECT_TRUE(itemsOf(w->FTPdirList).isEmpty());
    w->FTPfileList->setCurrentRow(0);
    w->FTPfileListClick();
    EXPECT_TRUE(w->LabelFileInfo->text().contains("p001.jpg")) << w->LabelFileInfo->text().toStdString();

    w->btnDirUpClick();
    EXPECT_EQ(w->RemoteDir, "\\");
    EXPECT_EQ(w->FTPParentDir->text(), "");
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    w->btnDirUpClick();
    EXPECT_EQ(prompts.Texts(), QStringList{"It is the highest FTP directory level."});

    QDir(remote.file("pages")).removeRecursively();
    w->FTPdirList->setCurrentRow(0);
    prompts.Message(Prompt::IdOK);
    w->FTPdirListDblClick();
    EXPECT_EQ(prompts.Texts().last(), "FTP directory pages does not exist!");
    EXPECT_EQ(w->RemoteDir, "\\");
    EXPECT_TRUE(w->FTP->Connected());
}

TEST_F(FtpSession, ShowListsRemotePagesAndFetchesEachOnFirstView) {
    open();
    TFormImPanel* panel = showPages();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->FTPSession, static_cast<TPageSession*>(w.data()));
    EXPECT_EQ(panel->PageDirectory, local.winPath() + "ftp\\s1\\pages\\");
    EXPECT_EQ(pagesOf(panel), (QStringList{"", "p001.jpg", "p002.jpg"}));
    // The viewer opens on the first page, fetched for that view; the other
    // waits for its own.
    EXPECT_EQ(panel->PageList->currentIndex(), 1);
    EXPECT_EQ(filesIn(mirror("pages")), (QStringList{"p001.jpg", "p001.txt"}));
    EXPECT_TRUE(panel->ShowCurrentPage(nullptr));
    EXPECT_EQ(filesIn(mirror("pages")), (QStringList{"p001.jpg", "p001.txt"}));
    EXPECT_EQ(local.read("ftp/s1/pages/p001.jpg"), remote.read("pages/p001.jpg"));

    // A page that vanished from the server is not shown.
    QFile::remove(remote.file("pages/p002.jpg"));
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    panel->PageList->setCurrentIndex(2);
    EXPECT_FALSE(panel->ShowCurrentPage(nullptr));
    EXPECT_TRUE(w->FTP->Connected());
    EXPECT_EQ(filesIn(mirror("pages")), (QStringList{"p001.jpg", "p001.txt"}));
}

// Remote pages named as cameras name them are listed, fetched with their
// texts and sent back like any other; a name that begins with a drive is
// left out of the page list and counted with the directory's pages.
TEST_F(FtpSession, PagesNamedWithAColonAreListedFetchedAndSentBack) {
    PageFiles::WriteJpeg(remote.file("pages/10:30.jpg"), PageFiles::Quadrants(40, 30));
    remote.write("pages/10:30.txt", "half past ten");
    PageFiles::WriteJpeg(remote.file("pages/C:x.jpg"), PageFiles::Quadrants(40, 30));
    open();
    TFormImPanel* panel = showPages();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(pagesOf(panel), (QStringList{"", "10:30.jpg", "p001.jpg", "p002.jpg"}));
    EXPECT_EQ(panel->LeftOutPages, 1);
    EXPECT_EQ(local.read("ftp/s1/pages/10:30.jpg"), remote.read("pages/10:30.jpg"));
    EXPECT_EQ(local.read("ftp/s1/pages/10:30.txt"), "half past ten");
    local.write("ftp/s1/pages/10:30.txt", "changed here");
    EXPECT_EQ(w->UploadMatching("10:30.*"), 2);
    EXPECT_EQ(remote.read("pages/10:30.txt"), "changed here");
}

// Once the session lets go of the viewer (Disconnect, its window closed, or
// a Bitmap view opened from another window while it stays connected), each
// later view lists the pages of its own directory: a TIFF document its TIFF
// page, a folder of three pages all three, not the FTP folder's two names.
TEST_F(FtpSession, AViewerTheSessionLetGoListsItsOwnDirectory) {
    TestDir docs;
    docs.mkdir("docs");
    docs.mkdir("scan");
    for (const char* page : {"docs/p001.jpg", "docs/p002.jpg", "docs/p003.jpg"})
        PageFiles::WriteJpeg(docs.file(page), PageFiles::Quadrants(40, 30));
    PageFiles::WriteTiff(docs.file("scan/scan.tif"), PageFiles::Quadrants(40, 30), PageFiles::TiffKind::Rgb8);
    QWidget mainWindow;  // the caller of a Bitmap view from the main window
    const auto pagesListed = [] {
        QStringList pages;
        for (int i = 0; i < FormImages->Panel->PageList->count(); ++i) pages << FormImages->Panel->PageList->itemText(i);
        return pages;
    };
    const std::pair<const char*, std::function<void()>> lettingGo[] = {
        {"Disconnect", [this] { w->btnDisconnect->click(); }},
        {"the session window closed", [this] { w->close(); }},
        {"a view from another window", [] {}},
    };
    // A folder with no page table: no lock is taken, and Disconnect ends
    // the session in whatever folder it stands.
    for (const char* table : {"images.dbf", "images.dbt"}) QFile::remove(remote.file(table));
    open();
    w->cbImageType->setCurrentText("JPG");
    for (const auto& [how, letGo] : lettingGo) {
        SCOPED_TRACE(how);
        w->show();
        w->btnConnect->click();
        ASSERT_TRUE(w->FTP->Connected());
        w->FTPdirList->setCurrentRow(0);
        w->FTPdirListDblClick();
        w->btnShowClick();
        ASSERT_EQ(pagesListed(), (QStringList{"", "p001.jpg", "p002.jpg"}));
        letGo();

        ScriptedPrompts prompts;
        prompts.Message(Prompt::IdOK).Message(Prompt::IdOK);  // each view's information box
        FormImages->ShowPages(docs.winFile("scan"), "TIF", &mainWindow);
        EXPECT_EQ(pagesListed(), (QStringList{"", "scan.tif"}));
        EXPECT_EQ(FormImages->CurrentPageName(), "scan.tif");
        FormImages->ShowPages(docs.winFile("docs"), "JPG", &mainWindow);
        EXPECT_EQ(pagesListed(), (QStringList{"", "p001.jpg", "p002.jpg", "p003.jpg"}));
        EXPECT_EQ(FormImages->Panel->FTPSession, nullptr);
        EXPECT_EQ(FormImages->LinkedSession, nullptr);
        EXPECT_EQ(prompts.Pending(), 0);
        if (w->FTP->Connected()) w->btnDisconnect->click();
    }
    // The session links the viewer again when it shows its pages anew.
    w->btnConnect->click();
    w->FTPdirList->setCurrentRow(0);
    w->FTPdirListDblClick();
    w->btnShowClick();
    EXPECT_EQ(FormImages->Panel->FTPSession, static_cast<TPageSession*>(w.data()));
    EXPECT_EQ(pagesListed(), (QStringList{"", "p001.jpg", "p002.jpg"}));
    // A directory picked in the panel is listed from the disk.
    ScriptedPrompts picked;
    picked.Folder(docs.winFile("docs")).ModalClick("RB_JPG");  // the directory, then its raster type
    FormImages->Panel->Directory1Click();
    EXPECT_EQ(pagesListed(), (QStringList{"", "p001.jpg", "p002.jpg", "p003.jpg"}));
    w->btnDisconnect->click();
}

TEST_F(FtpSession, PageTextsGoBackOnlyWhileSynchronising) {
    open();
    w->btnConnect->click();
    w->FTPdirList->setCurrentRow(0);
    w->FTPdirListDblClick();
    w->btnShowClick();
    TFormImPanel* panel = FormImages->Panel;
    local.write("ftp/s1/pages/p001.txt", "edited text");
    local.write("ftp/s1/pages/p002.txt", "new text");
    panel->UploadToSession(PathUnit::fromNative(mirror("pages/p001.txt")));
    EXPECT_EQ(remote.read("pages/p001.txt"), "text of page one");

    w->cbSynchronize->setChecked(true);
    panel->UploadToSession(PathUnit::fromNative(mirror("pages/p001.txt")));
    panel->UploadToSession(PathUnit::fromNative(mirror("pages/p002.txt")));
    EXPECT_EQ(remote.read("pages/p001.txt"), "edited text");
    EXPECT_EQ(remote.read("pages/p002.txt"), "new text");
    EXPECT_TRUE(itemsOf(w->FTPfileList).contains("p002.txt"));
    panel->DeleteInSession(PathUnit::fromNative(mirror("pages/p002.txt")));
    EXPECT_FALSE(QFile::exists(remote.file("pages/p002.txt")));
    EXPECT_FALSE(itemsOf(w->FTPfileList).contains("p002.txt"));
    // Nothing of a send is left under another name.
    EXPECT_EQ(filesIn(remote.file("pages")), (QStringList{"p001.jpg", "p001.txt", "p0011.txt", "p002.jpg"}));
}

TEST_F(FtpSession, DisconnectSendsAChangedTableOrAsksBeforeDroppingIt) {
    open();
    w->btnConnect->click();
    {
        // The mirror's "images.dbf" here is no dBase table: the image
        // window names it and shows the pages without it.
        ScriptedPrompts shown;
        shown.Message(Prompt::IdOK);
        w->btnShowClick();
        EXPECT_EQ(shown.Pending(), 0);
        EXPECT_TRUE(shown.Texts().value(0).contains(QStringLiteral("images.dbf"))) << shown.Texts().value(0).toStdString();
    }
    FormImages->Panel->MarkSessionChanged();
    EXPECT_TRUE(w->TableChanged);
    local.write("ftp/s1/images.dbf", "table v2");
    w->cbSynchronize->setChecked(true);
    w->btnDisconnect->click();
    EXPECT_EQ(remote.read("images.dbf"), "table v2");
    EXPECT_FALSE(QFile::exists(remote.file("images.lck")));

    // Without synchronising the change stays local; "Finally clear" asks first.
    w->cbSynchronize->setChecked(false);
    w->btnConnect->click();
    local.write("ftp/s1/images.dbf", "table v3");
    w->SetTableChanged(true);
    w->cbClear->setChecked(true);
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdNo);
    w->btnDisconnect->click();
    EXPECT_EQ(prompts.Records().size(), 1);
    EXPECT_EQ(local.read("ftp/s1/images.dbf"), "table v3");
    EXPECT_EQ(remote.read("images.dbf"), "table v2");
    EXPECT_FALSE(QFile::exists(remote.file("images.lck")));
}

// The lock and the table lie in the folder the session connected to; a
// folder entered since does not take them.
TEST_F(FtpSession, DisconnectFromAnEnteredFolderSendsTheTableAndLiftsTheLockWhereTheyAre) {
    open();
    w->cbClear->setChecked(false);
    w->cbSynchronize->setChecked(true);
    w->btnConnect->click();
    ASSERT_EQ(w->LockFileName, "images.lck");
    w->FTPdirList->setCurrentRow(0);
    w->FTPdirListDblClick();
    ASSERT_EQ(w->RemoteDir, "\\pages\\");
    local.write("ftp/s1/images.dbf", "table v2");
    w->SetTableChanged(true);

    ScriptedPrompts prompts;
    w->btnDisconnect->click();
    EXPECT_TRUE(prompts.Records().isEmpty()) << prompts.Texts().join('\n').toStdString();
    EXPECT_FALSE(w->FTP->Connected());
    EXPECT_FALSE(QFile::exists(remote.file("images.lck")));
    EXPECT_FALSE(QFile::exists(local.file("ftp/s1/images.lck")));
    EXPECT_EQ(remote.read("images.dbf"), "table v2");
    EXPECT_EQ(filesIn(remote.file("pages")), (QStringList{"p001.jpg", "p001.txt", "p0011.txt", "p002.jpg"}));

    // The next session finds the table free and locks it as its own.
    w->btnConnect->click();
    EXPECT_EQ(w->LockFileName, "images.lck");
    w->btnDisconnect->click();
    EXPECT_FALSE(QFile::exists(remote.file("images.lck")));
}

// With nothing changed and nothing shown, Disconnect lifts the lock in the
// folder the session locked, whichever folder its last request stood in;
// the server's files are the judge.
TEST_F(FtpSession, DisconnectLiftsTheLockWhereverTheLastRequestStood) {
    remote.mkdir("pages/deeper");
    const auto enter = [this](const QString& name) {
        const QList<QListWidgetItem*> found = w->FTPdirList->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        w->FTPdirList->setCurrentItem(found.first());
        w->FTPdirListDblClick();
    };
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"a folder entered", [&] { enter("pages"); }},
        {"a folder entered in it", [&] {
             enter("pages");
             enter("deeper");
         }},
        {"a file looked at in an entered folder", [&] {
             enter("pages");
             w->FTPfileList->setCurrentRow(0);
             w->FTPfileListClick();
         }},
        {"a folder entered and left", [&] {
             enter("pages");
             w->btnDirUpClick();
         }},
    };
    open();
    w->cbClear->setChecked(false);
    for (const auto& [how, move] : moves) {
        SCOPED_TRACE(how);
        w->btnConnect->click();
        ASSERT_EQ(w->LockFileName, "images.lck");
        ASSERT_TRUE(QFile::exists(remote.file("images.lck")));
        move();
        ScriptedPrompts prompts;
        w->btnDisconnect->click();
        EXPECT_TRUE(prompts.Records().isEmpty()) << prompts.Texts().join('\n').toStdString();
        EXPECT_FALSE(w->FTP->Connected());
        EXPECT_TRUE(w->btnConnect->isEnabled());
        EXPECT_TRUE(w->LockFileName.isEmpty());
        EXPECT_EQ(filesIn(remote.path()), (QStringList{"images.dbf", "images.dbt", "readme.txt"}));
        EXPECT_EQ(filesIn(remote.file("pages")), (QStringList{"p001.jpg", "p001.txt", "p0011.txt", "p002.jpg"}));
        EXPECT_EQ(filesIn(mirror()), (QStringList{"images.dbf", "images.dbt"}));
        if (w->FTP->Connected()) {  // the next case starts afresh
            w->FTP->Disconnect();
            w->SetConnected(false);
            w->LockFileName.clear();
            QFile::remove(remote.file("images.lck"));
        }
    }
}

TEST_F(FtpSession, NamesThatWouldLeaveTheMirrorAreNeitherListedNorFetched) {
    open({"--odd-names"});
    w->btnConnect->click();
    ASSERT_TRUE(w->FTP->Connected());
    for (const QListWidget* list : {w->FTPdirList, w->FTPfileList})
        for (const QString& name : itemsOf(list)) EXPECT_TRUE(NetTransfer::IsSafeRemoteName(name)) << name.toStdString();
    EXPECT_EQ(itemsOf(w->FTPdirList), QStringList{"pages"});
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);  // the folder "v1.0" cannot be fetched as a file
    EXPECT_EQ(w->DownloadMatching("*", true), 4);  // the real files only
    EXPECT_EQ(w->DownloadMatching("..", true), 0);
    EXPECT_EQ(w->DownloadMatching("a\\b", true), 0);
    EXPECT_EQ(filesIn(mirror()), (QStringList{"images.dbf", "images.dbt", "images.lck", "readme.txt"}));
    EXPECT_EQ(filesIn(local.path()), QStringList{});
    EXPECT_EQ(filesIn(local.file("ftp")), QStringList{});

    // A session name is a folder of the mirror too.
    w->btnDisconnect->click();
    w->cbFTPSessionName->setEditText("..");
    prompts.Message(Prompt::IdOK);
    w->btnConnect->click();
    EXPECT_FALSE(w->FTP->Connected());
    EXPECT_EQ(prompts.Texts().last(), "The session name .. cannot name a folder.");
}

TEST_F(FtpSession, AServerThatGoesAwayLeavesTheWindowDisconnected) {
    open();
    w->btnConnect->click();
    ASSERT_TRUE(w->FTP->Connected());
    ftp.Stop();
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    w->FTPfileList->setCurrentRow(0);
    w->FTPfileListClick();
    ASSERT_EQ(prompts.Records().size(), 1);
    EXPECT_EQ(prompts.Records().first().caption, Prompt::TypeCaption(Prompt::DlgType::Error));
    EXPECT_FALSE(prompts.Texts().first().isEmpty());
    EXPECT_FALSE(w->FTP->Connected());
    EXPECT_TRUE(w->btnConnect->isEnabled());
    EXPECT_TRUE(w->PanelList->isHidden());
    EXPECT_EQ(w->DownloadMatching("p001.*", false), 0);

    // Back on line, the lock it held is still its own.
    ASSERT_TRUE(ftp.StartFtp(remote.path()));
    w->EditHost->setText(ftp.Host());
    w->btnConnect->click();
    EXPECT_EQ(w->LockFileName, "images.lck");
    w->btnDisconnect->click();
    EXPECT_FALSE(QFile::exists(remote.file("images.lck")));
}

TEST_F(FtpSession, SessionsAreSavedWithoutThePassword) {
    settingsDir.write("FtpSettins.ini", "[old]\r\nHost=ftp.example.org\r\nUser=anna\r\nPsw=kept-in-clear\r\n"
                                        "Passive=0\r\nDir=D:\\mirror\\\r\nSynchronize=1\r\nClearLocalData=0\r\n"
                                        "RemoteDir=\\scans\\\r\nImageType=TIF\r\n\r\n[other]\r\nHost=h2\r\n");
    w = new TFormOpenFTP;
    w->DefaultLocalDir = settingsDir.winPath();
    w->FormActivate();
    EXPECT_EQ(w->cbFTPSessionName->count(), 3);
    EXPECT_EQ(w->cbFTPSessionName->itemText(0), "");
    EXPECT_EQ(w->EditDir->text(), settingsDir.winPath());
    EXPECT_TRUE(w->cbPassive->isChecked());
    EXPECT_TRUE(w->cbClear->isChecked());
    w->cbFTPSessionName->setCurrentIndex(1);
    EXPECT_EQ(w->EditHost->text(), "ftp.example.org");
    EXPECT_EQ(w->EditUser->text(), "anna");
    EXPECT_EQ(w->EditPsw->text(), "kept-in-clear");  // once, from an older file
    EXPECT_FALSE(w->cbPassive->isChecked());
    EXPECT_TRUE(w->cbSynchronize->isChecked());
    EXPECT_FALSE(w->cbClear->isChecked());
    EXPECT_EQ(w->EditDir->text(), "D:\\mirror\\");
    EXPECT_EQ(w->RemoteDir, "\\scans\\");
    EXPECT_EQ(w->cbImageType->currentText(), "TIF");

    w->EditHost->setText("ftp2.example.org");
    w->btnSaveSettingClick();
    const QByteArray saved = settingsDir.read("FtpSettins.ini");
    EXPECT_EQ(saved, "[old]\r\nHost=ftp2.example.org\r\nUser=anna\r\nPassive=0\r\nDir=D:\\mirror\\\r\n"
                     "Synchronize=1\r\nClearLocalData=0\r\nRemoteDir=\\scans\\\r\nImageType=TIF\r\n\r\n"
                     "[other]\r\nHost=h2\r\n");

    ScriptedPrompts prompts;
    w->cbFTPSessionName->setCurrentIndex(0);
    prompts.Message(Prompt::IdOK);
    w->btnSaveSettingClick();
    EXPECT_EQ(prompts.Texts(), QStringList{"Specify session name firstly!"});
    w->cbFTPSessionName->setEditText("new");
    w->EditPsw->setText("typed");
    w->btnSaveSettingClick();
    EXPECT_FALSE(settingsDir.read("FtpSettins.ini").contains("Psw"));
    EXPECT_TRUE(settingsDir.read("FtpSettins.ini").contains("[new]\r\nHost=\r\n"));
    EXPECT_EQ(w->cbFTPSessionName->findText("new"), 3);
}

TEST(FtpSessionMenu, ThePanelOffersTheSessionWindow) {
    TFormImages images;
    images.PrepareViewer();
    ASSERT_NE(images.Panel, nullptr);
    QAction* item = images.Panel->PopupActivity->findChild<QAction*>("OpenFTP1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Open FTP");
    EXPECT_TRUE(item->isVisible());
    item->trigger();
    ASSERT_FALSE(FormOpenFTP.isNull());
    EXPECT_TRUE(FormOpenFTP->isVisible());
    EXPECT_TRUE(FormOpenFTP->PanelList->isHidden());
    delete FormOpenFTP.data();
}
