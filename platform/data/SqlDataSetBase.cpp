/*
 * Holds the database link shared by tables and queries. SetDatabase closes the data set before
 * switching to another database, ConnectDatabase opens the database on demand, and
 * Register/Unregister keep the data set on the database's list.
 */
#include "SqlDataSetBase.h"

TSqlDataSet::TSqlDataSet(QObject* parent) : TDataSet(parent) {}

// The data set base lets the rest go without calling back into the store.
TSqlDataSet::~TSqlDataSet() { Unregister(); }

void TSqlDataSet::SetDatabase(TDatabase* database) {
    // Setting the same database again leaves the data set open.
    if (database_ == database) return;
    Close();
    database_ = database;
}

bool TSqlDataSet::ConnectDatabase() {
    if (!database_) {
        SetError(QStringLiteral("%1: Missing database").arg(objectName()));
        return false;
    }
    if (!database_->Connected() && !database_->Open()) {
        SetError(database_->LastError());
        return false;
    }
    return true;
}

void TSqlDataSet::Register() {
    if (database_) database_->Register(this);
}

void TSqlDataSet::Unregister() {
    if (database_) database_->Unregister(this);
}
