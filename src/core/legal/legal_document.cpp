// Legal document addresses and opening them.
#include "core/legal/legal_document.h"

#include "build_settings.h"
#include "platform/url_launcher.h"

#include <QDebug>

namespace {

QString textMember(const QJsonObject &map, const char *name)
{
    const QJsonValue value = map.value(QLatin1String(name));
    if (!value.isString()) {
        throw LegalDocumentFormatError(std::string("legal document: \"") + name + "\" is not a text");
    }
    return value.toString();
}

void logOpenFailure(const QUrl &address, const QString &error)
{
    qDebug().noquote()
        << QStringLiteral("[Legal] apertura di %1 non riuscita: %2").arg(address.toDisplayString(), error);
}

} // namespace

LegalDocument LegalDocument::fromJson(const QJsonObject &map)
{
    const QJsonValue acceptance = map.value(QLatin1String("requires_acceptance"));
    if (!acceptance.isUndefined() && !acceptance.isBool()) {
        throw LegalDocumentFormatError("legal document: \"requires_acceptance\" is not a flag");
    }
    return {textMember(map, "code"), textMember(map, "version"), textMember(map, "url_template")};
}

QUrl LegalDocument::url(const QString &languageCode) const
{
    QString address = urlTemplate;
    address.replace(QLatin1String("{lang}"), languageCode);
    return QUrl(address, QUrl::StrictMode);
}

QUrl LegalDocument::fallbackUrl(const QString &code, const QString &languageCode)
{
    QString base = BuildSettings::legalSiteBaseUrl();
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    // Each segment is encoded, so a code can only name a page of the legal
    // site, never climb out of its folder.
    return QUrl(base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(languageCode)) +
                QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(code)) + QLatin1Char('/'));
}

QCoro::Task<bool> openLegalDocument(QUrl address)
{
    // The address comes from the backend's catalogue: only web pages are
    // handed to the system, never files or other applications' schemes.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        address.host().isEmpty()) {
        logOpenFailure(address, QStringLiteral("non è un indirizzo web"));
        co_return false;
    }
    try {
        co_return co_await UrlLauncher::instance().openUrl(address);
    } catch (const std::exception &error) {
        logOpenFailure(address, QString::fromUtf8(error.what()));
    } catch (...) {
        logOpenFailure(address, QStringLiteral("errore sconosciuto"));
    }
    co_return false;
}
