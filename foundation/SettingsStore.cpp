/*
 * Keeps the program's settings in a registry key, \Software\QRX\<program>\<version>\, tried in
 * LocalMachine first and then in CurrentUser. Typed reads and writes go through that key and fail
 * while no key is open, so OpenKey must come first. A window's place is stored as four integers
 * under a prefix, with a negative Top meaning maximized. It is read back limited to the screen's
 * size.
 */
#include "SettingsStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "Prompt.h"

TSettingsStore::TSettingsStore() = default;
TSettingsStore::~TSettingsStore() = default;

bool TSettingsStore::OpenKey(const QString& programName, const QString& shortVersion) {
    // Any earlier key is dropped first, so a failed open leaves the store closed rather than on
    // the old key.
    CloseKey();
    const QString path = QStringLiteral("\\Software\\QRX\\") + programName + u'\\' + shortVersion + u'\\';
    auto key = std::make_unique<RegistryKey>();
    // Both are opened for writing; CurrentUser is tried only when LocalMachine cannot be opened.
    if (!key->Open(RegistryKey::LocalMachine, path, true) && !key->Open(RegistryKey::CurrentUser, path, true))
        return false;
    key_ = std::move(key);
    return true;
}

void TSettingsStore::CloseKey() { key_.reset(); }

bool TSettingsStore::IsOpen() const { return key_ && key_->IsOpen(); }

// A write the store refuses is shown with the store's reason, as the
// platform would report it, and gives false.
bool TSettingsStore::reportWrite(bool written) const {
    // key_ exists here because every caller checks IsOpen before the write.
    if (!written) Prompt::MessageBox(key_->LastError(), Prompt::DlgType::Error);
    return written;
}

bool TSettingsStore::RegWriteStr(const QString& name, const QString& value) {
    return IsOpen() && reportWrite(key_->WriteString(name, value));
}

bool TSettingsStore::RegWriteInt(const QString& name, int value) {
    return IsOpen() && reportWrite(key_->WriteInteger(name, value));
}

bool TSettingsStore::RegWriteBool(const QString& name, bool value) { return RegWriteInt(name, value ? 1 : 0); }

bool TSettingsStore::RegReadStr(const QString& name, QString& value) const {
    // A missing value gives true with empty text; an integer value gives false with empty text.
    value.clear();
    if (!IsOpen()) return false;
    switch (key_->ValueKind(name)) {
        case RegistryKey::Kind::None: return true;
        case RegistryKey::Kind::String: return key_->ReadString(name, value);
        case RegistryKey::Kind::Integer: return false;
    }
    return false;
}

bool TSettingsStore::RegReadInt(const QString& name, int& value) const {
    // -1 whenever the read fails, so callers can test the value as well as the result.
    value = -1;
    if (!IsOpen() || !key_->ReadInteger(name, value)) {
        value = -1;
        return false;
    }
    return true;
}

bool TSettingsStore::RegReadBool(const QString& name, bool& value) const {
    value = false;
    int v = 0;
    if (!IsOpen() || !key_->ReadInteger(name, v)) return false;
    value = v != 0;
    return true;
}

bool TSettingsStore::LoadPlace(const QString& prefix, FormPlace& place, int screenWidth, int screenHeight) const {
    if (!IsOpen()) return false;
    int top, left, height, width;
    if (!RegReadInt(prefix + QStringLiteral("Top"), top)) return false;
    // SavePlace writes -8 for a maximized window; the other fields then keep their defaults.
    if (top < 0) {
        place.maximized = true;
        return true;
    }
    place.top = top;
    if (!RegReadInt(prefix + QStringLiteral("Left"), left) || left <= 0) return false;
    place.left = left;
    if (!RegReadInt(prefix + QStringLiteral("Height"), height) || height <= 0) return false;
    if (!RegReadInt(prefix + QStringLiteral("Width"), width) || width <= 0) return false;
    // A saved size at least the screen's in both directions restores maximized, e.g. 1920x1080
    // saved on a 1920x1080 screen.
    if (screenHeight <= height && screenWidth <= width) {
        place.maximized = true;
    } else {
        place.height = height;
        place.width = width;
    }
    // Keeps the right and bottom edges on screen: left 1800 with width 400 on a 1920-wide screen
    // becomes 1520.
    if (place.left > screenWidth - place.width) place.left = screenWidth - place.width;
    if (place.top > screenHeight - place.height) place.top = screenHeight - place.height;
    return true;
}

bool TSettingsStore::SavePlace(const QString& prefix, const FormPlace& place) {
    // Stops at the first failed write, leaving the later values as they were.
    return RegWriteInt(prefix + QStringLiteral("Top"), place.maximized ? -8 : place.top) &&
           RegWriteInt(prefix + QStringLiteral("Left"), place.left) &&
           RegWriteInt(prefix + QStringLiteral("Height"), place.height) &&
           RegWriteInt(prefix + QStringLiteral("Width"), place.width);
}

bool TSettingsStore::RegLoadFormPos(const QString& prefix, QWidget* form) const {
    if (!form || !IsOpen()) return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024x768 screen is assumed.
    const QSize s = screen ? screen->size() : QSize(1024, 768);
    const QRect g = form->frameGeometry();
    // The current frame is the default, so values that are not read keep the form's present place.
    FormPlace place{g.top(), g.left(), g.height(), g.width(), false};
    const bool ok = LoadPlace(prefix, place, s.width(), s.height());
    if (place.maximized) {
        // A maximized place neither resizes nor moves the form.
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return ok;
    }
    // Saved sizes are frame sizes and resize takes the inner size, so the difference is applied: a
    // frame of 808x630 around 800x600, saved as 1000x700, gives 992x670.
    form->resize(form->size() + QSize(place.width - g.width(), place.height - g.height()));
    form->move(place.left, place.top);
    return ok;
}

bool TSettingsStore::RegSaveFormPos(const QString& prefix, QWidget* form) {
    if (!form || !IsOpen()) return false;
    // A maximized form saves its normal geometry, so restoring it later un-maximizes to that size.
    const QRect g = form->isMaximized() ? form->normalGeometry() : form->frameGeometry();
    return SavePlace(prefix, FormPlace{g.top(), g.left(), g.height(), g.width(), form->isMaximized()});
}
