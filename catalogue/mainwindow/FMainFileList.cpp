// Import from a list of files: each line of a text file names the files of
// one document (";" between them); a document is made for each line with a
// file that the catalogue does not know yet. The names may be native
// ("/srv/scans/a.pdf", as find writes them, "~/...", a "file:///" link) or in
// the stored form.
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QSet>
#include <QSqlQuery>

#include "Catalogue.h"
#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "DocumentWriter.h"
#include "FMain.h"
#include "FMainPrivate.h"
#include "LangVer.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "SqliteStatement.h"
#include "TextFile.h"
#include "Transaction.h"
#include "UAddress.h"
#include "UCommon.h"

namespace {

// File names are known without regard to case, as Windows compares them.
QString NameKey(const QString& name) { return name.toUpper(); }

}  // namespace

void TFormMain::I_FromFileListClick() {
    Prompt::FileRequest request;
    request.filter = OpenDlgFilters.join(QStringLiteral(";;"));
    request.selectedFilter = OpenDlgFilters.first();
    request.initialDir = TempDir;
    QString file;
    if (!Prompt::OpenFile(request, file)) return;
    ImportFileList(file);
}

int TFormMain::ImportFileList(const QString& fileName) {
    const TextFile::ReadResult in = TextFile::read(fileName);
    if (!in.ok) {
        Prompt::MessageBox(in.error, Prompt::DlgType::Error, Prompt::Buttons::OK);
        return -1;
    }
    PostAuthors();
    const int set = Catalogue->ImportSet();
    if (set == 0) return -1;

    // The files every document lists, a "." item taken in its document's
    // directory, in both the stored and the expanded spelling.
    QSet<QString> known;
    {
        TSqliteStatement query;
        if (!query.Prepare(DatabaseWords->Handle(), QStringLiteral("SELECT %1, %2 FROM %3")
                                                        .arg(Fld::FullName_03, Fld::Directory_03, Tbl::t03_files)) ||
            !query.exec()) {
            Prompt::MessageBox(query.errorText(), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return -1;
        }
        while (query.next()) {
            const QString dir = query.value(1).toString();
            for (const QString& item : MemoLines(query.value(0).toString())) {
                known.insert(NameKey(item));
                known.insert(NameKey(ExpandAddress(item, dir)));
            }
        }
        if (query.failed()) {
            Prompt::MessageBox(query.errorText(), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return -1;
        }
        query.finish();
    }

    TDocumentWriter writer(DatabaseWords);
    TTransaction tr(DatabaseWords);
    if (!tr.Begun() || !writer.Prepare()) {
        Prompt::MessageBox(writer.Error().isEmpty() ? DatabaseWords->LastError() : writer.Error(),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return -1;
    }
    QSqlQuery rasterType(DatabaseWords->Connection());
    rasterType.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?")
                           .arg(TDatabase::QuoteName(Tbl::t03_files), TDatabase::QuoteName(Fld::RastrType_03),
                                TDatabase::QuoteName(Fld::Id_03)));

    QProgressDialog progress(QStringLiteral("Importing ") + fileName, QStringLiteral("Cancel"), 0,
                             static_cast<int>(in.lines.size()), this);
    progress.setObjectName(QStringLiteral("FileListProgress"));
    progress.setWindowTitle(LangCaption(315).remove(u'&'));
    progress.setMinimumDuration(1000);
    progress.setAutoReset(false);

    int count = 0;
    QString failure;
    // Linux names that no address can carry: each would register another file.
    QStringList refused;
    // Names that lead to no file, shown as the list was read: a name that
    // the list spells otherwise than the disk says why it was not taken.
    QStringList missing;
    // A listed file missing or spelled in another case is looked up in its
    // directory's listing, read once for the whole list.
    PathUnit::Batch batch;
    for (int n = 0; n < in.lines.size() && failure.isEmpty(); ++n) {
        if (n % 256 == 0) {
            progress.setValue(n);
            if (progress.wasCanceled()) break;
        }
        QStringList files;
        QString first;  // the first existing new file: the document's place
        bool stopped = false;
        for (const QString& raw : in.lines[n].split(u';')) {
            if (const QString refusal = TypedPathRefusal(raw); !refusal.isEmpty()) {
                refused << refusal;
                continue;
            }
            const QString name = TypedAddress(raw);
            files << name;
            if (name.isEmpty()) continue;
            if (!PathUnit::fileExists(name)) {
                missing << QStringLiteral("File %1 does not exist.").arg(name);
                continue;
            }
            const QString key = NameKey(name);
            if (known.contains(key) || known.contains(NameKey(ExpandAddress(name)))) {
                stopped = true;
                break;
            }
            if (first.isEmpty()) first = name;
            known.insert(key);
            ++count;
        }
        if (first.isEmpty()) continue;

        TNewDocument doc;
        doc.Id01 = set;
        doc.Directory = UnmapAddress(AddBackslash(DirectoryPart(first)));
        // A line stopped at a known file keeps only the file it came with.
        doc.Files = stopped ? QStringList{first} : files;
        const int disk = writer.DiskOfPath(ExpandAddress(doc.Directory));
        if (disk == 0) {
            failure = writer.Error();
            break;
        }
        doc.Id02 = disk;
        const int id03 = writer.Add(doc);
        if (id03 == 0) {
            failure = writer.Error();
            break;
        }
        // The raster type follows the first file when it is a page type.
        const qsizetype dot = first.lastIndexOf(u'.');
        const QString ext = dot >= 0 ? first.mid(dot + 1).left(3).toUpper() : QString();
        const int i = ext.isEmpty() ? -1 : CB_RastrType->findText(ext, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (i > 0) {
            rasterType.bindValue(0, ext);
            rasterType.bindValue(1, id03);
            if (!rasterType.exec()) failure = TDatabase::ErrorText(rasterType);
        }
    }
    const bool cancelled = progress.wasCanceled();
    progress.close();
    rasterType.finish();
    Catalogue->EndImport(tr, cancelled, failure);
    LabelFileCount->setText(QString::number(FileCount()));
    DS_FileDataChange();
    if (!failure.isEmpty()) {
        Prompt::MessageBox(QStringLiteral("Nothing was imported: %1").arg(failure), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
        return -1;
    }
    if (cancelled) {
        Prompt::MessageBox(QStringLiteral("The import was cancelled; nothing was imported."),
                           Prompt::DlgType::Information, Prompt::Buttons::OK);
        return -1;
    }
    constexpr int kNamed = 10;
    QString notTaken;
    for (const QStringList* list : {&refused, &missing}) {
        for (const QString& reason : list->mid(0, kNamed)) notTaken += QStringLiteral("\r\n") + reason;
        if (list->size() > kNamed) notTaken += QStringLiteral("\r\n(and %1 more)").arg(list->size() - kNamed);
    }
    Prompt::MessageBox(LangMessage(1745, lfUpperFirst | lfBlankAfter) + QString::number(count) +
                           LangMessage(730, lfBlankBefore) + LangMessage(1839, lfBlankBefore | lfPeriod) + notTaken,
                       Prompt::DlgType::Information, Prompt::Buttons::OK);
    return count;
}
