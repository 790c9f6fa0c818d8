// The main window's export of the current document, or of every document
// of the selection, as RIS records or as citations with a link command,
// to the export file of the setting or one chosen for the export. The
// catalogue object reads the documents and writes the files
// (DocumentExport.cpp); the window asks which documents, shows the
// progress and the file pickers, and asks about existing files.
#include <QFile>
#include <QProgressDialog>

#include "BiblioRecord.h"
#include "Catalogue.h"
#include "CatalogueFields.h"
#include "ExchangeHooks.h"
#include "FExportFile.h"
#include "FMain.h"
#include "FMainPrivate.h"
#include "FSKey.h"
#include "LangVer.h"
#include "MainSettings.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "TextFile.h"
#include "UAddress.h"
#include "UExport.h"
#include "UReference.h"

namespace {

// Returns the path up to and including its last backslash, so "C:\exp\out.ris" gives "C:\exp\". A
// path with no backslash gives an empty string. Forward slashes are not treated as separators.
QString ExportFolderOf(const QString& file) {
    const int slash = static_cast<int>(file.lastIndexOf(u'\\'));
    return slash >= 0 ? file.left(slash + 1) : QString();
}

}  // namespace

QString TFormMain::ExportFileOfDocument(const TBiblioRecord& rec) const {
    return Export::FileOfDocument(ExportFileName, rec.Directory);
}

// Fills only the directory, taken from the current row. With no active table or an empty one, the
// directory stays empty and the export file is resolved from the setting alone.
QString TFormMain::ExportFileOfDocument() const {
    TBiblioRecord rec;
    if (TableFile->Active() && !TableFile->IsEmpty())
        if (TField* f = TableFile->FindField(Fld::Directory_03)) rec.Directory = f->AsString();
    return ExportFileOfDocument(rec);
}

// Memo fields go through MemoPart and scalar fields through FieldPart. A null field or any other
// type yields an empty string, so callers can concatenate the result unconditionally.
QString TFormMain::WriteFieldPart(const QString& prefix, TField* field, const QString& suffix) {
    if (!field) return QString();
    switch (field->DataType()) {
        case TFieldType::Memo:
            return Export::MemoPart(prefix, field->AsString(), suffix);
        case TFieldType::String:
        case TFieldType::Integer:
        case TFieldType::Float:
        case TFieldType::Date:
        case TFieldType::DateTime:
            return Export::FieldPart(prefix, field->AsString(), suffix);
        default:
            return QString();
    }
}

// Builds the citation from the files data set alone; the other three sources are passed as null.
QString TFormMain::CitationSource(TDataSet* files) { return ::CitationSource(RecordOfDataSets(files, nullptr, nullptr, nullptr)); }

