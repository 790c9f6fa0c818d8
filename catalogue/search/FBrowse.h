// The browse window: a grid of document rows (set, disk, document, name,
// year, title, periodical and an optional value) beside the main window,
// to compare them, go to one or select them.
#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;
class TStringGrid;

// What the browse window asks of the main window.
struct TBrowseDoors {
    // Makes the document current; false when it is not found.
    std::function<bool(int id01, int id02, int id03)> GoTo;
    // Adds the document's key to the selection when absent.
    std::function<void(int id01, int id02, int id03)> Select;
    // The window the browse window lives and dies with.
    QPointer<QWidget> Owner;
};
extern TBrowseDoors BrowseDoors;

class TFormBrowse : public QWidget {
    Q_OBJECT
public:
    explicit TFormBrowse(QWidget* parent = nullptr);
    ~TFormBrowse() override;

    TStringGrid* Grid = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnClearAll = nullptr;
    QPushButton* btnSort = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSaveTxt = nullptr;
    QPushButton* btnGo = nullptr;
    QListWidget* ListCols = nullptr;

    // The number of document rows (not the grid's row count).
    int BrowseCount = 0;

    // Appends one document row; a value of -9999.0 means none.
    void AddRow(int id01, int id02, double value, const QString& periodical, const QString& title,
                const QString& name, int year, int id03);
    void ClearAll();
    // Many rows at once: the grid is sized once for the rows added until
    // EndBatch, and the buttons and caption are set then.
    void BeginBatch();
    void EndBatch();

    void btnClearClick();
    void btnSortClick();
    void btnGoClick();
    void btnSelectClick();
    void btnSelectAllClick();
    void btnSaveTxtClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateState();
    int ColumnOf(const QString& title) const;
    void SelectRow(int row);
    bool RowIds(int row, int& id01, int& id02, int& id03) const;
    int batch_ = 0;
    // The columns of Name, Year, Title, Periodical and Value.
    int cols_[5] = {-2, -2, -2, -2, -2};
};

extern QPointer<TFormBrowse> FormBrowse;

// Creates the browse window when it does not exist; shows it when show.
void ShowBrowse(bool show);
