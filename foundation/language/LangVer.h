// Interface texts by numeric id, in English or Czech, and the language
// code that chooses between them.
#pragma once
#include <QString>
#include <QtGlobal>

// 405 Czech, 409 English; any other value gives the English texts.
extern quint16 LanguageCode;

// Format flags of LangMessage, applied in this order.
enum LangFlag : int {
    lfUpperFirst = 1,   // upper-cases the first character
    lfColon = 2,        // appends ":"
    lfQuestion = 4,     // appends "?"
    lfPeriod = 8,       // appends "."
    lfBlankBefore = 16, // puts a blank in front
    lfBlankAfter = 32,  // appends a blank
};

// The message text of id in the current language; "<?>" when there is none.
QString LangMessageText(int id);
// The same with the format flags (a sum of LangFlag values) applied.
QString LangMessage(int id, int flags = 0);
// The menu or button caption of id, "&" markers included; "<?>" when none.
QString LangCaption(int id);
// The sentence that a command (its caption given) is not present in this
// program, in the current language.
QString NotPresentText(const QString& caption);
// S with every "&" removed.
QString StripAccelerators(const QString& s);
