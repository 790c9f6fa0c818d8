#include "HtmlDownload.h"

#include <algorithm>

#include "Cp1250.h"
#include "TextFile.h"

namespace HtmlDownload {

QString TargetName(const QString& dir, const QString& address) {
    const QString tail = address.mid(address.lastIndexOf(u'/') + 1);
    if (tail.isEmpty() || tail == u'.' || tail == QLatin1String("..")) return {};
    for (const QChar c : tail)
        if (c == u'\\' || c == u':' || c.unicode() < 32 || c.unicode() == 127) return {};
    return dir + tail;
}

QStringList LinksOfLine(const QString& line) {
    static const QString mark = QStringLiteral(".csv.zip\">");
    QStringList links;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = line.indexOf(mark, from);
        if (at < 0) break;
        qsizetype i = at - 10;
        while (i >= 0 && line.mid(i, 3) != QLatin1String("../")) --i;
        if (i < 0) break;
        links << line.mid(i + 2, at + 8 - (i + 2));
        from = at + 5;
    }
    return links;
}

bool WriteList(const QString& path, const QStringList& lines, QString* error) {
    const bool fits = std::all_of(lines.begin(), lines.end(), [](const QString& l) { return Cp1250::canEncode(l); });
    return fits ? TextFile::writeLines(path, lines, error)
                : TextFile::writeLines(path, lines, error, TextFile::Encoding::Utf8, true);
}

void AddPageLinks(const QString& param, const QStringList& pageLines, QStringList& list) {
    for (const QString& line : pageLines)
        for (const QString& link : LinksOfLine(line))
            if (!list.contains(param + link)) list << param + link;
}

}  // namespace HtmlDownload
