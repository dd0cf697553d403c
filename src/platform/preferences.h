// The device's key-value preference store: small settings that are not
// secret (the chosen language, a tour's progress, support contacts). Secrets
// belong in the CredentialStore, never here. Keys are the texts the features
// name; per-user preferences carry the user's scope in the key
// (UserScope::key), so one store holds the sets of every user of the device.
#pragma once

#include <QString>

#include <optional>

class Preferences {
public:
    virtual ~Preferences() = default;

    // The text stored under key, or none when the key holds nothing.
    virtual std::optional<QString> getString(const QString &key) const = 0;
    // The flag stored under key; none when the key holds nothing or a value
    // that is not a flag.
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    // Removing a key that holds nothing is not an error.
    virtual void remove(const QString &key) = 0;

    // The process-wide store: the desktop settings file unless a test
    // replaced it.
    static Preferences &instance();
    // Replaces the process-wide store (nullptr restores the desktop one). The
    // caller keeps ownership and must outlive its use.
    static void setInstance(Preferences *preferences);
};
