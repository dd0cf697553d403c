// The desktop's position: the NMEA file, the fixed position, else the
// system's QtPositioning source.
#include "platform/desktop_location_service.h"

#include <QDebug>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <coroutine>
#include <variant>

namespace {

// The first answer of a source to one request: a fix or an error.
struct FixAwaiter {
    QGeoPositionInfoSource *source;
    // Holds monostate until the source answers; finish replaces it before the coroutine resumes,
    // so the awaiting code sees either a fix or an error.
    std::variant<std::monostate, QGeoPositionInfo, QGeoPositionInfoSource::Error> outcome;
    QMetaObject::Connection onFix;
    QMetaObject::Connection onError;

    bool await_ready() const noexcept { return false; }
    // Both connections are made before the request, so an answer given during requestUpdate is not
    // missed. The source is also their context object, so they end with it.
    void await_suspend(std::coroutine_handle<> handle)
    {
        onFix = QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source,
                                 [this, handle](const QGeoPositionInfo &info) { finish(handle, info); });
        onError =
            QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                             [this, handle](QGeoPositionInfoSource::Error error) { finish(handle, error); });
        source->requestUpdate(0);
    }
    template <typename T> void finish(std::coroutine_handle<> handle, const T &value)
    {
        // Both connections go before the resume: a source may report again later, and a second
        // resume of the same handle would be undefined behaviour. The resume comes last because
        // the awaiter may be gone once it returns.
        QObject::disconnect(onFix);
        QObject::disconnect(onError);
        outcome = value;
        handle.resume();
    }
    // Returns a copy, because the awaiter is a temporary that ends with the co_await expression.
    auto await_resume() { return outcome; }
};

// QtPositioning marks a missing value as an absent attribute or as NaN;
// either way the position carries none.
std::optional<double> measured(const QGeoPositionInfo &info, QGeoPositionInfo::Attribute attribute)
{
    if (!info.hasAttribute(attribute)) {
        return std::nullopt;
    }
    const double value = info.attribute(attribute);
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// A missing speed is passed on as empty, but a missing accuracy becomes 0, so an accuracy of 0
// also stands for "not measured".
DevicePosition toDevicePosition(const QGeoPositionInfo &info)
{
    DevicePosition position;
    position.latitude = info.coordinate().latitude();
    position.longitude = info.coordinate().longitude();
    position.timestamp = info.timestamp();
    position.speed = measured(info, QGeoPositionInfo::GroundSpeed);
    position.accuracy = measured(info, QGeoPositionInfo::HorizontalAccuracy).value_or(0);
    return position;
}

QString sourceErrorText(QGeoPositionInfoSource::Error error)
{
    return QStringLiteral("position source error %1").arg(int(error));
}

// Fixes of one QtPositioning source, or the fixed position once, or the
// failure at once when there is no source.
class DesktopPositionStream final : public PositionStream {
public:
    // The signals are connected before the updates start, so a fix or an error reported during
    // startUpdates still reaches the stream's listeners.
    explicit DesktopPositionStream(std::unique_ptr<QGeoPositionInfoSource> source)
        : m_source(std::move(source))
    {
        connect(m_source.get(), &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) { emit positionUpdated(toDevicePosition(info)); });
        connect(m_source.get(), &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) { emit failed(sourceErrorText(error)); });
        m_source->setUpdateInterval(0);
        m_source->startUpdates();
    }
    // Sends one position and then stays silent; m_source remains null.
    explicit DesktopPositionStream(const DevicePosition &fixed)
    {
        // After the caller connected to the stream.
        QTimer::singleShot(0, this, [this, fixed] {
            // The captured value is const inside the lambda, so the time is set on a copy. It is
            // the time of delivery, since the parsed setting carries none.
            DevicePosition position = fixed;
            position.timestamp = QDateTime::currentDateTime();
            emit positionUpdated(position);
        });
    }
    explicit DesktopPositionStream(const QString &error)
    {
        // Put off to the event loop so that the caller can connect to failed first. With the
        // stream as context, nothing is sent if it is destroyed before then.
        QTimer::singleShot(0, this, [this, error] { emit failed(error); });
    }
    ~DesktopPositionStream() override
    {
        if (m_source) {
            m_source->stopUpdates();
        }
    }

private:
    std::unique_ptr<QGeoPositionInfoSource> m_source;
};

} // namespace

DesktopLocationService::DesktopLocationService()
{
    // Both variables are read once, here; changing them later has no effect on this service.
    m_nmeaFile = qEnvironmentVariable("VANTORO_NMEA_FILE");
    const QString setting = qEnvironmentVariable("VANTORO_DEVICE_POSITION");
    if (!setting.isEmpty()) {
        // A setting that does not parse leaves m_fixed empty, so the service goes on as if none
        // had been given.
        m_fixed = parseFixedPosition(setting);
        if (!m_fixed) {
            qDebug().noquote() << QStringLiteral(
                                      "[Posizione] VANTORO_DEVICE_POSITION non valida, ignorata: %1")
                                      .arg(setting);
        }
    }
}

