// The method channel to the native side of a phone build ("vantoro/device"):
// a call by method name answers a value, fails with a platform error, or
// fails because the build has no native side for it. The desktop has no
// native side: every call answers "not implemented" (DesktopDeviceChannel).
// Tests use a fake (tests/support/fake_device_channel.h).
#pragma once

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <stdexcept>

// The native side answered with an error of its own.
class DevicePlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The build has no native implementation of the method.
class DeviceNotImplementedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DeviceChannel {
public:
    virtual ~DeviceChannel() = default;

    // The channel's name on the native side.
    static QString name() { return QStringLiteral("vantoro/device"); }

    // Calls the method without arguments; an invalid QVariant when it
    // answers nothing.
    virtual QCoro::Task<QVariant> invokeMethod(QString method) = 0;

    // The process-wide channel: the desktop's unless a test replaced it.
    static DeviceChannel &instance();
    // Replaces the process-wide channel (nullptr restores the desktop's). The
    // caller keeps ownership and must outlive its use.
    static void setInstance(DeviceChannel *channel);
};

class DesktopDeviceChannel final : public DeviceChannel {
public:
    // Always fails with DeviceNotImplementedError.
    QCoro::Task<QVariant> invokeMethod(QString method) override;
};
