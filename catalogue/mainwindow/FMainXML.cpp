// The main window's XML export: the current document, the whole current
// set or the selection, into "Lumivardex.xml" in the work directory.
#include <QProgressDialog>

#include "CatalogueFields.h"
#include "DBControls.h"
#include "FMain.h"
#include "FMainPrivate.h"
#include "FSKey.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "UAddress.h"
#include "XML.h"

namespace {

const QString XmlFileName = QStringLiteral("Lumivardex.xml");

// The writer ready for documents, or false after telling the user why not.
bool Ready(TXML& xml, TDatabase* db) {
    if (xml.Error().isEmpty() && xml.SetSources(db)) return true;
    ShowError(xml.Error());
    return false;
}

// Tells the user how the writing of a closed export went.
void Report(const TXML& xml, bool written) {
    if (!written) {
        ShowError(xml.Error());
        return;
    }
    Prompt::MessageBox(QStringLiteral("Written to ") + ShownPath(WorkDir + XmlFileName), Prompt::DlgType::Information,
                       Prompt::Buttons::OK);
}

}  // namespace

void TFormMain::I_ActualFS_XMLClick() {
    // What the window shows unposted belongs to the export.
    PostAuthors();
    for (TSqlTable* t : {TableSet, TableFile})
        if (t->IsEditing() && !t->Post()) return;
    if (!TableSet->Active() || TableSet->IsEmpty()) return;
    TXML xml(WorkDir + XmlFileName, QStringLiteral("Actual item"));
    if (!Ready(xml, DatabaseWords)) return;
    const int id01 = TableSet->FieldByName(Fld::Id_01)->AsInteger();
    // A set without documents is written alone.
    const TXML::Result r = TableFile->IsEmpty()
                               ? xml.WriteDocument(id01)
                               : xml.WriteDocument(id01, TableFile->FieldByName(Fld::Id_02)->AsInteger(),
                                                   TableFile->FieldByName(Fld::Id_03)->AsInteger());
    if (r == TXML::Result::Failed) {
        ShowError(xml.Error());
        return;
    }
    Report(xml, xml.Close());
}

void TFormMain::I_Set_XMLClick() {
    PostAuthors();
    for (TSqlTable* t : {TableSet, TableFile})
        if (t->IsEditing() && !t->Post()) return;
    if (!TableSet->Active() || TableSet->IsEmpty()) return;
    TXML xml(WorkDir + XmlFileName, QStringLiteral("Whole set"));
    if (!Ready(xml, DatabaseWords)) return;
    if (xml.WriteDocument(TableSet->FieldByName(Fld::Id_01)->AsInteger()) == TXML::Result::Failed) {
        ShowError(xml.Error());
        return;
    }
    const bool written = xml.Close();
    // The export walked the set to its end.
    TableFile->Last();
    Report(xml, written);
}

void TFormMain::I_Selected_XMLClick() {
    if (SelectionList.isEmpty()) return;
    PostAuthors();
    for (TSqlTable* t : {TableSet, TableFile})
        if (t->IsEditing() && !t->Post()) return;
    TXML xml(WorkDir + XmlFileName, QStringLiteral("All selected items"));
    if (!Ready(xml, DatabaseWords)) return;

    const QStringList keys = SelectionList;
    QProgressDialog progress(QStringLiteral("Writing XML"), QStringLiteral("Cancel"), 0, static_cast<int>(keys.size()),
                             this);
    progress.setObjectName(QStringLiteral("XMLProgress"));
    progress.setWindowTitle(QStringLiteral("XML"));
    progress.setMinimumDuration(1000);
    progress.setAutoReset(false);
    QList<int> dropped;
    int last = -1;
    for (int i = 0; i < keys.size(); ++i) {
        if (i % 64 == 0) {
            progress.setValue(i);
            if (progress.wasCanceled()) return;
        }
        int id01 = 0, id02 = 0, id03 = 0;
        const TXML::Result r =
            SplitFSKey(keys[i], id01, id02, id03) ? xml.WriteDocument(id01, id02, id03) : TXML::Result::Missing;
        if (r == TXML::Result::Failed) {
            progress.close();
            ShowError(xml.Error());
            return;
        }
        if (r == TXML::Result::Missing)
            dropped << i;
        else
            last = i;
    }
    if (progress.wasCanceled()) return;
    progress.close();

    // Entries whose documents are gone leave the selection, as moving to
    // them would have dropped them.
    for (qsizetype k = dropped.size() - 1; k >= 0; --k) {
        const int i = dropped[k];
        SelectionList.removeAt(i);
        if (SelectionIndex == i)
            SelectionIndex = -1;
        else if (SelectionIndex > i)
            --SelectionIndex;
        if (last > i) --last;
    }
    const bool written = xml.Close();
    // The window shows the last document written, as the walk through the
    // selection would have left it.
    if (last >= 0) GoToSelectionItem(last);
    Report(xml, written);
}
