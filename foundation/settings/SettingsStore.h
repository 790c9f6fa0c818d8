// The program's settings store: typed values under the key
// "\Software\QRX\" + program + "\" + short version + "\", machine-wide when
// that can be written, else the user's. Without an open key every operation
// returns false and reads give their defaults (string "", integer -1,
// Boolean false); a write the store refuses gives false and is reported,
// the first time only.
// The program information window holds one for the program's lifetime.
#pragma once
#include <QList>
#include <QRect>
#include <QString>
#include <memory>

#include "Registry.h"

class QWidget;

// A window place as stored: a negative top means maximised.
struct FormPlace {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    bool maximized = false;
};

// A window's outer frame, shown or not: a window that the window manager
// has not framed yet has no frame of its own, so the frame that it gives
// the program's framed windows stands for it.
QRect WindowFrame(const QWidget* form);
// Places a window so that its outer frame is frame, shown or not.
void PlaceWindowFrame(QWidget* form, const QRect& frame);
// The frame moved, and shrunk where it is larger, to lie within area.
QRect FrameWithin(const QRect& frame, const QRect& area);
// The frame moved up or down as little as it takes to cover none of the
// bars and stay within area; unchanged when it covers none, or when no such
// place exists.
QRect FrameClearOf(const QRect& frame, const QList<QRect>& bars, const QRect& area);
// Keeps a window's frame within the available area of its screen (the
// primary screen before the window is shown): no edge out of reach. A
// window that stays on top is kept off the menu bars of the program's
// other windows too, whose clicks it would take.
void KeepWithinScreen(QWidget* form);

class TSettingsStore {
public:
    TSettingsStore();
    ~TSettingsStore();

    // Opens (creating) the program's key; false when neither root will do,
    // with the user root's directory and reason in OpenError().
    bool OpenKey(const QString& programName, const QString& shortVersion);
    QString OpenError() const { return openError_; }
    void CloseKey();
    bool IsOpen() const;
    RegistryKey* Key() const { return key_.get(); }

    bool RegWriteStr(const QString& name, const QString& value);
    bool RegWriteInt(const QString& name, int value);
    bool RegWriteBool(const QString& name, bool value);
    // A missing value reads as "" with true; a value of the other kind gives false.
    bool RegReadStr(const QString& name, QString& value) const;
    // -1 and false when missing or of the other kind.
    bool RegReadInt(const QString& name, int& value) const;
    // false and false when missing or of the other kind; any non-zero integer is true.
    bool RegReadBool(const QString& name, bool& value) const;

    // The place rules without a window: place is changed as far as the
    // stored values allow, against a screen of the given size.
    bool LoadPlace(const QString& prefix, FormPlace& place, int screenWidth, int screenHeight) const;
    bool SavePlace(const QString& prefix, const FormPlace& place);

    // The same for a window, against the primary screen.
    bool RegLoadFormPos(const QString& prefix, QWidget* form) const;
    bool RegSaveFormPos(const QString& prefix, QWidget* form);

private:
    bool reportWrite(bool written) const;

    std::unique_ptr<RegistryKey> key_;
    QString openError_;
    // A store that refuses writes is reported once, not at every value.
    mutable bool refusalReported_ = false;
};
