// The reminder text, the click-to-chat link and the sheet's opening.
#include "features/office/presentation/widgets/whatsapp_composer.h"

#include "build_settings.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/app_dates.h"
#include "core/providers/settled_value.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/widgets/office_dialogs.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "platform/url_launcher.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>

namespace whatsapp {

// Only the ASCII digits count, so digits of other scripts are dropped along with signs and blanks:
// "+39 333-12" gives "3933312".
QString phoneDigits(const QString &phone)
{
    QString digits;
    for (const QChar c : phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

// A text without digits, such as "n/a", is treated like a missing phone.
bool hasPhone(const std::optional<QString> &phone)
{
    return phone && !phoneDigits(*phone).isEmpty();
}

QString chatLink(const QString &host, const QString &phone, const QString &message)
{
    QString link = QStringLiteral("https://") + host + QLatin1Char('/') + phoneDigits(phone) + QStringLiteral("?text");
    if (!message.isEmpty()) {
        // Letters, digits and "-._~" stay; a "+" of the message is encoded
        // before the blanks become "+".
        const QByteArray encoded = QUrl::toPercentEncoding(message).replace("%20", "+");
        // The encoded bytes are plain ASCII by now, so reading them as Latin-1 loses nothing. The
        // message "a+b c" ends up as "a%2Bb+c", where the typed plus and the blank remain
        // distinct.
        link += QLatin1Char('=') + QString::fromLatin1(encoded);
    }
    return link;
}

// A code that AppLanguage does not know falls through to the country just as a missing one does.
AppLanguage messageLanguage(const std::optional<QString> &clientLanguage,
                            const std::optional<QString> &companyCountry)
{
    if (const std::optional<AppLanguage> own = AppLanguage::byCode(clientLanguage.value_or(QString()))) {
        return *own;
    }
    return AppLanguage::forCountry(companyCountry);
}

// The texts come from a catalogue looked up for the message language, not from the user
// interface's localizer, since the client may read another language than the office. The dates use
// that language too, together with the company's country.
QString reminderMessage(const Client &client, const std::optional<QDateTime> &scheduledAt,
                        const std::optional<QString> &companyCountry)
{
    const AppLanguage language = messageLanguage(client.language, companyCountry);
    const std::unique_ptr<AppLocalizations> texts = lookupAppLocalizations(language.code());
    const int noticeHours = static_cast<int>(client.noticeHours);
    // A time that is present but invalid is treated like no time, so no broken date reaches the
    // message.
    if (!scheduledAt || !scheduledAt->isValid()) {
        return texts->whatsappDefaultMessage(client.name, noticeHours);
    }
    const AppDates dates = AppDates::forDocument(language.code(), companyCountry);
    // Date and time are both taken from the one local moment; a visit stored as 23:30 UTC reads as
    // 00:30 of the following day in a zone one hour ahead.
    const QDateTime local = scheduledAt->toLocalTime();
    return texts->whatsappInterventionMessage(client.name, dates.date(local), dates.time(local));
}

} // namespace whatsapp

// The labels are read once and stay as they are while the sheet is open, in line with their
// constant properties; failedText() alone asks the catalogue at the time of the call.
WhatsAppComposerModel::WhatsAppComposerModel(Localizer &localizer, Client client, QString message, QString host,
                                             QObject *parent)
    : QObject(parent), m_localizer(localizer), m_client(std::move(client)), m_message(std::move(message)),
      m_host(std::move(host))
{
    const AppLocalizations &texts = localizer.catalogue();
    const int noticeHours = static_cast<int>(m_client.noticeHours);
    m_hasPhone = whatsapp::hasPhone(m_client.phone);
    m_title = texts.whatsappTitle(m_client.name);
    // The phone may be dereferenced here because m_hasPhone is true only when one is present. It
    // is shown as stored, not reduced to its digits.
    m_number = m_hasPhone ? texts.whatsappNumberAndNotice(*m_client.phone, noticeHours) : texts.whatsappNoPhone();
    m_messageLabel = texts.whatsappMessage();
    m_openLabel = texts.whatsappOpen();
}

QString WhatsAppComposerModel::linkFor(const QString &text) const
{
    return whatsapp::chatLink(m_host, m_client.phone.value_or(QString()), text);
}

namespace {

// The sheet may be closed while the launcher is still answering, so the model is held by a guarded
// pointer and tested after the wait. The link is taken by value because the coroutine outlives the
// call that started it.
QCoro::Task<> openLink(QPointer<WhatsAppComposerModel> model, QString link)
{
    // Strict parsing leaves a malformed link invalid instead of repairing it, so the encoding made
    // by chatLink() is not reinterpreted.
    const QUrl url(link, QUrl::StrictMode);
    QCoro::Task<bool> opening = UrlLauncher::instance().openUrl(url);
    const bool opened = co_await std::move(opening);
    if (!opened && model) {
        showAppSnackBar(model->failedText(link));
    }
}

// The arguments are held by value or guarded pointer because the coroutine suspends; the container
// and the localizer are plain references and must live until it completes.
QCoro::Task<> runShowComposer(QPointer<QQuickItem> context, ProviderContainer &ref, Localizer &localizer,
                              Client client, std::optional<QDateTime> scheduledAt)
{
    const AsyncValue<std::optional<CompanyAttendanceSetting>> settings =
        co_await settledValue(ref, companyAttendanceSettingsProvider, context.data());
    // The view may have gone during the wait; then no sheet is opened.
    if (!context) {
        co_return;
    }
    std::optional<QString> country;
    // Two separate conditions: the settings loaded, and a row exists. Failing either leaves the
    // country empty.
    if (settings.hasValue() && settings.value()) {
        country = settings.value()->holidayCountryCode;
    }
    // The message must be built before the next statement, which moves the client away.
    QString message = whatsapp::reminderMessage(client, scheduledAt, country);
    auto *model =
        new WhatsAppComposerModel(localizer, std::move(client), std::move(message), BuildSettings::whatsAppChatHost());
    co_await runOfficeDialog(context, QStringLiteral("WhatsAppComposerSheet"), model, localizer);
}

QCoro::Task<> runSendReminder(QPointer<QQuickItem> context, ProviderContainer &ref, Localizer &localizer,
                              Intervention intervention)
{
    const AsyncValue<QList<Client>> clients = co_await settledValue(ref, clientsProvider, context.data());
    if (!context) {
        co_return;
    }
    // A list that failed to load fails the reminder, as its read would.
    const QList<Client> list = clients.value();
    for (const Client &client : list) {
        // An intervention without a client id matches nobody and ends at the same snack bar as a
        // client missing from the list.
        if (intervention.clientId && client.id == *intervention.clientId) {
            co_await runShowComposer(context, ref, localizer, client, intervention.scheduledAt);
            co_return;
        }
    }
    showAppSnackBar(localizer.catalogue().whatsappClientNotOnRecord());
}

} // namespace

QString WhatsAppComposerModel::failedText(const QString &link) const
{
    return m_localizer.catalogue().whatsappOpenFailed(link);
}

// The opening runs detached, so the call returns without waiting for the launcher; the link is
// already built from the text at that point.
void WhatsAppComposerModel::openWhatsApp(const QString &text)
{
    if (m_hasPhone) {
        UncaughtErrors::runDetached(openLink(this, linkFor(text)));
    }
}

QCoro::Task<> showWhatsAppComposer(QQuickItem *context, ProviderContainer &ref, Localizer &localizer, Client client,
                                   std::optional<QDateTime> scheduledAt)
{
    return runShowComposer(context, ref, localizer, std::move(client), std::move(scheduledAt));
}

QCoro::Task<> sendInterventionWhatsAppReminder(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                               Intervention intervention)
{
    return runSendReminder(context, ref, localizer, std::move(intervention));
}
