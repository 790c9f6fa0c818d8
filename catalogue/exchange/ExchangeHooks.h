// What the catalogue's import and export ask of whoever runs them: a
// progress display to advance, hide before a question and close at the
// end, and the choices of the commands. A hook left empty does nothing (the
// progress goes on); the window supplies its progress dialog, tests and
// benchmarks what they need.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

struct TExportTarget;

struct TProgressHooks {
    // done of total steps; false when the user cancels.
    std::function<bool(int done, int total)> Step;
    // A question or a file picker follows.
    std::function<void()> Pause;
    // The work is over; the closing messages follow.
    std::function<void()> End;

    bool Advance(int done, int total) const { return !Step || Step(done, total); }
    void Hide() const {
        if (Pause) Pause();
    }
    void Close() const {
        if (End) End();
    }
};

// The RIS import (TCatalogue::ImportRIS).
struct TRISImportHooks {
    TProgressHooks Progress;
    // Before the catalogue is written: the caller stores its own pending
    // edits of the current document.
    std::function<void()> StoreEdits;
    // After the import, committed or not, once the tables were read again:
    // the last document imported (id03 0 when none).
    std::function<void(bool committed, int id01, int id02, int id03)> Finished;
};

// The export of documents (TCatalogue::ExportDocuments).
struct TExportRequest {
    QStringList Keys;  // the documents' keys (MakeFSKey)
    bool Relative = false;  // addresses as "#" addresses of their last directory
    // The export file setting: a file, "#\name" for a file in each
    // document's directory, or empty for a file chosen for this export.
    QString FileSetting;
};

struct TExportHooks {
    TProgressHooks Progress;
    // The file of an export whose setting names none, the picker starting
    // in startDir; false when none was chosen (nothing is written).
    std::function<bool(const QString& startDir, QString& file)> ChooseFile;
    // Prepares a file that this export has not written yet (appending to an
    // existing one or not); false when it cannot be used (the user was told
    // why). Empty: every file is written new.
    std::function<bool(TExportTarget& target, const QString& directory)> OpenFile;
};
