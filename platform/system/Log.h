// Categorised logging: errors that a quiet mode keeps from the user and
// warnings that nobody is shown (a decoder's complaint about a page) go to
// one category per layer. All are off by default; QT_LOGGING_RULES turns
// them on, e.g. QT_LOGGING_RULES="lumivardex.*=true", so that a report of a
// fault can carry a log.
#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)  // lumivardex.database
Q_DECLARE_LOGGING_CATEGORY(lcDecoding)  // lumivardex.decoding
Q_DECLARE_LOGGING_CATEGORY(lcStartup)   // lumivardex.startup
Q_DECLARE_LOGGING_CATEGORY(lcFiles)     // lumivardex.files
