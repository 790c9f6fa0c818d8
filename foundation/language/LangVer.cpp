/*
 * Looks up interface texts by id in sorted compiled-in tables. LanguageCode selects the Czech
 * tables at 405 and the English ones otherwise. LangMessage adds case and punctuation flags on top
 * of the plain lookup.
 */
#include "LangVer.h"

#include <algorithm>

#include "LangTables.h"
#include "ProcessState.h"

// Zero is neither language: the English texts are used and the dialog preselects nothing.
quint16 LanguageCode = 0;
static const ProcessState::Resetter resetLanguage([] { LanguageCode = 0; });

namespace {

using LangTables::LangEntry;

QString lookup(const LangEntry* table, std::size_t count, int id) {
    const LangEntry* end = table + count;
    // A binary search, so each table must be sorted by ascending id.
    const LangEntry* it = std::lower_bound(table, end, id, [](const LangEntry& e, int v) { return e.id < v; });
    if (it == end || it->id != id) return QStringLiteral("<?>");
    return QString::fromUtf8(it->text);
}

bool czech() { return LanguageCode == 405; }

}  // namespace

QString LangMessageText(int id) {
    return czech() ? lookup(LangTables::MessagesCZ, LangTables::MessagesCZCount, id)
                   : lookup(LangTables::MessagesEN, LangTables::MessagesENCount, id);
}

QString NotPresentText(const QString& caption) {
    return QString::fromUtf8(czech() ? LangTables::NotPresentCZ : LangTables::NotPresentEN).arg(caption);
}

QString LangMessage(int id, int flags) {
    QString s = LangMessageText(id);
    // The empty check matters because the "<?>" fallback is the only guaranteed non-empty result.
    if ((flags & lfUpperFirst) && !s.isEmpty()) s[0] = s[0].toUpper();
    if (flags & lfColon) s += u':';
    if (flags & lfQuestion) s += u'?';
    if (flags & lfPeriod) s += u'.';
    // The blanks come after the punctuation, so "name" with lfColon|lfBlankBefore gives " name:".
    if (flags & lfBlankBefore) s.prepend(u' ');
    if (flags & lfBlankAfter) s += u' ';
    return s;
}

QString LangCaption(int id) {
    return czech() ? lookup(LangTables::CaptionsCZ, LangTables::CaptionsCZCount, id)
                   : lookup(LangTables::CaptionsEN, LangTables::CaptionsENCount, id);
}

QString StripAccelerators(const QString& s) {
    QString out = s;
    out.remove(u'&');
    return out;
}
