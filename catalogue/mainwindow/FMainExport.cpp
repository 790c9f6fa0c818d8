// The main window's export of the current document, or of every document
// of the selection, as RIS records or as citations with a link command,
// to the export file of the setting or one chosen for the export.
// Documents are read by their keys; each file is gathered and written
// whole at the end.
#include <QFile>
#include <QProgressDialog>

#include "BiblioRecord.h"
#include "Cp1250.h"
#include "CatalogueFields.h"
#include "DBControls.h"
#include "DBdelimEdit.h"
#include "FExportFile.h"
#include "FMain.h"
#include "FSKey.h"
#include "LangVer.h"
#include "MainSettings.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "TextFile.h"
#include "Transaction.h"
#include "UAddress.h"
#include "UCommon.h"
#include "UExport.h"
#include "UReference.h"

namespace {

QString ExportFolderOf(const QString& file) {
    const int slash = static_cast<int>(file.lastIndexOf(u'\\'));
    return slash >= 0 ? file.left(slash + 1) : QString();
}

int IndexOf(const QList<TExportTarget>& targets, const QString& path) {
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i].Path.compare(path, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString RecordName(const TBiblioRecord& r) {
    const QString name = r.Name.trimmed();
    return name.isEmpty() ? MakeFSKey(r.Id01, r.Id02, r.Id03).trimmed() : name;
}

}  // namespace

QString TFormMain::ExportFileOfDocument(const TBiblioRecord& rec) const {
    if (!ExportFileName.startsWith(QLatin1String("#\\"))) return ExportFileName;
    const QString dir = ExpandAddress(rec.Directory);
    if (dir.isEmpty()) return QString();
    return AddBackslash(dir) + ExportFileName.mid(2);
}

QString TFormMain::ExportFileOfDocument() const {
    TBiblioRecord rec;
    if (TableFile->Active() && !TableFile->IsEmpty())
        if (TField* f = TableFile->FindField(Fld::Directory_03)) rec.Directory = f->AsString();
    return ExportFileOfDocument(rec);
}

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

QString TFormMain::CitationSource(TDataSet* files) { return ::CitationSource(RecordOfDataSets(files, nullptr, nullptr, nullptr)); }

bool TFormMain::OpenExportFile(TExportTarget& target, const QString& directory) {
    Prompt::MessageBox(target.Path, Prompt::DlgType::Information, Prompt::Buttons::OK);
    if (!PathUnit::directoryExists(ExportFolderOf(target.Path))) {
        Prompt::MessageBox(QStringLiteral("Cannot create file \"%1\": its folder does not exist.").arg(target.Path),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return false;
    }
    if (!PathUnit::fileExists(target.Path)) return true;
    const int answer = Prompt::MessageBox(LangMessage(110, lfUpperFirst) + QStringLiteral("\r\n") +
                                              LangMessage(820, lfBlankAfter) + directory + u'?',
                                          Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo);
    if (answer != Prompt::IdYes) return true;
    QFile f(PathUnit::toNative(target.Path));
    if (!f.open(QIODevice::ReadOnly)) {
        Prompt::MessageBox(QStringLiteral("Cannot open file \"%1\": %2").arg(target.Path, f.errorString()),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return false;
    }
    target.OldBytes = f.readAll();
    target.Append = true;
    target.Utf8 = TextFile::read(target.Path).encoding == TextFile::Encoding::Utf8;
    return true;
}

void TFormMain::I_ExportClick() {
    bool all = false;
    if (!SelectionList.isEmpty())
        all = Prompt::MessageBox(LangMessage(670, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                                 Prompt::Buttons::YesNo) == Prompt::IdYes;
    const bool relative = Prompt::MessageBox(LangMessage(1040, lfUpperFirst | lfQuestion),
                                             Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) == Prompt::IdYes;
    // What the window shows unposted is part of the current document.
    PostAuthors();
    if (TableFile->IsEditing() && !TableFile->Post()) return;

    QStringList keys;
    if (all) {
        keys = SelectionList;
    } else {
        if (!TableFile->Active() || TableFile->IsEmpty()) return;
        keys << MakeFSKey(TableFile->FindField(Fld::Id_01)->AsInteger(), TableFile->FindField(Fld::Id_02)->AsInteger(),
                          TableFile->FindField(Fld::Id_03)->AsInteger());
    }
    QProgressDialog progress(QStringLiteral("Exporting"), QStringLiteral("Cancel"), 0,
                             static_cast<int>(keys.size()) * 2, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(QStringLiteral("Export"));
    progress.setMinimumDuration(1000);
    progress.setAutoReset(false);

    // The documents are read first, in one read transaction: the
    // questions about files below never hold the catalogue open.
    QList<TBiblioRecord> records;
    QStringList skipped;
    {
        TBiblioReader reader(DatabaseWords);
        if (!reader.Prepare()) {
            Prompt::MessageBox(reader.Error(), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return;
        }
        TTransaction read(DatabaseWords);
        records.reserve(keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            if (i % 256 == 0) {
                progress.setValue(i);
                if (progress.wasCanceled()) return;
            }
            int id01 = 0, id02 = 0, id03 = 0;
            TBiblioRecord rec;
            const TBiblioReader::Result found = SplitFSKey(keys[i], id01, id02, id03)
                                                    ? reader.Read(id01, id02, id03, rec)
                                                    : TBiblioReader::Result::Missing;
            if (found == TBiblioReader::Result::Failed) {
                progress.close();
                Prompt::MessageBox(QStringLiteral("The export stopped: %1\r\nNo file was written.").arg(reader.Error()),
                                   Prompt::DlgType::Error, Prompt::Buttons::OK);
                return;
            }
            if (found == TBiblioReader::Result::Missing)
                skipped << keys[i].trimmed();
            else
                records << std::move(rec);
        }
        read.Rollback();  // nothing was written: this only ends the read
    }

    // A fixed file: the setting's, or one chosen now for this export.
    QString fixed;
    if (ExportFileName.isEmpty()) {
        // The dialog starts in the directory of the first document.
        Prompt::FileRequest request;
        request.initialDir = records.isEmpty() ? QString() : ExpandAddress(records.first().Directory);
        request.filter = QStringLiteral("Text file (*.txt, *.ris) (*.txt *.ris);;Rich text file (*.rtf) (*.rtf);;All files (*)");
        request.defaultExt = QStringLiteral("txt");
        progress.hide();
        if (!Prompt::SaveFile(request, fixed)) return;
    } else if (!ExportFileName.startsWith(u'#')) {
        fixed = ExportFileName;
    }

    const QString commentLabel = LangMessage(240, lfUpperFirst | lfColon | lfBlankAfter);
    QList<TExportTarget> targets;
    int current = -1;
    int written = 0;
    bool stopped = false;  // a file could not be used; the user was told
    for (int i = 0; i < records.size(); ++i) {
        if (i % 64 == 0) {
            progress.setValue(static_cast<int>(keys.size()) + i);
            if (progress.wasCanceled()) break;
        }
        const TBiblioRecord& rec = records[i];
        const QString file = fixed.isEmpty() ? ExportFileOfDocument(rec) : fixed;
        if (file.isEmpty()) {
            skipped << RecordName(rec) + QStringLiteral(" (no directory)");
            continue;
        }
        if (current < 0 || targets[current].Path.compare(file, Qt::CaseInsensitive) != 0) {
            // A file this export wrote already is continued without asking.
            current = IndexOf(targets, file);
            if (current < 0) {
                TExportTarget target;
                target.Path = file;
                progress.hide();
                if (!OpenExportFile(target, rec.Directory)) {
                    stopped = true;
                    break;
                }
                targets << target;
                current = static_cast<int>(targets.size()) - 1;
            }
        }
        TExportTarget& t = targets[current];
        const QString address = ExpandAddressForExport(rec.Directory, relative);
        const QString text = Export::IsRisFile(t.Path) ? Export::RisRecord(rec, address)
                                                        : Export::CitationRecord(rec, address, commentLabel);
        if (t.Append && !t.Utf8 && !Cp1250::canEncode(text)) t.Lossy << RecordName(rec);
        t.Text += text;
        ++t.Records;
        ++written;
    }
    const bool cancelled = progress.wasCanceled();
    progress.close();
    if (cancelled || stopped) return;

    QStringList failed, lossy;
    int files = 0;
    for (const TExportTarget& t : targets) {
        const QByteArray bytes = t.Append ? t.OldBytes + Export::EncodeAppended(t.Text, t.Utf8) : Export::EncodeNew(t.Text);
        QString error;
        if (!TextFile::writeBytes(t.Path, bytes, &error)) {
            failed << t.Path + QStringLiteral(": ") + error;
            written -= t.Records;
            continue;
        }
        ++files;
        if (!t.Lossy.isEmpty())
            lossy << t.Path + QStringLiteral(": ") + t.Lossy.join(QStringLiteral(", "));
    }
    QString report = QStringLiteral("%1 documents were exported to %2 files.").arg(written).arg(files);
    if (!skipped.isEmpty())
        report += QStringLiteral("\r\n%1 selected entries were skipped (their documents no longer exist): %2")
                      .arg(skipped.size())
                      .arg(skipped.join(QStringLiteral(", ")));
    if (!lossy.isEmpty())
        report += QStringLiteral("\r\nCharacters that the code page of the file lacks were written as \"?\" in: ") +
                  lossy.join(QStringLiteral("; "));
    if (!failed.isEmpty())
        report += QStringLiteral("\r\nThese files could not be written and are unchanged: ") +
                  failed.join(QStringLiteral("; "));
    Prompt::MessageBox(report, failed.isEmpty() ? Prompt::DlgType::Information : Prompt::DlgType::Error,
                       Prompt::Buttons::OK);
}

void TFormMain::I_PExportfileClick() {
    auto* dialog = new TFormExportFile(this);
    const int result = Prompt::RunModal(dialog);
    const bool selectAny = result == QDialog::Accepted && dialog->SelectAnyFile;
    delete dialog;
    if (!selectAny) return;
    Prompt::FileRequest request;
    request.initialDir = ExportFileName.isEmpty() ? WorkDir : ExportFolderOf(ExpandAddress(ExportFileOfDocument()));
    request.filter = QStringLiteral("Text file (*.txt, *.ris) (*.txt *.ris);;Rich text file (*.rtf) (*.rtf);;All files (*)");
    QString file;
    if (Prompt::SaveFile(request, file)) ExportFileName = file;
}
