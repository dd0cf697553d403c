// QSettings behind the Preferences seam.
#include "platform/settings_preferences.h"

#include <QDebug>
#include <QStandardPaths>

SettingsPreferences::SettingsPreferences(const QString &filePath) : m_settings(filePath, QSettings::IniFormat)
{
}

QString SettingsPreferences::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.ini");
}

std::optional<QString> SettingsPreferences::getString(const QString &key) const
{
    // A key that was never stored gives an invalid variant and so none; a stored empty string is
    // still valid and comes back as an empty string.
    const QVariant value = m_settings.value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<bool> SettingsPreferences::getBool(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    // A value set earlier in this run can still be held as a bool, so it is taken before the text
    // is compared.
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // The INI file keeps every value as text.
    const QString text = value.toString();
    // The match is exact and case-sensitive: "True" or "1" gives none, as does a missing key,
    // whose text is empty.
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("false")) {
        return false;
    }
    return std::nullopt;
}

void SettingsPreferences::setString(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
    flush();
}

void SettingsPreferences::setBool(const QString &key, bool value)
{
    m_settings.setValue(key, value);
    flush();
}

void SettingsPreferences::remove(const QString &key)
{
    m_settings.remove(key);
    flush();
}

void SettingsPreferences::flush()
{
    // The status is read after the sync, since that is when the file is written. A failure is only
    // logged; the setters return normally.
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError) {
        qDebug().noquote()
            << QStringLiteral("[Preferenze] scrittura di %1 non riuscita.").arg(m_settings.fileName());
    }
}
