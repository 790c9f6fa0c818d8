// One transaction of a database as a scope: begun (and checked) on
// construction, rolled back on leaving the scope unless committed. Every
// command that writes several rows runs under one of these, so that an
// error or a crash part-way leaves the rows as they were.
//
//     TTransaction tr(db);
//     if (!tr.Begun()) return false;       // the engine's message is shown
//     ... writes; on an error simply return ...
//     return tr.Commit();
#pragma once
#include "SqlDataSet.h"

class TTransaction {
public:
    explicit TTransaction(TDatabase* db) : db_(db) {
        begun_ = db_ && !db_->InTransaction() && db_->StartTransaction();
    }
    ~TTransaction() {
        if (begun_ && !done_) db_->Rollback();
    }
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    // False when the transaction could not be begun (another transaction
    // of this connection is open, or the engine refused); nothing may be
    // written then.
    bool Begun() const { return begun_; }
    // Commits; false (with the engine's message) when the commit failed, in
    // which case everything was rolled back.
    bool Commit() {
        if (!begun_ || done_) return false;
        done_ = true;
        return db_->Commit();
    }
    // Rolls back now; the scope's end then does nothing more.
    void Rollback() {
        if (!begun_ || done_) return;
        done_ = true;
        db_->Rollback();
    }

private:
    TDatabase* db_;
    bool begun_ = false;
    bool done_ = false;
};
