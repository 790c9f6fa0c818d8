// What a table and a query over an SQL database share: the database they
// read, connected on opening, and their entry in its list of data sets.
#pragma once
#include <QPointer>

#include "DataSet.h"
#include "SqlDatabase.h"

class TSqlDataSet : public TDataSet {
    Q_OBJECT
public:
    ~TSqlDataSet() override;

    TDatabase* Database() const { return database_; }
    // Another database closes the data set first.
    void SetDatabase(TDatabase* database);

protected:
    explicit TSqlDataSet(QObject* parent = nullptr);
    // The database, connected (opened when it is not); false with the
    // error set when there is none or it does not open.
    bool ConnectDatabase();
    // On the database's list while open, so that closing it closes this.
    void Register();
    void Unregister();

    QPointer<TDatabase> database_;
};