DesktopLocationService::~DesktopLocationService() = default;

// Each call opens the file anew, so the service's own source and every stream read it from the
// start independently. Null means no file is set or it cannot be opened, and the callers then try
// the next kind of position.
std::unique_ptr<QGeoPositionInfoSource> DesktopLocationService::makeNmeaSource() const
{
    if (m_nmeaFile.isEmpty()) {
        return nullptr;
    }
    auto file = std::make_unique<QFile>(m_nmeaFile);
    if (!file->open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("[Posizione] file NMEA non leggibile: %1").arg(m_nmeaFile);
        return nullptr;
    }
    // Simulation mode replays the recorded sentences at the pace of their time stamps instead of
    // all at once.
    auto source = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
    // setDevice does not take ownership, so the file becomes a child of the source and is deleted
    // with it. The release then keeps the unique_ptr from deleting it as well.
    file->setParent(source.get());
    source->setDevice(file.release());
    return source;
}

// Reads "latitude,longitude" in degrees with a decimal point: "45.5, 9.2" gives 45.5 and 9.2.
// Decimal commas fail, since "45,5,9,2" splits into four parts. The timestamp is left for the
// users of the position to set.
std::optional<DevicePosition> DesktopLocationService::parseFixedPosition(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool latitudeOk = false;
    bool longitudeOk = false;
    const double latitude = parts[0].trimmed().toDouble(&latitudeOk);
    const double longitude = parts[1].trimmed().toDouble(&longitudeOk);
    if (!latitudeOk || !longitudeOk || !std::isfinite(latitude) || !std::isfinite(longitude) ||
        std::abs(latitude) > 90 || std::abs(longitude) > 180) {
        return std::nullopt;
    }
    DevicePosition position;
    position.latitude = latitude;
    position.longitude = longitude;
    return position;
}

// Creates the source of the single requests on first use. The flag is set before the attempt, so a
// failure is remembered and later calls return null without trying again.
QGeoPositionInfoSource *DesktopLocationService::source()
{
    if (!m_sourceTried) {
        m_sourceTried = true;
        m_source = makeNmeaSource();
        // A readable NMEA file wins over the fixed position, and the system's source is created
        // only when there is neither. A null source together with m_fixed therefore means that the
        // fixed position answers.
        if (!m_source && !m_fixed) {
            m_source.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
        }
        if (m_source) {
            m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        }
    }
    return m_source.get();
}

QCoro::Task<bool> DesktopLocationService::isLocationServiceEnabled()
{
    // May create the source, as the first call to source() does. A fixed position counts as an
    // enabled service even though no source exists.
    co_return source() != nullptr || m_fixed.has_value();
}

QCoro::Task<LocationPermission> DesktopLocationService::checkPermission()
{
    co_return LocationPermission::always;
}

QCoro::Task<LocationPermission> DesktopLocationService::requestPermission()
{
    co_return LocationPermission::always;
}

QCoro::Task<DevicePosition> DesktopLocationService::getCurrentPosition()
{
    QGeoPositionInfoSource *positions = source();
    if (!positions && m_fixed) {
        DevicePosition position = *m_fixed;
        position.timestamp = QDateTime::currentDateTime();
        co_return position;
    }
    if (!positions) {
        // Thrown inside the coroutine, so the caller meets it when awaiting the task, not when
        // calling the method.
        throw LocationServiceError("no position source on this device");
    }
    // The source belongs to this service; should the service go while the
    // request waits, the source goes with it and the request never answers.
    const auto outcome = co_await FixAwaiter{positions, {}, {}, {}};
    if (const auto *error = std::get_if<QGeoPositionInfoSource::Error>(&outcome)) {
        throw LocationServiceError(sourceErrorText(*error).toStdString());
    }
    // The outcome cannot be monostate here, because finish stores a value before it resumes; with
    // the error handled above, only a fix is left.
    co_return toDevicePosition(std::get<QGeoPositionInfo>(outcome));
}

std::unique_ptr<PositionStream> DesktopLocationService::watchPositions()
{
    // A source of its own, so that the stream and single requests do not
    // disturb each other.
    std::unique_ptr<QGeoPositionInfoSource> own = makeNmeaSource();
    // The same order as in source(): file, fixed position, system source.
    if (!own && m_fixed) {
        return std::make_unique<DesktopPositionStream>(*m_fixed);
    }
    if (!own) {
        own.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
    }
    if (!own) {
        // The missing source is reported through the stream's failed signal, so callers get a
        // stream in this case too, never null.
        return std::make_unique<DesktopPositionStream>(QStringLiteral("no position source on this device"));
    }
    // The stream prefers satellite fixes, while the source of the single requests accepts every
    // positioning method.
    own->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    return std::make_unique<DesktopPositionStream>(std::move(own));
}
