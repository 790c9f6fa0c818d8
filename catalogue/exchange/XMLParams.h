// The settings of the XML export: name=value lines kept in the "[XML]"
// section of "Lumivardex.ini". One instance lives from its first use (the
// start-up's reading of the settings file or the first export) to the end
// of the program.
#pragma once
#include <QString>
#include <QStringList>

class TXMLparams {
public:
    // Starts with the defaults: the XML declaration ("version") and the
    // style sheet ("css"), "Lumivardex.css" when it lies in the work
    // directory, else the maker's.
    TXMLparams();

    QStringList Params;

    // A line replaces the line of the same name (the text before the first
    // "=", without regard to case) or is added; a line without "=" is added
    // as it is; an empty line is ignored.
    void SetParam(const QString& line);
    // The value of a name; "" when there is none.
    QString GetParam(const QString& name) const;
    // Appends "[XML]" and every line of Params.
    void WriteSection(QStringList& lines) const;
};

// Null until first used.
extern TXMLparams* XMLParams;
// One line of the "[XML]" section: creates XMLParams when missing and sets
// the line.
void XMLParamLine(const QString& line);
