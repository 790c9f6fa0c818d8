// The main window's RIS import: the catalogue object imports the file
// (RISImport.cpp) while the window shows the progress, stores its pending
// edits first and shows the last document imported.
#include <QLabel>
#include <QProgressDialog>
#include <memory>

#include "Catalogue.h"
#include "ExchangeHooks.h"
#include "FMain.h"
#include "FMainPrivate.h"
#include "Prompt.h"
#include "UAddress.h"

TProgressHooks DialogProgress(const std::function<QProgressDialog*(int total)>& open) {
    auto dialog = std::make_shared<QProgressDialog*>(nullptr);
    TProgressHooks hooks;
    hooks.Step = [dialog, open](int done, int total) {
        if (!*dialog) *dialog = open(total);
        (*dialog)->setValue(done);
        return !(*dialog)->wasCanceled();
    };
    hooks.Pause = [dialog] {
        if (*dialog) (*dialog)->hide();
    };
    hooks.End = [dialog] {
        if (*dialog) (*dialog)->close();
    };
    return hooks;
}

void TFormMain::I_FromRISClick() {
    Prompt::FileRequest request;
    request.filter = OpenDlgFilters.join(QStringLiteral(";;"));
    request.selectedFilter = OpenDlgFilters.first();
    request.initialDir = WorkDir;
    QString file;
    if (!Prompt::OpenFile(request, file)) return;
    ImportRISFile(file);
}

int TFormMain::ImportRISFile(const QString& fileName) {
    // The dialog is made when the import begins to write: a file that is
    // refused shows none. Its range is the lines of the file.
    std::unique_ptr<QProgressDialog> progress;
    TRISImportHooks hooks;
    hooks.Progress = DialogProgress([&](int total) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Importing ") + fileName, QStringLiteral("Cancel"),
                                                     0, total, this);
        progress->setObjectName(QStringLiteral("RISProgress"));
        progress->setWindowTitle(QStringLiteral("RIS import"));
        progress->setMinimumDuration(1000);
        progress->setAutoReset(false);
        return progress.get();
    });
    hooks.StoreEdits = [this] { PostAuthors(); };
    hooks.Finished = [this](bool, int id01, int id02, int id03) {
        if (id03 > 0) GoToFileSystem(id01, id02, id03);
        LabelFileCount->setText(QString::number(FileCount()));
    };
    return Catalogue->ImportRIS(fileName, hooks);
}
