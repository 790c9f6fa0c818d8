// Module language files: windows of the data tools (the table browser, the
// value writer) read their texts from "<module><code>.lng" beside the
// program instead of the compiled-in tables, and the navigator bar reads
// its hints from "NvgHint<code>.lng". Main program only.
#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

// The loaded lines of one module, "id=text" each.
class TLngModule : public QStringList {
public:
    explicit TLngModule(const QString& moduleName) : ModuleName(moduleName) {}

    // Loads the module file of the code unless that code is loaded already.
    // A missing file is reported each time; the module then stays empty.
    void LoadLanguage(quint16 langCode);
    // The text of the first line with that id, "[id]" when there is none;
    // suffix appended unless it is the null character.
    QString GetLngText(int id, QChar suffix = QChar()) const;
    // The same with an ASCII first letter in upper case.
    QString GetLngTextCap(int id, QChar suffix = QChar()) const;

    QString ModuleName;
    quint16 LangCode = 0;
};

// The module of that name (one object per name, case ignored, kept until
// the program ends) with the code loaded.
TLngModule* GetLngModule(quint16 langCode, const QString& moduleName);

// Fills hints with the lines of the navigator hint file of the code; a
// missing file is reported and hints keep their lines.
void LoadNavigatorHints(quint16 langCode, QStringList& hints);

// The program folder the module files are looked for first (stored form,
// trailing "\"); empty: the folder of the running program. Tests set it.
extern QString LngProgramFolder;
