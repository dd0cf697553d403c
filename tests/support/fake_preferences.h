// A Preferences store for tests: values in a map the test can fill and
// inspect; installs itself as the process-wide store for its lifetime.
#pragma once

#include "platform/preferences.h"

#include <QMap>
#include <QVariant>

class FakePreferences final : public Preferences {
public:
    FakePreferences() { Preferences::setInstance(this); }
    ~FakePreferences() override { Preferences::setInstance(nullptr); }

    QMap<QString, QVariant> values;

    std::optional<QString> getString(const QString &key) const override
    {
        if (!values.contains(key)) {
            return std::nullopt;
        }
        return values.value(key).toString();
    }
    std::optional<bool> getBool(const QString &key) const override
    {
        const QVariant value = values.value(key);
        if (value.typeId() != QMetaType::Bool) {
            return std::nullopt;
        }
        return value.toBool();
    }
    void setString(const QString &key, const QString &value) override { values.insert(key, value); }
    void setBool(const QString &key, bool value) override { values.insert(key, value); }
    void remove(const QString &key) override { values.remove(key); }
};
