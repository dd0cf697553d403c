// Local image files (a company's logo, its certification badges) shown in
// QML without reading them on the UI thread: the QML singleton LocalImages
// gives an "image://vantorolocal/..." address for a file path, which the
// image provider it installs on its engine reads with decodeLocalImageBytes
// and decodes on the image reader's thread. A path that gives no image (none,
// missing, not an image) answers with an empty image.
#pragma once

#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

class LocalImageProvider : public QQuickImageProvider {
public:
    LocalImageProvider();

    static QString providerName() { return QStringLiteral("vantorolocal"); }
    // Adds a provider to the engine unless it has one.
    static void installOn(QQmlEngine &engine);
    // The address of the file's image; empty for an empty path. A new
    // revision makes a new address, so a file replaced under the same path
    // is read again.
    static QUrl address(const QString &path, const QString &revision = QString());

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

class LocalImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The address of the file's image (LocalImageProvider::address), with
    // the provider installed on this singleton's engine.
    Q_INVOKABLE QUrl address(const QString &path, const QString &revision = QString());

private:
    bool m_installed = false;
};
