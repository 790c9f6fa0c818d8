/*
 * Maps F1 in any window to a numbered help page and opens it. An application-wide event filter
 * takes the context from the window's "HelpContext" property or from a table of designed window
 * names. ShowHelpContext then tries the context's page beside HelpFileName, then page 10, then the
 * help file itself, and warns when none exists. PreferOnlineHelp, when set, sends every request
 * online instead.
 */
#include "HelpSystem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "PathUnit.h"
#include "Prompt.h"
#include "UAddress.h"
#include "Shell.h"

QString HelpFileName;
bool PreferOnlineHelp = false;

QString HelpPageOf(int context) {
    // The folder is everything up to the last backslash; with none, lastIndexOf gives -1, so the
    // page name stands alone. Context 12 gives "lumivardex0012.htm".
    const QString folder = HelpFileName.left(HelpFileName.lastIndexOf(u'\\') + 1);
    return folder + QStringLiteral("lumivardex%1.htm").arg(context, 4, 10, QLatin1Char('0'));
}

void ShowHelpContext(int context) {
    if (PreferOnlineHelp) {
        ShowOnlineHelp(context);
        return;
    }
    if (!HelpFileName.isEmpty()) {
        // Page 10 serves as the general page when the context has none.
        for (const QString& page : {HelpPageOf(context), HelpPageOf(10)})
            if (PathUnit::fileExists(page)) {
                OpenHelpPage(page);
                return;
            }
        // A compiled help file has no context address outside Windows: the
        // desktop's viewer opens it at its start.
        if (PathUnit::fileExists(HelpFileName)) {
            OpenHelpPage(HelpFileName);
            return;
        }
    }
    Prompt::MessageBox(QStringLiteral("Help file ") + ShownPath(HelpPageOf(context)) + QStringLiteral(" does not exist."),
                       Prompt::DlgType::Warning, Prompt::Buttons::OK);
}

int WindowHelpContext(const QObject* window) {
    if (!window) return 0;
    const QVariant own = window->property("HelpContext");
    // A property set on the window wins over the table.
    if (own.isValid()) return own.toInt();
    // The windows whose design gives them a help context.
    static const std::pair<const char*, int> designed[] = {
        {"FormInfo", 10},    {"FormParam", 12},     {"FormLanguage", 17}, {"FormImages", 50},
        {"FormImPanel", 50}, {"FormImageDB", 50},   {"FormDiskMapping", 60}, {"FDBFfile", 90},
        {"FormReference", 100},
    };
    for (const auto& [name, context] : designed)
        if (window->objectName() == QLatin1String(name)) return context;
    return 0;
}

namespace {

class HelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !widget) return false;
        // The main window's own Help item has F1; an open menu answers for
        // its highlighted item itself.
        QWidget* window = widget->window();
        if (window->objectName() == QLatin1String("FormMain") || window->inherits("QMenu")) return false;
        const int context = WindowHelpContext(window);
        if (context <= 0) return false;
        // Accepting the ShortcutOverride makes the key arrive as a KeyPress rather than fire a
        // shortcut; help opens only on that KeyPress.
        event->accept();
        if (type == QEvent::KeyPress) ShowHelpContext(context);
        return true;
    }
};

}  // namespace

void InstallHelpKey() {
    // The static guard keeps repeated calls to one filter, which qApp owns.
    static HelpKey* filter = nullptr;
    if (filter) return;
    filter = new HelpKey(qApp);
    qApp->installEventFilter(filter);
}
