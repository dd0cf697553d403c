// The WhatsApp reminder composer: a bottom sheet (WhatsAppComposerSheet.qml)
// with the reminder text in the client's language, editable, and the button
// that opens the click-to-chat link of the client's phone in the system's
// application. The program itself sends and stores nothing.
//
// The message language is the client's language code, else the document
// language of the company's country (the holiday country of the attendance
// settings row, awaited once: no row or a failure gives no country, hence
// Italian). A phone counts only when it holds a digit; without one the sheet
// says so and the button is disabled.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/app_language.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class QQuickItem;

namespace whatsapp {

// The decimal digits of the phone, in order.
QString phoneDigits(const QString &phone);
// Whether the phone holds at least one digit.
bool hasPhone(const std::optional<QString> &phone);
// "https://<host>/<digits>?text=<message>": the message as a query component
// (UTF-8, every byte but ASCII letters, digits and "-._~" percent-encoded, a
// space as "+"); an empty message gives "?text" alone.
QString chatLink(const QString &host, const QString &phone, const QString &message);
// The language of the client's messages.
AppLanguage messageLanguage(const std::optional<QString> &clientLanguage,
                            const std::optional<QString> &companyCountry);
// The general reminder without a time, else the reminder of a visit then, in
// the client's message language.
QString reminderMessage(const Client &client, const std::optional<QDateTime> &scheduledAt,
                        const std::optional<QString> &companyCountry);

} // namespace whatsapp

class WhatsAppComposerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showWhatsAppComposer")
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    // whatsappNumberAndNotice with a phone, whatsappNoPhone without one.
    Q_PROPERTY(QString numberText READ numberText CONSTANT)
    Q_PROPERTY(bool hasPhone READ hasPhone CONSTANT)
    // The prepared message the field starts with.
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString messageLabel READ messageLabel CONSTANT)
    Q_PROPERTY(QString openLabel READ openLabel CONSTANT)

public:
    // `host` is the click-to-chat host; the localizer (which must outlive
    // the model) gives the sheet's own labels, in the user interface's
    // language.
    WhatsAppComposerModel(Localizer &localizer, Client client, QString message, QString host,
                          QObject *parent = nullptr);

    QString titleText() const { return m_title; }
    QString numberText() const { return m_number; }
    bool hasPhone() const { return m_hasPhone; }
    QString message() const { return m_message; }
    QString messageLabel() const { return m_messageLabel; }
    QString openLabel() const { return m_openLabel; }
    const Client &client() const { return m_client; }

    // The link of the text as typed (untrimmed).
    QString linkFor(const QString &text) const;
    // whatsappOpenFailed with the link, in the user interface's language.
    QString failedText(const QString &link) const;
    // Opens the link of the text as typed; a refusal asks for the snack bar
    // whatsappOpenFailed with the link (while the sheet is there). Nothing
    // without a phone.
    Q_INVOKABLE void openWhatsApp(const QString &text);

signals:

private:
    Localizer &m_localizer;
    Client m_client;
    QString m_message;
    QString m_host;
    QString m_title;
    QString m_number;
    QString m_messageLabel;
    QString m_openLabel;
    bool m_hasPhone = false;
};

// Prepares the message (awaiting the company's country), then shows the
// sheet over `context`'s window while the calling view is there; completes
// when the sheet is closed. Without a time the general reminder.
QCoro::Task<> showWhatsAppComposer(QQuickItem *context, ProviderContainer &ref, Localizer &localizer, Client client,
                                   std::optional<QDateTime> scheduledAt = std::nullopt);
// The reminder of one intervention: its client from the current client list
// (the snack bar whatsappClientNotOnRecord when it is no longer there), then
// the composer with the intervention's time.
QCoro::Task<> sendInterventionWhatsAppReminder(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                               Intervention intervention);
