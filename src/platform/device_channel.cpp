// The process-wide device channel and the desktop's, which has no native side.
#include "platform/device_channel.h"

namespace {
DeviceChannel *g_channel = nullptr;
} // namespace

DeviceChannel &DeviceChannel::instance()
{
    if (g_channel) {
        return *g_channel;
    }
    static DesktopDeviceChannel desktop;
    return desktop;
}

void DeviceChannel::setInstance(DeviceChannel *channel)
{
    g_channel = channel;
}

QCoro::Task<QVariant> DesktopDeviceChannel::invokeMethod(QString method)
{
    throw DeviceNotImplementedError(
        QStringLiteral("no native implementation of %1 on %2").arg(method, name()).toStdString());
    co_return QVariant();
}
