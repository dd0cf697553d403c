// The image provider of the report preview's signatures: "image://<name>/<v>"
// where <v> is the percent-encoded stored value (a local file or a "data:"
// address). The value is read and decoded on the image reader's thread, never
// on the UI thread; a value that gives no image answers with an empty image.
#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

class SignatureImageProvider : public QQuickImageProvider {
public:
    SignatureImageProvider();

    static QString providerName() { return QStringLiteral("vantorosignature"); }
    // Adds a provider to the engine unless it has one.
    static void installOn(QQmlEngine &engine);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
