// Addresses of the update site.
#include "core/update/update_channel.h"

#include "platform/clock.h"

#include <QHostAddress>

UpdateChannel::UpdateChannel(const QString &baseUrl) : m_base(baseUrl.trimmed())
{
    while (m_base.endsWith(QLatin1Char('/'))) {
        m_base.chop(1);
    }
}

bool UpdateChannel::isAllowed() const
{
    const QUrl url(m_base, QUrl::StrictMode);
    // A query or fragment in the base would swallow the "/latest.json" that manifestUri appends as
    // plain text.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    const QString host = url.host().toLower();
    // A host name that is no IP address gives a null QHostAddress, which is not loopback.
    const bool loopback = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    return scheme == QLatin1String("http") && loopback;
}

QUrl UpdateChannel::manifestUri() const
{
    QUrl url(m_base + QStringLiteral("/latest.json"));
    // Whole minutes: 120000 to 179999 ms all give t=2, so the address changes once a minute.
    url.setQuery(QStringLiteral("t=%1").arg(Clock::instance().nowMs() / 60000));
    return url;
}

QUrl UpdateChannel::fileUri(const QString &file, qint64 build) const
{
    QUrl url(m_base);
    // DecodedMode takes the name literally, so a "?" or "%" in it is encoded and stays in the
    // path.
    url.setPath(url.path() + QLatin1Char('/') + file, QUrl::DecodedMode);
    url.setQuery(QStringLiteral("v=%1").arg(build));
    return url;
}
