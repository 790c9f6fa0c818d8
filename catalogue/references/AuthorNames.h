// Author names in one form: a text of names as typed, pasted or imported is
// split into single names, each written as the family name with a capital
// initial, a comma and the initials or the given names ("Tolkien,J.R.").
// Also the particles ("van der") that the splitting took for initials, and
// the comma-delimited lists in which the separators are edited.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

struct TAuthorOptions {
    QString separator = QStringLiteral("-");  // between names; "" makes a group one name
    bool splitAnd = true;                     // " and " and "&" also separate names
    bool familyLast = false;                  // the family name ends each name
    bool truncate = true;                     // given names become initials
};

// The standardised names of a source text, one per line, in source order.
// "et al." (and "a kol.", "u. a.") as the list's last item, after the name
// separator or a comma, is no author and is dropped; a generational suffix
// in its written form ("Jr.", "Sr.", "II", "III", "IV") after the family
// name and before the comma of the given names ("Smith Jr., John"), or
// after a family name that ends the name ("John Smith Jr."), stays after
// the family name ("Smith Jr.,J.").
QStringList StandardizeAuthors(const QString& source, const TAuthorOptions& options);

// One name as a line ("" when the name gives none).
QString StandardizeAuthorName(const QString& name, const TAuthorOptions& options);

// The lines, trimmed and without empty ones, joined by "; ".
QString JoinAuthorLines(const QStringList& lines);

// A particle that a line may begin with, and how many initials ("X.") at
// the line's end it replaces.
struct TParticle {
    QString caption;
    int initials = 1;
};
// The particles offered for a line by its last initials; none when the line
// does not end with a letter and ".".
QList<TParticle> ParticlesFor(const QString& line);
// The line with the particle in front, its last initials removed.
QString ApplyParticle(const QString& line, const TParticle& particle);

// A comma-delimited list: items separated by commas or by blanks outside
// double quotes, a quote inside quotes doubled.
QStringList ParseDelimitedList(const QString& text);
// Items holding a comma, a quote, a blank or a control character are
// quoted, so that "," and " " survive a round trip.
QString FormatDelimitedList(const QStringList& items);
