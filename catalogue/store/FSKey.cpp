#include "FSKey.h"

QString MakeFSKey(int id01, int id02, int id03) {
    const int ids[3] = {id01, id02, id03};
    for (int id : ids)
        if (id < 0 || id > 999999)  // padded only, never cut
            return QStringLiteral("%1%2%3 ").arg(id01, 6, 10, QLatin1Char('0')).arg(id02, 6, 10, QLatin1Char('0')).arg(id03, 6, 10, QLatin1Char('0'));
    // Keys are made for every hit of a search and every selection test:
    // the digits are written directly.
    QString key(19, u' ');
    QChar* out = key.data();
    for (int k = 0; k < 3; ++k) {
        int v = ids[k];
        for (int d = 5; d >= 0; --d) {
            out[k * 6 + d] = QChar(u'0' + v % 10);
            v /= 10;
        }
    }
    return key;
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
