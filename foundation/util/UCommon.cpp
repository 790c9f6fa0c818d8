/*
 * Small string helpers and the user identifier; none of them keeps state between calls.
 */
#include "UCommon.h"

#include <unistd.h>

QString EncloseStr(int kind, const QString& s) {
    static const char* const pairs[6][2] = {{"'", "'"}, {"\"", "\""}, {"(", ")"},
                                            {"[", "]"}, {"{", "}"},   {"<", ">"}};
    if (kind < 0 || kind > 5) return s;
    return QLatin1String(pairs[kind][0]) + s + QLatin1String(pairs[kind][1]);
}

QString TrimControls(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ') ++b;
    while (e > b && s[e - 1].unicode() <= u' ') --e;
    return s.mid(b, e - b);
}

QString AddBackslash(const QString& s) {
    if (s.isEmpty() || s.endsWith(u'\\')) return s;
    return s + u'\\';
}

QString GetCurrentUserSid() {
    // Uses the effective user id, so a set-user-id program reports its owner; uid 1000 gives
    // "S-1-22-1-1000".
    return QStringLiteral("S-1-22-1-") + QString::number(static_cast<qulonglong>(geteuid()));
}
