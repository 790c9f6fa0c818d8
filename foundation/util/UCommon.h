// Small routines that many units call: enclosing a text in quotes or
// brackets, completing a directory path, the user's security identifier.
#pragma once
#include <QString>

// S between the pair chosen by kind: 0 '' 1 "" 2 () 3 [] 4 {} 5 <>; any
// other kind gives S unchanged. Nothing inside S is escaped.
QString EncloseStr(int kind, const QString& s);

// S without the blanks and control characters at either end.
QString TrimControls(const QString& s);

// S + "\" when S is not empty and does not end with "\".
QString AddBackslash(const QString& s);

// The textual security identifier of the user the program runs as. Unix
// users take the form that maps them, "S-1-22-1-" and the user id.
QString GetCurrentUserSid();
