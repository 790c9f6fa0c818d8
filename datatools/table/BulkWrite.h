// What the value writer and the text import share when they change many
// records of a data set: one transaction, the grid detached while it runs,
// a progress window with Cancel for long runs, and an end that either
// keeps every change or none.
#pragma once
#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;
class TDataSet;
class TDataSource;
class TTransaction;

class TBulkWrite {
public:
    // Runs of more records than this show the progress window.
    static constexpr int kProgressFrom = 1000;

    TBulkWrite(TDataSet* dataSet, TDataSource* source, QWidget* parent, const QString& title, int total = 0);
    ~TBulkWrite();  // rolls back what was not committed; the grid shows the data set again
    TBulkWrite(const TBulkWrite&) = delete;
    TBulkWrite& operator=(const TBulkWrite&) = delete;

    // How many records the run changes at most (for the progress).
    void SetTotal(int total) { total_ = total; }
    // Begins the transaction; false (the reason shown) when none could begin.
    bool Begin();
    // Reports progress; false when the user cancelled.
    bool Step(int done);
    // Keeps the changes; false (the reason shown) when the commit failed.
    bool Commit();
    // Drops every change and shows the reason, when one is given.
    void Fail(const QString& reason);

private:
    TDataSet* ds_;
    TDataSource* source_;
    QWidget* parent_;
    QString title_;
    int total_;
    std::unique_ptr<TTransaction> tr_;
    std::unique_ptr<QProgressDialog> progress_;
    bool finished_ = false;
    int shownPercent_ = -1;  // the percentage the bar shows
    QElapsedTimer shown_;    // since the bar was given it
};
