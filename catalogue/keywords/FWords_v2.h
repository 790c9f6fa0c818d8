// The Words dialog of the keyword search: the words of a text, to delete,
// mark as omitted words, give replacements or take over as keywords.
#pragma once
#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class TFormEdit;
class TKW_search;

class TFormWords : public QDialog {
    Q_OBJECT
public:
    TFormWords(TKW_search* search, TFormEdit* edit);
    QListWidget* ListWords = nullptr;
    QPushButton *BtnDelete = nullptr, *BtnDelAll = nullptr, *BtnAccept = nullptr, *BtnOmmit = nullptr,
                *BtnReplace = nullptr, *BtnCancel = nullptr;
    // Words for the omitted-words dictionary, and "word;replacement" lines.
    QStringList OmitList;
    QStringList ReplaceList;

    void FormActivate();
    void BtnDeleteClick();
    void BtnOmmitClick();
    void BtnDelAllClick();
    void BtnReplaceClick();
    void BtnCancelClick();
    void ListWordsDblClick(QListWidgetItem* item);
    QStringList Words() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetCaptions();
    TKW_search* search_;
    TFormEdit* edit_;
    quint16 captionLanguage_ = 409;
};

// Makes the dialogs of a keyword-search window (freed with it) serve its
// review and dictionary commands.
void InstallKeywordDialogs();
