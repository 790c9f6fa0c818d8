// A private home for a process that runs the programs' code unattended (a
// test or a benchmark): the user's home, desktop folders, settings stores
// and ODBC data sources all point into the given folder, so that nothing
// touches the real home, /etc or the real settings store.
#pragma once
#include <QString>

// Set before Qt reads any of the variables.
void UsePrivateHome(const QString& path);
