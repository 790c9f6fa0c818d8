// The item list: texts (field values, file names) each carrying the
// documents that have it; selecting texts selects their documents.
#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "FileSetList.h"
#include "KeyList.h"

class QLabel;
class QListView;
class QPushButton;
class QStringListModel;

// Makes the keys the main window's selection (cleared first). Set by the
// main window.
extern std::function<void(const TKeyList& keys)> ItemListSetSelection;
// The window the item list lives and dies with.
extern QPointer<QWidget> ItemListOwner;

class TFormItemList : public QWidget {
    Q_OBJECT
public:
    explicit TFormItemList(QWidget* parent = nullptr);
    ~TFormItemList() override;

    QListView* ListBox = nullptr;
    QLabel* LblCountSelected = nullptr;
    QPushButton* BtnSelect = nullptr;
    QPushButton* BtnCheck = nullptr;
    QPushButton* BtnClose = nullptr;

    // One document set per item, in item order.
    QList<TFileSetList> ItemSets;
    // The keys of the selected items' documents, each once.
    TKeyList ItemKeys;

    void SetItems(const QStringList& items, const QList<TFileSetList>& sets);
    QStringList Items() const;
    // The rows selected, in list order.
    QList<int> SelectedRows() const;
    void SelectRows(const QList<int>& rows);

    void ListBoxClick();
    void BtnSelectClick();
    void BtnCheckClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Recaption();
    QStringListModel* model_ = nullptr;
    bool selecting_ = false;
};

extern QPointer<TFormItemList> FormItemList;

// Creates the item list when missing (else replaces what it shows), sets
// its caption, items and sets, and shows it.
void ShowItemList(const QString& caption, const TItemList& items, bool showCheck);
