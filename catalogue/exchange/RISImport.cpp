// The catalogue's RIS import: each reference of a RIS file becomes a new
// document of the current set. The whole file is written in one
// transaction with statements prepared once, and the document and disk
// tables are read again once at the end.
#include <algorithm>

#include "Catalogue.h"
#include "DocumentWriter.h"
#include "ExchangeHooks.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "TextFile.h"
#include "Transaction.h"
#include "UAddress.h"
#include "UCommon.h"
#include "URIS.h"

int TCatalogue::ImportRIS(const QString& fileName, const TRISImportHooks& hooks) {
    const TextFile::ReadResult in = TextFile::read(fileName);
    if (!in.ok) {
        Prompt::MessageBox(in.error, Prompt::DlgType::Error, Prompt::Buttons::OK);
        return -1;
    }
    // A file without a single TY line is no RIS file (another program's
    // tagged format, say): nothing is changed.
    const bool anyType = std::any_of(in.lines.cbegin(), in.lines.cend(), [](const QString& line) {
        QString tag;
        int start = 0;
        TRISimport::SplitTag(line, tag, start);
        return tag == QLatin1String("TY");
    });
    if (!anyType) {
        Prompt::MessageBox(QStringLiteral("No RIS records were found in %1.").arg(fileName),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return 0;
    }
    // Edits of the current document are stored first: the tables are read
    // again after the import. The documents go into the current set.
    if (hooks.StoreEdits) hooks.StoreEdits();
    const int set = ImportSet();
    if (set == 0) return -1;

    TDocumentWriter writer(Database);
    TTransaction tr(Database);
    if (!tr.Begun()) return -1;
    if (!writer.Prepare()) {
        Prompt::MessageBox(writer.Error(), Prompt::DlgType::Error, Prompt::Buttons::OK);
        return -1;
    }

    const TProgressHooks& progress = hooks.Progress;
    const int total = static_cast<int>(in.lines.size());
    bool cancelled = false;
    TRISimport rec;
    int count = 0;
    int lastId01 = 0, lastId02 = 0, lastId03 = 0;
    bool askFolder = true;  // until the user cancels the folder dialog once
    QString failure;
    // References with values that no field holds (the catalogue has no
    // field for them) and with values cut for their length, and the first
    // of each.
    int unstored = 0, cut = 0, otherDoi = 0;
    QString firstUnstored, firstCut, firstOtherDoi;
    for (int n = 0; n < total; ++n) {
        if (n % 256 == 0 && !progress.Advance(n, total)) {
            cancelled = true;
            break;
        }
        const QString& line = in.lines[n];
        if (line.trimmed().isEmpty()) continue;
        if (!rec.AddLine(line)) continue;
        if (rec.IsEmpty()) {
            rec.ClearRecord();
            continue;
        }
        const TRISDocument d = DocumentOfRecord(rec);
        TNewDocument doc;
        static_cast<TDocumentFields&>(doc) = d;
        doc.Id01 = set;
        // The directory and disk as a new document gets them: the record's
        // directory, else one the user picks.
        QString dir = d.Directory;
        if (dir.isEmpty() && askFolder) {
            progress.Hide();
            if (BrowseForFolder(dir, QStringLiteral("Select directory for File system")))
                dir = AddBackslash(dir);
            else
                askFolder = false;
        }
        doc.Directory = dir.isEmpty() ? QString() : UnmapAddress(dir);
        if (!doc.Directory.isEmpty()) {
            const QString path = ExpandAddress(doc.Directory);
            if (!path.isEmpty()) {
                const int id = writer.DiskOfPath(path);
                if (id == 0) {
                    failure = writer.Error();
                    break;
                }
                doc.Id02 = id;
            }
        }
        if (!doc.Id02) doc.Id02 = writer.FirstDisk();
        const QString reference = QStringLiteral("reference %1").arg(count + 1);
        if (!d.VlIsPp.isEmpty() && !writer.HasVlIsPp() && unstored++ == 0)
            firstUnstored = reference + QStringLiteral(" (\"") + d.VlIsPp + QStringLiteral("\")");
        if (rec.Cut() && cut++ == 0) firstCut = reference;
        if (!d.OtherDOI.isEmpty() && otherDoi++ == 0)
            firstOtherDoi = reference + QStringLiteral(" (\"") + d.OtherDOI + QStringLiteral("\")");
        // The authors as the authors field stores a typed line.
        if (!d.Authors.isEmpty()) doc.Authors = SplitTypedItems(d.Authors, u';');
        const int id03 = writer.Add(doc);
        if (id03 == 0) {
            failure = writer.Error();
            break;
        }
        lastId01 = set;
        lastId02 = doc.Id02.value_or(0);
        lastId03 = id03;
        ++count;
        rec.ClearRecord();
    }
    // A cancel given while the last lines were read counts as well.
    if (!progress.Advance(total, total)) cancelled = true;
    progress.Close();

    // The tables read the catalogue once more; the caller then shows the
    // last document imported when there is one.
    const bool committed = EndImport(tr, cancelled, failure);
    if (hooks.Finished) hooks.Finished(committed, lastId01, lastId02, committed ? lastId03 : 0);

    if (!failure.isEmpty()) {
        Prompt::MessageBox(QStringLiteral("The import stopped at reference %1 of the file: %2\r\nNothing was imported.")
                               .arg(count + 1)
                               .arg(failure),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return -1;
    }
    if (cancelled) {
        Prompt::MessageBox(QStringLiteral("The import was cancelled; nothing was imported."),
                           Prompt::DlgType::Information, Prompt::Buttons::OK);
        return -1;
    }
    QString message = QString::number(count) + QStringLiteral(" files were imported from RIS format.");
    // Only a reference begun by TY lacks its end; lines after the last ER
    // are no reference.
    if (rec.Begun())
        message += QStringLiteral("\r\nThe last reference of the file has no ER line and was not imported.");
    if (unstored > 0)
        message += QStringLiteral("\r\n%1 references had volume, issue, page or year values that are no numbers and "
                                  "could not be stored, the first in %2.")
                       .arg(unstored)
                       .arg(firstUnstored);
    if (cut > 0)
        message += QStringLiteral("\r\n%1 references had values longer than %2 characters, which were cut, the "
                                  "first in %3.")
                       .arg(cut)
                       .arg(TRISimport::kMaxValue)
                       .arg(firstCut);
    if (otherDoi > 0)
        message += QStringLiteral("\r\n%1 references had a second DOI, which was not stored, the first in %2.")
                       .arg(otherDoi)
                       .arg(firstOtherDoi);
    Prompt::MessageBox(message, Prompt::DlgType::Information, Prompt::Buttons::OK);
    return count;
}