// Returns false only when the target's folder is missing or an existing file cannot be read. If
// the user agrees to keep an existing file, its bytes are loaded and the target is marked to
// append in that file's encoding.
bool TFormMain::OpenExportFile(TExportTarget& target, const QString& directory) {
    Prompt::MessageBox(target.Path, Prompt::DlgType::Information, Prompt::Buttons::OK);
    if (!PathUnit::directoryExists(ExportFolderOf(target.Path))) {
        Prompt::MessageBox(QStringLiteral("Cannot create file \"%1\": its folder does not exist.").arg(target.Path),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return false;
    }
    // A file that does not exist yet needs no question, so the target stays as the caller built
    // it.
    if (!PathUnit::fileExists(target.Path)) return true;
    const int answer = Prompt::MessageBox(LangMessage(110, lfUpperFirst) + QStringLiteral("\r\n") +
                                              LangMessage(820, lfBlankAfter) + directory + u'?',
                                          Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo);
    // Any answer other than Yes still lets the export go on, with Append, OldBytes and Utf8 left
    // unchanged.
    if (answer != Prompt::IdYes) return true;
    QFile f(PathUnit::toNative(target.Path));
    if (!f.open(QIODevice::ReadOnly)) {
        Prompt::MessageBox(QStringLiteral("Cannot open file \"%1\": %2").arg(target.Path, f.errorString()),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return false;
    }
    target.OldBytes = f.readAll();
    target.Append = true;
    // Any encoding other than Cp1250 is taken as UTF-8, so the appended text matches the existing
    // file.
    target.Utf8 = TextFile::read(target.Path).encoding != TextFile::Encoding::Cp1250;
    return true;
}

void TFormMain::I_ExportClick() {
    TExportRequest request;
    bool all = false;
    // The whole-selection question is asked only when the selection has entries; otherwise only
    // the current document is exported.
    if (!SelectionList.isEmpty())
        all = Prompt::MessageBox(LangMessage(670, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                                 Prompt::Buttons::YesNo) == Prompt::IdYes;
    request.Relative = Prompt::MessageBox(LangMessage(1040, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                                          Prompt::Buttons::YesNo) == Prompt::IdYes;
    // What the window shows unposted is part of the current document.
    PostAuthors();
    // A refused post stops the export, so the export never reads the stored row without the edits
    // the window shows.
    if (TableFile->IsEditing() && !TableFile->Post()) return;

    if (all) {
        request.Keys = SelectionList;
    } else {
        // Exporting a single document needs a current row; otherwise the export ends silently.
        if (!TableFile->Active() || TableFile->IsEmpty()) return;
        request.Keys << MakeFSKey(TableFile->FindField(Fld::Id_01)->AsInteger(),
                                  TableFile->FindField(Fld::Id_02)->AsInteger(),
                                  TableFile->FindField(Fld::Id_03)->AsInteger());
    }
    request.FileSetting = ExportFileName;
    // The range is twice the number of keys, so 3 documents give 0..6.
    QProgressDialog progress(QStringLiteral("Exporting"), QStringLiteral("Cancel"), 0,
                             static_cast<int>(request.Keys.size()) * 2, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(QStringLiteral("Export"));
    // The dialog appears only if the export runs longer than a second. Disabling auto-reset keeps
    // it from resetting when the value reaches the maximum.
    progress.setMinimumDuration(1000);
    progress.setAutoReset(false);

    TExportHooks hooks;
    // The hook ignores its argument and always returns this one dialog, which lives only for the
    // length of this call.
    hooks.Progress = DialogProgress([&progress](int) { return &progress; });
    hooks.ChooseFile = [](const QString& startDir, QString& file) {
        Prompt::FileRequest picker;
        picker.initialDir = startDir;
        picker.filter = QStringLiteral("Text file (*.txt, *.ris) (*.txt *.ris);;Rich text file (*.rtf) (*.rtf);;All files (*)");
        picker.defaultExt = QStringLiteral("txt");
        return Prompt::SaveFile(picker, file);
    };
    // The catalogue calls back through this hook to confirm, check and, if the user agrees, load
    // an existing target before writing.
    hooks.OpenFile = [this](TExportTarget& target, const QString& directory) { return OpenExportFile(target, directory); };
    Catalogue->ExportDocuments(request, hooks);
}

void TFormMain::I_PExportfileClick() {
    auto* dialog = new TFormExportFile(this);
    const int result = Prompt::RunModal(dialog);
    // The flag is read before the dialog is deleted. A cancelled dialog, or an accepted one
    // without SelectAnyFile, leaves the setting unchanged.
    const bool selectAny = result == QDialog::Accepted && dialog->SelectAnyFile;
    delete dialog;
    if (!selectAny) return;
    Prompt::FileRequest request;
    // Without a setting, the picker starts in WorkDir; otherwise it starts in the folder of the
    // current document's expanded export file.
    request.initialDir = ExportFileName.isEmpty() ? WorkDir : ExportFolderOf(ExpandAddress(ExportFileOfDocument()));
    request.filter = QStringLiteral("Text file (*.txt, *.ris) (*.txt *.ris);;Rich text file (*.rtf) (*.rtf);;All files (*)");
    QString file;
    // Cancelling the picker keeps the previous export file setting.
    if (Prompt::SaveFile(request, file)) ExportFileName = file;
}
