// The desktop wallpaper. GNOME-family desktops (GNOME, Unity, Budgie,
// Pantheon, Cinnamon, MATE) take it through gsettings, started with its
// arguments as a list; elsewhere setting it is not present.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace Wallpaper {

// Whether this desktop's wallpaper can be set.
bool Supported();
// Makes the picture file (native or Windows form) the wallpaper; false
// with the reason when the desktop refused it.
bool Set(const QString& pictureFile, QString* error = nullptr);

// Tests run the desktop's tool through this instead: the program, its
// arguments; the exit code comes back (-1 when it did not start).
using Runner = std::function<int(const QString& program, const QStringList& arguments)>;
void SetRunner(Runner runner);  // an empty runner restores the real one
// Tests name the desktop instead of XDG_CURRENT_DESKTOP; empty restores it.
void SetDesktop(const QString& desktop);

}  // namespace Wallpaper
