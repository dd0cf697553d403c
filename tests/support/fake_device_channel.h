// A DeviceChannel for tests: per method an answer, a platform error, "not
// implemented" (the default) or another error; records the calls. Installs
// itself as the process-wide channel for its lifetime.
#pragma once

#include "platform/device_channel.h"

#include <QMap>
#include <QStringList>

#include <stdexcept>

class FakeDeviceChannel final : public DeviceChannel {
public:
    enum class Outcome { answer, platformError, notImplemented, otherError };

    FakeDeviceChannel() { DeviceChannel::setInstance(this); }
    ~FakeDeviceChannel() override { DeviceChannel::setInstance(nullptr); }

    void answer(const QString &method, const QVariant &value)
    {
        outcomes.insert(method, Outcome::answer);
        answers.insert(method, value);
    }
    void fail(const QString &method, Outcome outcome) { outcomes.insert(method, outcome); }

    QStringList calls;

    QCoro::Task<QVariant> invokeMethod(QString method) override
    {
        calls.append(method);
        switch (outcomes.value(method, Outcome::notImplemented)) {
        case Outcome::answer:
            co_return answers.value(method);
        case Outcome::platformError:
            throw DevicePlatformError("native side failed");
        case Outcome::notImplemented:
            throw DeviceNotImplementedError("no native side");
        case Outcome::otherError:
            throw std::logic_error("unexpected channel failure");
        }
        co_return QVariant();
    }

private:
    QMap<QString, Outcome> outcomes;
    QMap<QString, QVariant> answers;
};
