// A CredentialStore for tests: values in a map the test can inspect, and a
// switch that makes every operation fail as a broken keychain would.
#pragma once

#include "platform/credential_store.h"

#include <QMap>
#include <stdexcept>

class FakeCredentialStore final : public CredentialStore {
public:
    QMap<QString, QString> values;
    bool failing = false;
    int writes = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        failIfAsked();
        if (!values.contains(key)) {
            co_return std::nullopt;
        }
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        failIfAsked();
        ++writes;
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        failIfAsked();
        values.remove(key);
        co_return;
    }

private:
    void failIfAsked() const
    {
        if (failing) {
            throw std::runtime_error("credential store unavailable");
        }
    }
};
