// The program information window: the about box and start-up notice, and
// the holder of the settings store for the program's lifetime.
#pragma once
#include <QDialog>

#include "SettingsStore.h"

class TFormInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormInfo(QWidget* parent = nullptr);
    ~TFormInfo() override;

    // The settings store (see SettingsStore.h); the key is opened by the
    // main program's start-up.
    TSettingsStore& Settings() { return settings_; }
    bool OpenSettingsKey(const QString& programName, const QString& shortVersion) {
        return settings_.OpenKey(programName, shortVersion);
    }

#ifndef LUMIVARDEX_VIEWER
    bool RegWriteStr(const QString& name, const QString& value) { return settings_.RegWriteStr(name, value); }
    bool RegReadStr(const QString& name, QString& value) const { return settings_.RegReadStr(name, value); }
#endif
    bool RegWriteInt(const QString& name, int value) { return settings_.RegWriteInt(name, value); }
    bool RegWriteBool(const QString& name, bool value) { return settings_.RegWriteBool(name, value); }
    bool RegReadInt(const QString& name, int& value) const { return settings_.RegReadInt(name, value); }
    bool RegReadBool(const QString& name, bool& value) const { return settings_.RegReadBool(name, value); }
    bool RegLoadFormPos(const QString& prefix, QWidget* form) const { return settings_.RegLoadFormPos(prefix, form); }
    bool RegSaveFormPos(const QString& prefix, QWidget* form) { return settings_.RegSaveFormPos(prefix, form); }

private:
    TSettingsStore settings_;
};

// The single instance, created by each program's start-up.
extern TFormInfo* FormInfo;
