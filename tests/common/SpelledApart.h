// A file layer that numbers the spellings of one folder apart, as FUSE FAT
// (fusefat), FUSE exFAT and shares mounted without the server's file
// numbers do: while armed, every path that goes through the alias (a link
// to the folder, standing for the folder's name typed in another case)
// reports file numbers of its own, and the alias itself looks like the
// folder. The stat calls of our code, Qt's and the C library's are caught
// as FilePoints catches its calls.
#pragma once
#include <QString>

namespace SpelledApart {

// From now on paths through the native alias are numbered apart; an empty
// alias ends it.
void Number(const QString& alias);

}  // namespace SpelledApart
