// The desktop preference store: one QSettings file in INI format,
// "preferences.ini" in the application data folder. Every write is flushed at
// once, so a crash right after a choice does not lose it.
#pragma once

#include "platform/preferences.h"

#include <QSettings>

class SettingsPreferences final : public Preferences {
public:
    // The store in `filePath`; the folder is created on the first write.
    explicit SettingsPreferences(const QString &filePath);

    // "preferences.ini" in the application data location.
    static QString defaultFilePath();

    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void remove(const QString &key) override;

private:
    void flush();

    mutable QSettings m_settings;
};
