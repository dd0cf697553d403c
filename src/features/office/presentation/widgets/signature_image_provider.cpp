// Decodes the preview's signatures on the image reader's thread.
#include "features/office/presentation/widgets/signature_image_provider.h"

#include "features/office/presentation/widgets/report_preview_view_model.h"

#include <QQmlEngine>

// Forcing asynchronous loading keeps the file reading off the UI thread even when the QML Image
// does not ask for it.
SignatureImageProvider::SignatureImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

void SignatureImageProvider::installOn(QQmlEngine &engine)
{
    // The engine owns the provider it is given.
    if (!engine.imageProvider(providerName())) {
        engine.addImageProvider(providerName(), new SignatureImageProvider);
    }
}

QImage SignatureImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // Reverses ReportPreviewViewModel::signatureAddress.
    const QByteArray value = QByteArray::fromBase64(id.toLatin1(), QByteArray::Base64UrlEncoding);
    QImage image = ReportPreviewViewModel::signatureImage(QString::fromUtf8(value)).value_or(QImage());
    // Fits the image inside the requested size without distortion: 400 by 200 asked for at 100 by
    // 100 becomes 100 by 50.
    if (!image.isNull() && requestedSize.isValid()) {
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (size) {
        *size = image.size();
    }
    return image;
}
