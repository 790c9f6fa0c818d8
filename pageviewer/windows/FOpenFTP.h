// The FTP session window: the page images of a folder on an FTP server seen
// through a local mirror folder. A named session holds the server, the
// account and the local folder; connecting lists the remote folder, takes
// the remote page table ("images.*") into the mirror and locks it for this
// user; "Show" opens the image window on the mirror, whose control panel
// lists the remote pages and fetches each on first view; changed page texts
// and page tables go back while synchronising; disconnecting sends the
// changed table and removes the lock.
//
// Names given by the server are used only when they are plain file names
// (no "/", "\", "." or "..", no control characters); fetches replace a
// mirror file only when whole, and sends replace a remote file only when
// the new one arrived whole. No password is written to the settings file.
#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "FImPanel.h"
#include "SectionStrings.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace NetTransfer {
class FtpClient;
struct Result;
}  // namespace NetTransfer

class TFormOpenFTP : public QWidget, public TPageSession {
    Q_OBJECT
public:
    explicit TFormOpenFTP(QWidget* parent = nullptr);
    ~TFormOpenFTP() override;

    // Components.
    QLabel* Label6;
    QComboBox* cbFTPSessionName;
    QLabel *LabelHost, *LabelUser, *LabelPsw, *LabelDir, *LabelImageType;
    QLineEdit* EditHost;
    QLineEdit* EditUser;
    QLineEdit* EditPsw;
    QCheckBox* cbPassive;
    QLineEdit* EditDir;
    QToolButton* btnSelectDir;
    QCheckBox* cbSynchronize;
    QCheckBox* cbClear;
    QPushButton* btnConnect;
    QPushButton* btnDisconnect;
    QPushButton* btnSaveSetting;
    QComboBox* cbImageType;
    QPushButton* btnShow;
    QFrame* PanelList;
    QLineEdit* FTPParentDir;
    QListWidget* FTPdirList;
    QListWidget* FTPfileList;
    QPushButton* btnDirUp;
    QLabel* LabelFileInfo;
    std::unique_ptr<NetTransfer::FtpClient> FTP;

    // State.
    QString DefaultLocalDir;  // with "\"; where "FtpSettins.ini" lies
    std::unique_ptr<TSectionStrings> SessionStore;
    QString RemoteDir = QStringLiteral("\\");  // "\" then each folder name and "\"
    QString LockFileName;  // "images.lck" while this window holds the remote lock
    QString LockDir = QStringLiteral("\\");  // the remote folder of the lock and the table it guards
    bool TableChanged = false;

    // What the control panel uses.
    void ListRemotePages(const QString& RasterType, QStringList& Pages) override;
    int DownloadMatching(const QString& Mask, bool Overwrite) override;
    int UploadMatching(const QString& Mask) override;
    void DeleteRemote(const QString& Name) override;
    bool Synchronizing() const override;
    void SetTableChanged(bool Changed) override { TableChanged = Changed; }

    // The mirror of the remote folder shown, created when missing; empty
    // (after a message) when the session name or folder cannot serve.
    QString LocalMirror();
    QString SettingsFile() const;

    // Handlers.
    void FormActivate();
    bool FormCloseQuery();
    void cbFTPSessionNameChange();
    void btnSaveSettingClick();
    void btnSelectDirClick();
    void EditDirDblClick();
    void btnConnectClick();
    void btnDisconnectClick();
    void FTPdirListDblClick();
    void btnDirUpClick();
    void FTPfileListClick();
    void btnShowClick();
    void SetConnected(bool Connected);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildComponents();
    QStringList remotePath() const;
    // Reads the remote folder's names into the two lists; false on failure.
    bool readLists(const QStringList& dir, NetTransfer::Result* failure = nullptr);
    void lockRemoteTable();
    void clearMirror();
    // Shows the client's message; a lost connection leaves the window disconnected.
    void transferFailed(const NetTransfer::Result& r);
    bool fetch(const QString& name, bool overwrite, int& count);
    void letGoOfViewer();
    bool hadLock_ = false;  // held the lock when the connection was lost
};

extern QPointer<TFormOpenFTP> FormOpenFTP;

// Creates the window when missing, runs its first activation and shows it.
void ShowOpenFTP();
