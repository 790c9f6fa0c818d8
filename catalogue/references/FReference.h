// The "Reference" window: the plain-text reference of the current
// document, kept current while the user moves through the catalogue, with
// its separators and options, copied as text or as an HTML cite.
#pragma once
#include <QPointer>
#include <QWidget>

#include "UReference.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TDataSource;
class TFormMain;

class TFormReference : public QWidget {
    Q_OBJECT
public:
    explicit TFormReference(QWidget* parent = nullptr);
    ~TFormReference() override;

    // The documents, their authors, keywords and phrases.
    void SetSources(TDataSource* files, TDataSource* authors, TDataSource* keywords, TDataSource* phrases);
    // The folder whose "htmltags.ini" the HTML cite reads.
    QString ProgramFolder;

    QString AuthorSeparator() const { return AuthorSeparatorOf(Options().NameSeparator); }
    // The separators and options of every reference (one set for the program).
    static TReferenceOptions& Options();

    // Rebuilds the memo from the current records.
    void UpdateReference();
    // The HTML cite of the current document on the clipboard; false when
    // "htmltags.ini" could not be read (the error was shown).
    bool CopyHtmlCite();
    void SetNameSeparator(QChar c);
    void SetForenameSeparator(QChar c);
    // The record the window shows.
    TBiblioRecord CurrentRecord() const;

    QPlainTextEdit* MemoRef;
    QToolButton* btnNameSeparator;
    QToolButton* btnForenameSeparator;
    QCheckBox* cb_DOI;
    QCheckBox* cbComment;
    QCheckBox* cbKeywords;
    QPushButton* btnRefresh;
    QPushButton* btnCopy;
    QPushButton* btnHTML;

    void btnCopyClick();
    void btnRefreshClick();
    void btnNameSeparatorClick();
    void btnForenameSeparatorClick();
    void cb_DOIClick();
    void cbCommentClick();
    void cbKeywordsClick();
    void btnHTMLClick() { CopyHtmlCite(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    QPointer<TDataSource> files_, authors_, keywords_, phrases_;
    bool shown_ = false;
};

extern QPointer<TFormReference> FormReference;

// The main window's doors to the reference window (view, refresh, free)
// lead to this unit.
void InstallReferenceHooks(TFormMain* main);
