// The page table as an editable grid, beside the record form.
#pragma once
#include <QPointer>
#include <QWidget>

class TDBGrid;
class TDataSource;

class TFormDBTable : public QWidget {
    Q_OBJECT
public:
    explicit TFormDBTable(QWidget* parent = nullptr);
    ~TFormDBTable() override;
    TDBGrid* DBGrid;
    void FormClose();

protected:
    void closeEvent(QCloseEvent* e) override;
};

extern QPointer<TFormDBTable> FormDBTable;

void ShowPageTableGrid(TDataSource* DataSource, const QString& Caption = QString());
void ClosePageTableGrid();
bool PageTableGridActive();
