// The SQL selection builder ("Select file systems"): a statement over the
// document table built from check boxes and a few fields, or loaded from a
// saved ".sql" file; the statement can also be saved.
#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFormSelectFS : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectFS(QWidget* parent = nullptr);

    QCheckBox* CBset = nullptr;
    QComboBox* cbACountOperator = nullptr;
    QLineEdit* EditACount = nullptr;
    QCheckBox *CBname = nullptr, *CBname0 = nullptr;
    QCheckBox *CBtitle = nullptr, *CBtitle0 = nullptr;
    QCheckBox *CBperiodical = nullptr, *CBperiodical0 = nullptr;
    QCheckBox *CBdoi = nullptr, *CBdoi0 = nullptr;
    QComboBox* RastrType = nullptr;
    QCheckBox *CBcomment = nullptr, *CBcomment0 = nullptr;
    QCheckBox *CBkeyword = nullptr, *CBkeyword0 = nullptr;
    QCheckBox *CBfiles = nullptr, *CBfiles0 = nullptr;
    QLineEdit* EditDir = nullptr;
    QToolButton* BtnDir = nullptr;
    QLineEdit* EditConditions = nullptr;
    QCheckBox *CBoName = nullptr, *CBoYear = nullptr, *CBoPeriodical = nullptr, *CBoVolume = nullptr,
              *CBoStartPage = nullptr;
    QCheckBox* cbShowQuery = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The set that "only of actual set" restricts to.
    int SetId = 0;
    // The statement read by "Load and run" in this use.
    QString LoadedSQL;

    // The statement of the current settings (the loaded one when there is
    // one), lines joined by CR LF; shows it when "Show query" is ticked.
    // Empty when the user cancelled it there, or when the author count is
    // not a whole number (told to the user).
    QString BuildSQL();
    // The statement without asking anything; empty with *error set when a
    // value cannot go into it.
    QString Statement(QString* error = nullptr) const;

    void BtnDirClick();
    void btnSaveClick();
    void btnLoadClick();

private:
    void Pair(QCheckBox* a, QCheckBox* b);
};

// Shows the builder for the set and gives its statement: false when the
// user cancelled. An emptied statement brings the dialog back as it was.
bool SelectFileSystems(QWidget* parent, int setId, QString& sql);

// A saved query file's lines as one statement: the first line as it is,
// each later non-empty line after a CR LF.
QString JoinQueryLines(const QStringList& lines);
