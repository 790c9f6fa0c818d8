// The main window's HTML contents: the contents page of the current
// document's page directory, or of every selected document's, from the
// template "html.ini" in the work directory.
#include <QDate>
#include <QProgressDialog>

#include "CatalogueFields.h"
#include "DBControls.h"
#include "FMain.h"
#include "HtmlContents.h"
#include "HtmlPage.h"
#include "LangVer.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "TextFile.h"
#include "UAddress.h"
#include "UCommon.h"

namespace {

// The closing messages' line about the page files left out.
QString LeftOutLine(int leftOut) {
    if (leftOut == 0) return {};
    return QStringLiteral("\r\n") +
           PathUnit::leftOutNote(leftOut, QStringLiteral("page file"), QStringLiteral("page files"), QStringLiteral("left out")) +
           u'.';
}

}  // namespace

QString TFormMain::MakeHtmlContents(bool* failed, int* leftOut) {
    if (failed) *failed = false;
    // WorkDir is joined to the name with no separator between them, so it has to end in one for
    // the template to be found.
    const QString templateFile = WorkDir + QStringLiteral("html.ini");
    // A missing template is reported with its path and gives an empty name while failed stays
    // false, so the selected-documents loop carries on to the next document.
    if (!PathUnit::fileExists(templateFile)) {
        Prompt::MessageBox(LangMessage(750, lfUpperFirst | lfBlankAfter) + ShownPath(templateFile) +
                               LangMessage(530, lfBlankBefore | lfPeriod),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return QString();
    }
    // The template is read before the record is checked, so a missing template is reported even
    // when no document is open.
    const QStringList lines = TextFile::readLines(templateFile);
    // Every way to an empty name says why, so that the caller never
    // announces a file that was not written.
    if (!TableFile->Active() || TableFile->IsEmpty()) {
        Prompt::MessageBox(LangMessage(1140, lfUpperFirst), Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return QString();
    }

    HtmlContents::Document doc;
    // Reads one field of the current record as a string; each field below goes through it into the
    // document passed to the page builder.
    auto text = [this](const QString& field) { return TableFile->FieldByName(field)->AsString(); };
    doc.Name = text(Fld::Name_03);
    doc.Year = text(Fld::Year_03);
    doc.Title = text(Fld::Title_03);
    doc.Periodical = text(Fld::Periodical_03);
    doc.Publisher = text(Fld::Publisher_03);
    doc.Volume = text(Fld::Volume_03);
    doc.Issue = text(Fld::Issue_03);
    doc.StartPage = text(Fld::StartPage_03);
    doc.EndPage = text(Fld::EndPage_03);
    doc.RastrType = text(Fld::RastrType_03);
    // ExpandAddress and AddBackslash run before the emptiness check, so an empty stored directory
    // is caught here and no output name is derived from it.
    doc.Directory = AddBackslash(ExpandAddress(text(Fld::Directory_03)));
    if (doc.Directory.isEmpty()) {
        Prompt::MessageBox(LangMessage(470, lfUpperFirst | lfPeriod), Prompt::DlgType::Error, Prompt::Buttons::OK);
        return QString();
    }

    QString file, prefix;
    // OutputOf derives the output file and a prefix from the directory; only the file is used
    // here.
    HtmlContents::OutputOf(doc.Directory, file, prefix);
    // An existing file is overwritten only on Yes; any other answer returns an empty name with
    // failed still false, which the callers treat as "declined, no message".
    if (PathUnit::fileExists(file) &&
        Prompt::MessageBox(LangMessage(750, lfUpperFirst | lfBlankAfter) + ShownPath(file) +
                               LangMessage(650, lfBlankBefore) + QStringLiteral(". ") + LangMessage(1386, lfUpperFirst) +
                               QStringLiteral("? "),
                           Prompt::DlgType::Warning, Prompt::Buttons::YesNo) != Prompt::IdYes)
        return QString();

    int unlisted = 0;
    // The year passed in is today's; the lambda asks the user for each template parameter by name,
    // starting empty, and the page builder counts in unlisted the page files it leaves out.
    const QStringList page = HtmlContents::Page(
        lines, doc, QDate::currentDate().year(),
        [](const QString& name) {
            return Prompt::InputBox(QStringLiteral("Parameter of HTML output"), QStringLiteral("Name: ") + name,
                                    QString());
        },
        &unlisted);
    QString error;
    // Only a failed write sets failed, and the selected-documents loop stops on it.
    if (!TextFile::writeBytes(file, HtmlPage::EncodeLines(page), &error)) {
        Prompt::MessageBox(QStringLiteral("Cannot write file \"%1\": %2").arg(ShownPath(file), error),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        if (failed) *failed = true;
        return QString();
    }
    // leftOut is added to, never reset, so over several documents it sums; a file that was not
    // written adds nothing.
    if (leftOut) *leftOut += unlisted;
    return file;
}

void TFormMain::I_ActualFS_HTMLClick() {
    bool failed = false;
    int leftOut = 0;
    const QString name = MakeHtmlContents(&failed, &leftOut);
    // No file, nothing created: the reason was given, or the user declined.
    if (failed || name.isEmpty()) return;
    // The message gives the written path and, when any page files were left out, LeftOutLine's
    // extra line.
    Prompt::MessageBox(LangMessage(750, lfUpperFirst | lfBlankAfter) + ShownPath(name) +
                           LangMessage(1841, lfBlankBefore) + LeftOutLine(leftOut),
                       Prompt::DlgType::Information, Prompt::Buttons::OK);
}

void TFormMain::I_Selected_HTMLClick() {
    if (SelectionList.isEmpty()) {
        Prompt::MessageBox(LangMessage(1140, lfUpperFirst), Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    // The maximum is the list size at the start; entries dropped during the run make the bar end
    // short of it.
    QProgressDialog progress(QStringLiteral("Writing HTML contents"), QStringLiteral("Cancel"), 0,
                             static_cast<int>(SelectionList.size()), this);
    progress.setObjectName(QStringLiteral("HtmlProgress"));
    progress.setWindowTitle(QStringLiteral("HTML contents"));
    // Runs that finish within one second never show the dialog.
    progress.setMinimumDuration(1000);
    // With auto-reset off, reaching the maximum does not reset and hide the dialog before close()
    // is called.
    progress.setAutoReset(false);
    QString names;
    int leftOut = 0;
    // The size is read again on every pass because GoToSelectionItem can remove entries.
    for (int i = 0; i < SelectionList.size(); ++i) {
        progress.setValue(i);
        if (progress.wasCanceled()) break;
        const qsizetype before = SelectionList.size();
        if (!GoToSelectionItem(i)) {
            // The entry of a document that is gone has left the list; one
            // that is no key stays and is passed over.
            if (SelectionList.size() < before) --i;
            continue;
        }
        bool failed = false;
        // A document that was declined or refused still adds a line, since only failed is checked.
        names += QStringLiteral("\r\n") + ShownPath(MakeHtmlContents(&failed, &leftOut));
        // A write failure ends the command at once: the summary is not shown and the dialog goes
        // with this function's scope.
        if (failed) return;
    }
    progress.close();
    Prompt::MessageBox(LangMessage(671, lfUpperFirst | lfColon) + names + LeftOutLine(leftOut),
                       Prompt::DlgType::Warning, Prompt::Buttons::OK);
}
