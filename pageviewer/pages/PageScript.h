// A page's script: the ".scr" file beside a page that says how the page is
// turned, whether its text window shows, and which details it carries.
// Lines are "name=value"; names match without regard to case, the first
// line of a name counts, values are read upper-cased. No widgets here.
#pragma once
#include <QString>
#include <QStringList>

namespace PageScript {

// The script file of a page file.
QString ScriptFile(const QString& page);

struct Values {
    bool exists = false;  // the file was read
    QStringList lines;    // as read, for rewriting with other lines kept
    bool hasRotate = false, hasText = false, hasDetail = false;
    QString rotate, text, detail;  // upper-cased
};

// Reads the script; exists is false when there is none or it cannot be read.
Values Read(const QString& scriptFile);
// The value of the first line of that name (upper-cased); found says whether one was there.
QString Value(const QStringList& lines, const QString& name, bool* found = nullptr);

// "RTNONE" 0, "RTCOUNTERCLOCK" 1, "RTCLOCK" 2, "RTHALFROUND" 3, any other -1.
int RotationOf(const QString& upperValue);
// "Rotate=rtNone" ... "Rotate=rtHalfRound" for 0 to 3.
QString RotateLine(int rotation);
QString TextLine(bool shown);  // "Text=True" / "Text=False"

// The lines with the first line of that name given the value, or the line
// appended when there is none.
QStringList WithValue(QStringList lines, const QString& name, const QString& value);

// Writes the lines whole (code page 1250, CR LF) in place of the old file;
// false with the reason in *error, the old file kept.
bool Write(const QString& scriptFile, const QStringList& lines, QString* error);

}  // namespace PageScript
