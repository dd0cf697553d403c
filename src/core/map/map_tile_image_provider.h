// The image provider through which the tile layer's QML asks for tiles by
// "z/x/y" only (the URL, token and cache stay in C++). Requests arrive on the
// image reader's thread and are served by MapTileLoader on the UI thread.
// Registered on an engine by the first map controller that engine creates.
#pragma once

#include <QQuickAsyncImageProvider>

class MapTileImageProvider : public QQuickAsyncImageProvider {
public:
    // The provider's name in "image://<name>/z/x/y".
    static QString providerName() { return QStringLiteral("vantoromaptiles"); }
    // Adds a provider to the engine unless it has one.
    static void installOn(QQmlEngine &engine);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // z, x and y of an id; nothing for anything but three whole numbers of a
    // tile that exists (0 <= z <= 30, 0 <= x, y < 2^z).
    struct TileId {
        int z;
        int x;
        int y;
    };
    static std::optional<TileId> parseId(const QString &id);
};
