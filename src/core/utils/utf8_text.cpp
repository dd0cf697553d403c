// Strict UTF-8 decoding.
#include "core/utils/utf8_text.h"

#include <QStringDecoder>

// Decodes the array in one call and returns the text only if the decoder has flagged no error.
std::optional<QString> decodeUtf8Strictly(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}
