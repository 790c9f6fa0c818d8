// Reading and writing page scripts.
#include "PageScript.h"

#include "PageList.h"
#include "PathUnit.h"
#include "TextFile.h"

namespace PageScript {

// The page's companion file with extension "scr", as PageList names it.
QString ScriptFile(const QString& page) { return PageList::CompanionFile(page, QStringLiteral("scr")); }

// The lines are scanned in order and any line without '=' is skipped. The text before the first
// '=' is trimmed and compared without regard to case. The text after it is upper-cased but not
// trimmed, so "rotate = rtClock" gives " RTCLOCK" with its leading blank.
QString Value(const QStringList& lines, const QString& name, bool* found) {
    for (const QString& line : lines) {
        const int eq = line.indexOf(u'=');
        if (eq < 0) continue;
        if (QStringView(line).left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
        if (found) *found = true;
        return line.mid(eq + 1).toUpper();
    }
    // When no line matches, *found is set false and a null string comes back.
    if (found) *found = false;
    return {};
}

// If there is no file or it cannot be read, the returned Values keeps all its defaults: exists
// false and every has flag false.
Values Read(const QString& scriptFile) {
    Values v;
    const QString existing = PathUnit::findExisting(scriptFile);
    if (existing.isEmpty()) return v;
    const TextFile::ReadResult r = TextFile::read(existing);
    if (!r.ok) return v;
    v.exists = true;
    v.lines = r.lines;
    // Each of the three names takes its value from the first line bearing it. Later lines with the
    // same name stay in lines untouched.
    v.rotate = Value(v.lines, QStringLiteral("Rotate"), &v.hasRotate);
    v.text = Value(v.lines, QStringLiteral("Text"), &v.hasText);
    v.detail = Value(v.lines, QStringLiteral("Detail"), &v.hasDetail);
    return v;
}

// The index into the table is the rotation number. The match is exact, so the value must already
// be upper-cased, as Value returns it.
int RotationOf(const QString& upperValue) {
    static const char* const names[] = {"RTNONE", "RTCOUNTERCLOCK", "RTCLOCK", "RTHALFROUND"};
    for (int i = 0; i < 4; ++i)
        if (upperValue == QLatin1String(names[i])) return i;
    return -1;
}

QString RotateLine(int rotation) {
    static const char* const lines[] = {"Rotate=rtNone", "Rotate=rtCounterClock", "Rotate=rtClock",
                                        "Rotate=rtHalfRound"};
    // Any number outside 0 to 3, such as the -1 that RotationOf gives, writes "Rotate=rtNone".
    return QLatin1String(lines[rotation >= 0 && rotation < 4 ? rotation : 0]);
}

QString TextLine(bool shown) { return shown ? QStringLiteral("Text=True") : QStringLiteral("Text=False"); }

// Only the first matching line is rewritten, and it is rewritten whole with name spelled as
// passed, so "rotate=x" becomes "Rotate=RTCLOCK" for name "Rotate". Later duplicates stay. The
// list is taken by value, so the caller's copy is not changed.
QStringList WithValue(QStringList lines, const QString& name, const QString& value) {
    for (QString& line : lines) {
        const int eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            line = name + u'=' + value;
            return lines;
        }
    }
    lines << name + u'=' + value;
    return lines;
}

bool Write(const QString& scriptFile, const QStringList& lines, QString* error) {
    // An existing script is replaced under the name it has, whatever its case.
    const QString existing = PathUnit::findExisting(scriptFile);
    // Code page 1250 unless a detail names a file in another script.
    return TextFile::writeLinesLossless(existing.isEmpty() ? scriptFile : existing, lines, error);
}

}  // namespace PageScript
