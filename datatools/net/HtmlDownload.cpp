#include "HtmlDownload.h"

#include <QSet>
#include <algorithm>

#include "PathUnit.h"
#include "TextFile.h"

namespace HtmlDownload {

QString TargetName(const QString& dir, const QString& address, QString* refused) {
    const QString tail = address.mid(address.lastIndexOf(u'/') + 1);
    const auto refuse = [refused](const QString& why) {
        if (refused) *refused = why;
        return QString();
    };
    if (tail.isEmpty() || tail == u'.' || tail == QLatin1String("..")) return refuse(QStringLiteral("The address names no file"));
    // "C:x" is a path on drive C: wherever the name is used alone.
    if (PathUnit::hasDrivePrefix(tail))
        return refuse(QStringLiteral("A name beginning with a drive (\"%1\") would lead out of the folder").arg(tail.left(2)));
    for (const QChar c : tail) {
        if (c == u'\\') return refuse(QStringLiteral("A name holding \"\\\" would lead out of the folder"));
        if (c.unicode() < 32 || c.unicode() == 127) return refuse(QStringLiteral("A name holding a control character is not taken"));
    }
    return dir + tail;
}

QStringList LinksOfLine(const QString& line, int* leftOut) {
    static const QString mark = QStringLiteral(".csv.zip\">");
    static const QString up = QStringLiteral("../");
    QStringList links;
    // Each search for "../" starts further right than the last, so the
    // nearest one before it is found by walking the line forwards once.
    qsizetype nearestUp = -1;
    qsizetype nextUp = line.indexOf(up);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = line.indexOf(mark, from);
        if (at < 0) break;
        const qsizetype limit = at - 10;
        while (nextUp >= 0 && nextUp <= limit) {
            nearestUp = nextUp;
            nextUp = line.indexOf(up, nextUp + 1);
        }
        if (limit < 0 || nearestUp < 0) break;
        // Many marks after one "../" would each make a longer text: a page
        // of such a line would fill the memory.
        const qsizetype length = at + 8 - (nearestUp + 2);
        if (length <= MaxLinkLength) links << line.mid(nearestUp + 2, length);
        else if (leftOut) ++*leftOut;
        from = at + 5;
    }
    return links;
}

bool WriteList(const QString& path, const QStringList& lines, QString* error) {
    return TextFile::writeLinesReadable(path, lines, error);
}

int AddPageLinks(const QString& param, const QStringList& pageLines, QStringList& list) {
    QSet<QString> listed(list.begin(), list.end());
    int leftOut = 0;
    for (const QString& line : pageLines)
        for (const QString& link : LinksOfLine(line, &leftOut)) {
            const QString entry = param + link;
            if (!listed.contains(entry)) {
                listed.insert(entry);
                list << entry;
            }
        }
    return leftOut;
}

}  // namespace HtmlDownload
