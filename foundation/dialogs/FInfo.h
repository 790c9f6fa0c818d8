// The program information window: the about box and start-up notice, a
// memo of name=value lines about the program and the system, and the
// holder of the settings store for the program's lifetime.
#pragma once
#include <QPointer>
#include <QDialog>

#include "SettingsStore.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The program's web page and the maker's mail address behind the links.
extern const char* const MakerWebAddress;
extern const char* const MakerMailAddress;

// False until the main program's start-up has completed.
extern bool ProgramInitialized;

class TFormInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormInfo(QWidget* parent = nullptr);
    ~TFormInfo() override;

    // Fills the memo from the version information and sets the labels;
    // empty texts are taken from the memo.
    void SetInfo(const QString& title, const QString& description, const QString& version, const QString& years);
    // Sets the memo line of name to value, adding it when missing.
    void SetInfoValue(const QString& name, const QString& value);
    // The value of the memo line of name (matched without regard to case).
    QString InfoValue(const QString& name) const;
    QStringList InfoLines() const;
    // The first two numbers of the version with ".0.0", set by SetInfo.
    QString ShortVersion() const { return shortVersion_; }

    // Shows the start-up notice for seconds (the auto-close time when 0):
    // below 1 modally, with false; otherwise it closes itself, and true.
    bool ShowFor(int seconds);

    // The settings store (see SettingsStore.h). The main program opens the
    // key after SetInfo; the viewer never opens one.
    TSettingsStore& Settings() { return settings_; }
    bool OpenSettingsKey(const QString& programName, const QString& shortVersion) {
        return settings_.OpenKey(programName, shortVersion);
    }
    // The key of this program (the application name) and its short version.
    bool OpenSettingsKey();
    bool RegWriteStr(const QString& name, const QString& value) { return settings_.RegWriteStr(name, value); }
    bool RegReadStr(const QString& name, QString& value) const { return settings_.RegReadStr(name, value); }
    bool RegWriteInt(const QString& name, int value) { return settings_.RegWriteInt(name, value); }
    bool RegWriteBool(const QString& name, bool value) { return settings_.RegWriteBool(name, value); }
    bool RegReadInt(const QString& name, int& value) const { return settings_.RegReadInt(name, value); }
    bool RegReadBool(const QString& name, bool& value) const { return settings_.RegReadBool(name, value); }
    bool RegLoadFormPos(const QString& prefix, QWidget* form) const { return settings_.RegLoadFormPos(prefix, form); }
    bool RegSaveFormPos(const QString& prefix, QWidget* form) { return settings_.RegSaveFormPos(prefix, form); }

    // Handlers.
    void FormActivate();
    void BtnOKClick();
    void Timer1Timer();
    void BtnMoreClick();
    void BtnAppDataDirClick();
    void LblAddressClick();
    void LabelWebClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int scaled(int pixels) const;
    // The notice moves off a window that opens under it, or closes when
    // the screen has no room beside that window.
    void StepAside(const QWidget* other);

    QLabel* Image1;
    QLabel* Image2;
    QLabel* LblTitle;
    QLabel* LblComment;
    QLabel* LblVersion;
    QLabel* LblCopyright;
    QLabel* LabelMaker;
    QLabel* LabelPostal;
    QLabel* LabelPhone;
    QLabel* LabelMail;
    QLabel* LblAddress;
    QLabel* LabelWeb;
    QLabel* LabelUser;
    QLabel* LabelCompany;
    QLabel* Label1;
    QPushButton* BtnOK;
    QPlainTextEdit* Memo1;
    QPushButton* BtnMore;
    QPushButton* BtnAppDataDir;
    QTimer* Timer1;

    QString shortVersion_;
    TSettingsStore settings_;
};

// The single instance, created by each program's start-up.
extern QPointer<TFormInfo> FormInfo;
