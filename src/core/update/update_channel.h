// The two addresses of the update site: the manifest, with a per-minute
// cache buster, and a file of a release, with its build number. The site's
// base address is the build setting VANTORO_UPDATE_BASE_URL.
#pragma once

#include <QString>
#include <QUrl>

class UpdateChannel {
public:
    // baseUrl: the site's base address; a trailing slash is dropped.
    explicit UpdateChannel(const QString &baseUrl);

    // Whether the base address may be used: https, or http(s) to a loopback
    // address (local runs and tests). Anything else would let a network
    // attacker offer a manifest of their own.
    bool isAllowed() const;
    QString baseUrl() const { return m_base; }

    // "<base>/latest.json?t=<whole minutes since the Unix epoch>" on the
    // process-wide clock.
    QUrl manifestUri() const;
    // "<base>/<file>?v=<build>"; file stays a path below the base (a "?" or
    // "#" in it is part of the path, never a query).
    QUrl fileUri(const QString &file, qint64 build) const;

private:
    QString m_base;
};
