/*
 * Turns file paths into image addresses and back. LocalImageProvider::address() packs the path
 * into the first segment, and requestImage() unpacks it, reads the bytes and decodes the picture.
 * LocalImages is the side QML calls; it puts the provider on its engine and then delegates. The
 * revision only makes addresses differ and is not read back.
 */
#include "local_images.h"

#include "core/utils/local_image_bytes.h"

#include <QQmlEngine>

// The flag makes Qt load off the UI thread even for an Image that does not ask for it, so
// requestImage() must not touch UI objects.
LocalImageProvider::LocalImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

void LocalImageProvider::installOn(QQmlEngine &engine)
{
    if (!engine.imageProvider(providerName())) {
        // The engine takes ownership of the provider.
        engine.addImageProvider(providerName(), new LocalImageProvider);
    }
}

QUrl LocalImageProvider::address(const QString &path, const QString &revision)
{
    if (path.isEmpty()) {
        return QUrl();
    }
    // Base64url keeps any path whole inside one segment of the address.
    return QUrl(QStringLiteral("image://%1/%2/%3")
                    .arg(providerName(),
                         QString::fromLatin1(path.toUtf8().toBase64(QByteArray::Base64UrlEncoding |
                                                                    QByteArray::OmitTrailingEquals)),
                         revision.isEmpty() ? QStringLiteral("0")
                                            : QString::fromLatin1(QUrl::toPercentEncoding(revision))));
}

QImage LocalImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // The id is the encoded path, a slash and the revision. The Base64url alphabet has no slash,
    // so the first section is the whole path.
    const QString encoded = id.section(QLatin1Char('/'), 0, 0);
    const QString path =
        QString::fromUtf8(QByteArray::fromBase64(encoded.toLatin1(), QByteArray::Base64UrlEncoding));
    QImage image;
    if (const std::optional<QByteArray> bytes = decodeLocalImageBytes(path)) {
        image = QImage::fromData(*bytes);
    }
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty()) {
        // Scales to cover the requested size, not to fit inside it: 400 by 200 asked for at 100 by
        // 100 becomes 200 by 100. A request with a zero side keeps the full size.
        image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    if (size) {
        *size = image.size();
    }
    return image;
}

QUrl LocalImages::address(const QString &path, const QString &revision)
{
    // The engine is known once it has made this singleton; the provider goes
    // on it before the first address is used.
    if (!m_installed) {
        if (QQmlEngine *engine = qmlEngine(this)) {
            LocalImageProvider::installOn(*engine);
            m_installed = true;
        }
    }
    return LocalImageProvider::address(path, revision);
}
