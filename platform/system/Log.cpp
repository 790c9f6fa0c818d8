#include "Log.h"

// Only a fatal message would pass without a rule: everything else waits
// for QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcDatabase, "lumivardex.database", QtFatalMsg)
Q_LOGGING_CATEGORY(lcDecoding, "lumivardex.decoding", QtFatalMsg)
Q_LOGGING_CATEGORY(lcStartup, "lumivardex.startup", QtFatalMsg)
Q_LOGGING_CATEGORY(lcFiles, "lumivardex.files", QtFatalMsg)
