// The main window's keyword commands: a search of the current document's
// text file or of its title and comment in the keyword-search window, and
// the storing of the results it hands back.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include "RichEdit.h"

#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "DBControls.h"
#include "FMain.h"
#include "FWords_v2.h"
#include "FirstUse.h"
#include "KeywordStore.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "SqlDataSet.h"
#include "UAddress.h"
#include "kwsearch_v2.h"

void TFormMain::InstallKeywordHooks() {
    InstallKeywordDialogs();
    // This window's editor and exit hooks (a window made before stays no
    // one's concern).
    MainHooks::EditTextFile = [window = QPointer<TFormMain>(this)](const QString& file, const QString& baseDir,
                                                                      const MainHooks::WindowPlace& place,
                                                                      const QStringList&) {
            if (window) TKW_search::OpenEditor(window->DatabaseWords, window, file, baseDir, place, &window->IniList);
        };
    MainHooks::CloseKWSearch = [] {
            if (!KW_search) return;
            KW_search->raise();
            KW_search->I_exitClick();
        };
}

QString TitleForSearch(const QString& title, const QString& language) {
    // A translated title is written "original [English]": for a document
    // in another language only the English part is searched.
    if (language.isEmpty() || language == QLatin1String("en")) return title;
    const qsizetype open = title.indexOf(u'['), close = title.indexOf(u']');
    if (open < 0 || close <= open) return title;
    return title.mid(open + 1, close - open - 1);
}

void TFormMain::I_kwSearchClick() {
    // The keyword window open already is brought back, minimised or not.
    if (KWSearchActive) {
        BringToFront(KW_search);
        return;
    }
    I_kwSearchClick(sender() == I_kwSearchInternal);
}

bool TFormMain::I_kwSearchClick(bool textFields, QPointer<TKW_search>* runWindow) {
    if (KWSearchActive) return false;
    if (!TableFile->Active() || TableFile->IsEmpty()) return false;
    // Pending edits of the document first, so that the search and its
    // results belong to the record as it is stored.
    if (TableFile->IsEditing() && !TableFile->Post()) return false;
    TField* idField = FindFieldOrCreate(TableFile, Fld::Id_03);
    if (!idField) return false;
    const int id03 = idField->AsInteger();

    QPointer<TKW_search> kw;
    if (runWindow && *runWindow) {
        kw = *runWindow;
        kw->NextDocument();
    } else {
        kw = new TKW_search(DatabaseWords, this);
        if (runWindow) {
            kw->BeginRun();
            *runWindow = kw;
        }
    }
    const QString show = IniValue(QStringLiteral("I_Show_sel_kw1"));
    if (!show.isEmpty()) {
        bool number = false;
        const int n = show.toInt(&number);
        kw->I_Show_sel_kw1->setChecked(!number || n > 0);
    }
    // Every search names its own file: none unless one is selected.
    QString name;
    if (!textFields) {
        const QList<QListWidgetItem*> selected = ListFiles->selectedItems();
        if (!selected.isEmpty()) {
            TField* dir = FindFieldOrCreate(TableFile, Fld::Directory_03);
            const QString dirBase = dir ? ExpandAddress(dir->AsString()) : QString();
            name = ExpandAddress(selected.constFirst()->text().trimmed(), dirBase);
        }
    }
    kw->SetDocumentName(name);
    kw->EditorMode = false;
    kw->MainIniList = nullptr;
    if (textFields) {
        TField* lng = FindFieldOrCreate(TableFile, Fld::Lng_03);
        kw->AddLine(TitleForSearch(DBMemo2->Text(), lng ? lng->AsString() : QString()));
        kw->AddLine(DBComment->Text());
    }
    kw->StartKeywordSearch(id03);
    bool stored = true;
    if (kw && kw->CloseResult == 1) stored = SaveSearchResults(kw, id03);
    if (kw) {
        SetIniValue(QStringLiteral("I_Show_sel_kw1"), kw->I_Show_sel_kw1->isChecked() ? QStringLiteral("1")
                                                                                        : QStringLiteral("0"));
        // A run's window waits for its next document; the run frees it.
        if (kw->InRun())
            kw->Rest();
        else
            delete kw;
    }
    LabelKWcount->setText(QString::number(ListKeywords->count()));
    LabelPHcount->setText(QString::number(ListPhrases->count()));
    return stored;
}

bool TFormMain::SaveSearchResults(TKW_search* kw, int id03) {
    const KeywordStore::TSaved saved =
        KeywordStore::SaveResults(DatabaseWords, id03, kw->KeywordItems(), kw->PhraseItems(), kw->WordList.Items(),
                                  I_OldWordsDelete->isChecked(), I_SaveListofWords->isChecked());
    // The lists show what the tables hold now: what was committed, nothing
    // of a save that was undone. A run over many documents refreshes them
    // only when they can be seen (its batch does).
    if (!kw->InRun()) {
        for (TSqlTable* t : {TableKeywords, TablePhrases, TableWords})
            if (t->Active()) t->Refresh();
        FillDetailList(TableKeywords, Fld::Keyword_04, ListKeywords, LabelKWcount);
        FillDetailList(TablePhrases, Fld::Phrase_05, ListPhrases, LabelPHcount);
    }
    if (MainHooks::RefreshReference) MainHooks::RefreshReference();
    return saved.committed;
}
