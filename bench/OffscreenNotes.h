// The offscreen platform notes, at every window shown, what it cannot do
// (a line on stderr each time): no news for a benchmark, and no cost a
// user's platform has. Other messages still reach stderr.
#pragma once
#include <QString>
#include <QtGlobal>
#include <cstdio>

inline void QuietOffscreenNotes() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (!m.startsWith(QLatin1String("This plugin does not support"))) fprintf(stderr, "%d: %s\n", type, qPrintable(m));
    });
}
