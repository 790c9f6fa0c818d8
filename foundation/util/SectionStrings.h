// A list of lines that knows named sections: a section begins after a line
// holding its name in square brackets and runs to the next such line. The
// main program keeps its named SQL statements ("selects.sql") in one.
#pragma once
#include <QStringList>

class TSectionStrings : public QStringList {
public:
    TSectionStrings() = default;

    // Loads all lines (8-bit text) and rebuilds Sections. False when the
    // file cannot be read; the list is then empty.
    bool LoadFromFile(const QString& fileName);
    // Replaces the lines (as a load does) and rebuilds Sections.
    void SetLines(const QStringList& lines);

    // Lines is cleared, then gets the section's lines in order. The empty
    // name means the lines before the first header.
    void GetSection(const QString& name, QStringList& lines) const;

    // The names of all sections in file order.
    QStringList Sections;

    // The header test of line index: the line, trimmed of blanks and control
    // characters, is "[" name "]". name receives the name.
    bool IsSectionHeader(qsizetype index, QString* name = nullptr) const;
    // First and last line of a section; true when it has at least one line.
    bool FindSection(const QString& name, qsizetype& first, qsizetype& last) const;

private:
    void RebuildSections();
};
