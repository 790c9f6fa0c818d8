#include "BulkWrite.h"

#include <QProgressDialog>

#include "DataSet.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "Transaction.h"

TBulkWrite::TBulkWrite(TDataSet* dataSet, TDataSource* source, QWidget* parent, const QString& title, int total)
    : ds_(dataSet), source_(source), parent_(parent), title_(title), total_(total) {
    // The grid shows nothing while the records change under it.
    if (source_) source_->SetDataSet(nullptr);
    ds_->DisableControls();
}

TBulkWrite::~TBulkWrite() {
    progress_.reset();
    if (!finished_) Fail(QString());
    ds_->EnableControls();
    if (source_) source_->SetDataSet(ds_);
}

bool TBulkWrite::Begin() {
    auto* sql = qobject_cast<TSqlDataSet*>(ds_);
    TDatabase* db = sql ? sql->Database() : nullptr;
    tr_ = std::make_unique<TTransaction>(db);
    if (db && tr_->Begun()) return true;
    finished_ = true;
    const QString why = db && !db->LastError().isEmpty() ? db->LastError() : QStringLiteral("Cannot begin a transaction");
    Prompt::MessageBox(why, Prompt::DlgType::Error, Prompt::Buttons::OK);
    return false;
}

bool TBulkWrite::Step(int done) {
    if (total_ <= kProgressFrom) return true;
    if (!progress_) {
        progress_ = std::make_unique<QProgressDialog>(title_, QStringLiteral("Cancel"), 0, total_, parent_);
        progress_->setObjectName(QStringLiteral("BulkWriteProgress"));
        progress_->setWindowTitle(title_);
        progress_->setWindowModality(Qt::ApplicationModal);
        progress_->setMinimumDuration(0);
        progress_->setAutoReset(false);
        progress_->setAutoClose(false);
    }
    // The bar is drawn anew with each value it is given, which costs more
    // than writing many records: it moves by a twentieth, or by a percent
    // when a moment has passed (the window then also takes the Cancel).
    const int percent = static_cast<int>(static_cast<qint64>(done) * 100 / total_);
    if (shownPercent_ < 0 || done == total_ || percent >= shownPercent_ + 5 ||
        (percent > shownPercent_ && shown_.elapsed() >= 50)) {
        shownPercent_ = percent;
        shown_.start();
        progress_->setValue(done);
    }
    return !progress_->wasCanceled();
}

bool TBulkWrite::Commit() {
    finished_ = true;
    progress_.reset();
    const bool ok = tr_ && tr_->Commit();  // a failed commit is reported by the database
    if (!ok) ds_->Refresh();
    return ok;
}

void TBulkWrite::Fail(const QString& reason) {
    finished_ = true;
    progress_.reset();
    if (ds_->IsEditing()) ds_->Cancel();
    if (tr_) tr_->Rollback();
    // The rows as they are stored again.
    ds_->Refresh();
    if (!reason.isEmpty()) Prompt::MessageBox(reason, Prompt::DlgType::Error, Prompt::Buttons::OK);
}
