// The catalogue's export of documents as RIS records or as citations with
// a link command, to one file or to a file in each document's directory.
// Documents are read by their keys first; each file is gathered and
// written whole at the end, so a cancelled or failed export leaves every
// file as it was.
#include "BiblioRecord.h"
#include "Catalogue.h"
#include "Cp1250.h"
#include "ExchangeHooks.h"
#include "FSKey.h"
#include "LangVer.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "TextFile.h"
#include "Transaction.h"
#include "UAddress.h"
#include "UExport.h"

namespace {

int TargetIndex(const QList<TExportTarget>& targets, const QString& path) {
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i].Path.compare(path, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString ExportRecordName(const TBiblioRecord& r) {
    const QString name = r.Name.trimmed();
    return name.isEmpty() ? MakeFSKey(r.Id01, r.Id02, r.Id03).trimmed() : name;
}

}  // namespace

int TCatalogue::ExportDocuments(const TExportRequest& request, const TExportHooks& hooks) {
    const QStringList& keys = request.Keys;
    const TProgressHooks& progress = hooks.Progress;
    const int total = static_cast<int>(keys.size()) * 2;

    // The documents are read first, in one read transaction: the
    // questions about files below never hold the catalogue open.
    QList<TBiblioRecord> records;
    QStringList skipped;
    {
        TBiblioReader reader(Database);
        if (!reader.Prepare()) {
            Prompt::MessageBox(reader.Error(), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return -1;
        }
        TTransaction read(Database);
        records.reserve(keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            if (i % 256 == 0 && !progress.Advance(i, total)) return -1;
            int id01 = 0, id02 = 0, id03 = 0;
            TBiblioRecord rec;
            const TBiblioReader::Result found = SplitFSKey(keys[i], id01, id02, id03)
                                                    ? reader.Read(id01, id02, id03, rec)
                                                    : TBiblioReader::Result::Missing;
            if (found == TBiblioReader::Result::Failed) {
                progress.Close();
                Prompt::MessageBox(QStringLiteral("The export stopped: %1\r\nNo file was written.").arg(reader.Error()),
                                   Prompt::DlgType::Error, Prompt::Buttons::OK);
                return -1;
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
    if (request.FileSetting.isEmpty()) {
        // The picker starts in the directory of the first document.
        const QString startDir = records.isEmpty() ? QString() : ExpandAddress(records.first().Directory);
        progress.Hide();
        if (!hooks.ChooseFile || !hooks.ChooseFile(startDir, fixed)) return -1;
    } else if (!request.FileSetting.startsWith(u'#')) {
        fixed = request.FileSetting;
    }

    const QString commentLabel = LangMessage(240, lfUpperFirst | lfColon | lfBlankAfter);
    QList<TExportTarget> targets;
    int current = -1;
    int written = 0;
    bool stopped = false;  // a file could not be used; the user was told
    bool cancelled = false;
    for (int i = 0; i < records.size(); ++i) {
        if (i % 64 == 0 && !progress.Advance(static_cast<int>(keys.size()) + i, total)) {
            cancelled = true;
            break;
        }
        const TBiblioRecord& rec = records[i];
        const QString file = fixed.isEmpty() ? Export::FileOfDocument(request.FileSetting, rec.Directory) : fixed;
        if (file.isEmpty()) {
            skipped << ExportRecordName(rec) + QStringLiteral(" (no directory)");
            continue;
        }
        if (current < 0 || targets[current].Path.compare(file, Qt::CaseInsensitive) != 0) {
            // A file this export wrote already is continued without asking.
            current = TargetIndex(targets, file);
            if (current < 0) {
                TExportTarget target;
                target.Path = file;
                progress.Hide();
                if (hooks.OpenFile && !hooks.OpenFile(target, rec.Directory)) {
                    stopped = true;
                    break;
                }
                targets << target;
                current = static_cast<int>(targets.size()) - 1;
            }
        }
        TExportTarget& t = targets[current];
        const QString address = ExpandAddressForExport(rec.Directory, request.Relative);
        const QString text = Export::IsRisFile(t.Path) ? Export::RisRecord(rec, address)
                                                        : Export::CitationRecord(rec, address, commentLabel);
        if (t.Append && !t.Utf8 && !Cp1250::canEncode(text)) t.Lossy << ExportRecordName(rec);
        t.Text += text;
        ++t.Records;
        ++written;
    }
    progress.Close();
    if (cancelled || stopped) return -1;

    QStringList failed, lossy;
    int files = 0;
    for (const TExportTarget& t : targets) {
        const QByteArray bytes = t.Append ? Export::EncodeAppended(t.OldBytes, t.Text) : Export::EncodeNew(t.Text);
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
    return written;
}
