/*
 * Writes and reads document keys: three ids, each in six zero-padded digits, then a space; ids 12,
 * 3 and 45 give "000012000003000045 ".
 */
#include "FSKey.h"

QString MakeFSKey(int id01, int id02, int id03) {
    return QStringLiteral("%1%2%3 ").arg(id01, 6, 10, QLatin1Char('0')).arg(id02, 6, 10, QLatin1Char('0')).arg(id03, 6, 10, QLatin1Char('0'));
}

bool SplitFSKey(const QString& key, int& id01, int& id02, int& id03) {
    int ids[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        ids[i] = key.mid(i * 6, 6).trimmed().toInt(&ok);
        if (!ok) return false;
    }
    id01 = ids[0];
    id02 = ids[1];
    id03 = ids[2];
    return true;
}
