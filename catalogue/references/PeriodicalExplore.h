// A citation in the periodical field split into its parts: title, volume,
// issue, first page, last page, year and an added text, in the order the
// user gives, each ended by its own separator. Also the pattern (order and
// separators) as name=value lines, the form of the ".fps" files and of the
// stored settings.
#pragma once
#include <QString>
#include <QStringList>
#include <array>

namespace PerExp {

// The parts by index 1..7; index 0 stands for no part.
inline constexpr int PartCount = 7;
// "TI", "VL", "IS", "SP", "EP", "YE", "AD" for 1..7; "" for others.
QString CodeOf(int index);
// The index of a code, 0 when it names no part.
int IndexOf(const QString& code);

using Values = std::array<QString, PartCount + 1>;

// The parts of text: order holds the codes of the parts in the text, seps
// the separator that ends each part by index (an empty one is a blank; "@"
// ends a part where the first digit stands). A part not reached stays "".
// Every part is trimmed; all but the title also lose their inner blanks.
Values Explore(const QString& text, const QStringList& order, const Values& seps);

// The first run of the digits 0-9 in s; "" when it has none.
QString FirstNumber(const QString& s);

// A pattern: the codes in order and the separator of each part.
struct TPattern {
    QStringList order;
    Values seps;
};

// The pattern's lines: "FPerExpCount=n", "FPerExp<i>=code" for each
// position, "FPerExpS<k>=separator" for each part whose separator is not
// empty (a blank is written as the blank).
QStringList PatternLines(const TPattern& pattern);

// Reads pattern lines into pattern: the order is replaced (codes naming no
// part are left out); a separator that the lines hold replaces the one in
// pattern, the others stay. False with the conversion message in *error
// when "FPerExpCount" is not a number; the order is then empty and the
// separators unchanged.
bool ReadPattern(const QStringList& lines, TPattern& pattern, QString* error = nullptr);

// The value of the first name=value line whose name matches without
// regard to case; the value as it stands, blanks kept.
QString ValueOf(const QStringList& lines, const QString& name, bool* found = nullptr);

// Pattern files, read by the text-file rule and written in code page 1250
// (UTF-8 when a separator needs it) with CR LF; the old file stays whole
// when a write fails.
bool LoadPatternFile(const QString& path, TPattern& pattern, QString* error);
bool SavePatternFile(const QString& path, const TPattern& pattern, QString* error);

}  // namespace PerExp
