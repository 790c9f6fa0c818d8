// The author-name dialog ("Author name modify"): a text of author names
// split into single names, each standardised on a line of its own, which
// the user may correct before accepting; a right press on a line offers the
// name particles that the splitting took for initials. Also the small list
// editor of the name separators.
#pragma once
#include <QDialog>
#include <QPointer>

#include "AuthorNames.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QStatusBar;
class QToolButton;

class TFormAuthorModify : public QDialog {
    Q_OBJECT
public:
    explicit TFormAuthorModify(QWidget* parent = nullptr);

    QStatusBar* StatusBar;
    QLabel* StatusPanel;  // the one panel: the source text
    QComboBox* CBseparator;
    QToolButton* SpeedButton1;
    QCheckBox* CBand;
    QGroupBox* RGfamilyname;
    QRadioButton* RGfirst;
    QRadioButton* RGlast;
    QCheckBox* CBtruncatename;
    QPlainTextEdit* Memo;
    QToolButton* btnUpper;
    QToolButton* btnLower;
    QToolButton* BtnSourceText;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QMenu* ModifAuthorMenu;
    // The memo line the particle menu works on; -1 when none.
    int ParticleLine = -1;

    QString SourceText() const { return source_; }
    void SetSourceText(const QString& text);
    // The options the controls stand at.
    TAuthorOptions Options() const;
    // Rebuilds the memo from the source; manual edits are discarded.
    void Standardize();
    // The non-empty memo lines, trimmed, joined by "; ".
    void GetResult(QString& result) const;
    QString GetResult() const;

    // Handlers.
    void SpeedButton1Click();
    void BtnSourceTextClick();
    void CBseparatorExit();
    // Sets the separator to a field's item delimiter unless the user has
    // chosen one (now or in an earlier run).
    void ProposeSeparator(QChar itemDelimiter);
    void btnUpperClick();
    void btnLowerClick();
    // A right press at a point of the memo: the particle menu of its line
    // (filled, and shown unless show is false).
    void MemoRightPress(const QPoint& pos, bool show = true);
    void ParticleClick(int index);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadSettings();
    void WriteSettings();
    void AddSeparatorItem(const QString& item);
    void ChangeSelectedCase(bool upper);
    QString source_;
    QList<TParticle> particles_;
    bool separatorChosen_ = false;
};

// The dialog while it exists: made by ModifyAuthors on first use, kept for
// the program's run.
extern QPointer<TFormAuthorModify> FormAuthorModify;

// Standardises Text in the dialog and shows it modally; true on OK, the
// result then in FormAuthorModify->GetResult(). itemDelimiter, when given, is
// the field's own delimiter, proposed as the name separator.
bool ModifyAuthors(const QString& text, QChar itemDelimiter = QChar());

// A list edited one item a line: OK and Cancel.
class TFormEditMemo : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditMemo(QWidget* parent = nullptr);
    QPlainTextEdit* Memo;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    // Loads the memo from a comma-delimited list and shows the dialog
    // modally; true on OK.
    bool EditDelimitedList(const QString& text);
    // The memo's lines as a comma-delimited list.
    QString GetDelimitedList() const;
    // The mouse released over the memo: its hint gives the decimal code
    // of the first selected character, or is cleared without a selection.
    void MemoMouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
