/*
 * Turns the published support contacts into buttons that open a mail or chat link, and lets the
 * operator edit them. Both view models observe supportContactsProvider through a ProviderProperty.
 * The first derives what it shows from the current reading and keeps no copy. The second copies
 * one reading into its fields, checks them on save, writes them through support_contacts::save and
 * then invalidates the provider so that the contacts are read again. Opening and saving run as
 * detached coroutines that outlive the call and report in a snack bar.
 */
#include "features/support/support_contacts_cards.h"

#include "build_settings.h"
#include "core/cloud/backend_client.h"
#include "core/cloud/error_description.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"
#include "platform/url_launcher.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QDebug>

QUrl supportMailUrl(const QString &email, const QString &version, const QString &companyCode)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the version is
    // not taken for a place. With version 2.1 and code A&B the subject is encoded as
    // Vantoro%202.1%20%C2%B7%20A%26B; the encoded ampersand cannot begin a second mail parameter.
    const QString subject = QStringLiteral("Vantoro %1 \u00B7 %2").arg(version, companyCode);
    // The address keeps the characters an address may hold; everything else
    // (a blank, the middle dot) is percent-encoded in UTF-8.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(email, "@!$&'*+,;=") +
                               "?subject=" + QUrl::toPercentEncoding(subject);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QUrl supportWhatsappUrl(const QString &host, const QString &digits)
{
    return QUrl(QStringLiteral("https://%1/%2").arg(host, digits));
}

SupportCardViewModel::SupportCardViewModel(ProviderContainer &container, Localizer &localizer,
                                           QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_contacts(new ProviderProperty(container, supportContactsProvider, this))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &SupportCardViewModel::languageChanged);
    connect(m_contacts, &ProviderProperty::changed, this, &SupportCardViewModel::contactsChanged);
}

std::optional<SupportContacts> SupportCardViewModel::shown() const
{
    // While the contacts are read again the last ones stay; before the
    // first read and after a failure none show.
    if (m_contacts->hasError() || !m_contacts->hasValue() || m_contacts->value().isNull()) {
        return std::nullopt;
    }
    return m_contacts->value().value<SupportContacts>();
}

QString SupportCardViewModel::email() const
{
    const auto contacts = shown();
    return contacts ? contacts->email.value_or(QString()) : QString();
}

bool SupportCardViewModel::showsEmail() const
{
    return !email().isEmpty();
}

bool SupportCardViewModel::showsWhatsapp() const
{
    const auto contacts = shown();
    return contacts && contacts->whatsappDigits().has_value();
}

bool SupportCardViewModel::unavailable() const
{
    const auto contacts = shown();
    return !contacts || (contacts->email.value_or(QString()).isEmpty() &&
                         contacts->whatsapp.value_or(QString()).isEmpty());
}

void SupportCardViewModel::openEmail()
{
    const QString address = email();
    if (address.isEmpty()) {
        return;
    }
    const auto session = m_container.read(sessionProvider);
    launch(supportMailUrl(address, BuildSettings::version(), session ? session->companyCode : QString()),
           address);
}

void SupportCardViewModel::openWhatsapp()
{
    const auto contacts = shown();
    const auto digits = contacts ? contacts->whatsappDigits() : std::nullopt;
    if (!digits) {
        return;
    }
    // Digits exist only when contacts does, so it can be dereferenced here. The link takes the
    // bare digits, 393331234567 for +39 333 1234567, while a failure message shows the number as
    // published.
    launch(supportWhatsappUrl(BuildSettings::whatsAppChatHost(), *digits),
           contacts->whatsapp.value_or(QString()));
}

namespace {

// Both parameters are taken by value because the coroutine may go on after launch() has returned;
// it uses nothing of the view model, which may be gone by then. An exception and a plain false end
// in the same message.
QCoro::Task<> openOrTell(QUrl url, QString failed)
{
    bool opened = false;
    try {
        opened = co_await UrlLauncher::instance().openUrl(url);
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        showAppSnackBar(failed);
    }
}

} // namespace

void SupportCardViewModel::launch(QUrl url, QString contact)
{
    UncaughtErrors::runDetached(
        openOrTell(std::move(url), m_localizer.catalogue().supportOpenFailed(contact)));
}

SupportContactsAdminViewModel::SupportContactsAdminViewModel(ProviderContainer &container,
                                                             Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_contacts(new ProviderProperty(container, supportContactsProvider, this))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &SupportContactsAdminViewModel::languageChanged);
    connect(m_contacts, &ProviderProperty::changed, this, &SupportContactsAdminViewModel::prefillOnce);
    // The contacts may have been read before this card was made; no change signal would then come
    // to fill the fields.
    prefillOnce();
}

void SupportContactsAdminViewModel::setEmail(const QString &email)
{
    m_typed = true;
    if (email != m_email) {
        m_email = email;
        emit emailChanged();
    }
}

void SupportContactsAdminViewModel::setWhatsapp(const QString &whatsapp)
{
    m_typed = true;
    if (whatsapp != m_whatsapp) {
        m_whatsapp = whatsapp;
        emit whatsappChanged();
    }
}

void SupportContactsAdminViewModel::prefillOnce()
{
    // What the operator typed before the contacts arrived is kept.
    if (m_prefilled || m_typed || m_contacts->loading() || m_contacts->hasError() ||
        !m_contacts->hasValue() || m_contacts->value().isNull()) {
        // A null value does not use up the one prefill: a later reading that finds contacts can
        // still fill the fields.
        return;
    }
    const auto contacts = m_contacts->value().value<SupportContacts>();
    // Both fields and the flag are set before the first signal, so a handler sees the whole new
    // state and a nested call returns at the check above.
    m_prefilled = true;
    m_email = contacts.email.value_or(QString());
    m_whatsapp = contacts.whatsapp.value_or(QString());
    emit emailChanged();
    emit whatsappChanged();
    emit prefilledChanged();
}

void SupportContactsAdminViewModel::setSaving(bool saving)
{
    if (saving != m_saving) {
        m_saving = saving;
        emit savingChanged();
    }
}

void SupportContactsAdminViewModel::save()
{
    if (m_saving) {
        return;
    }
    const QString email = m_email.trimmed();
    const QString whatsapp = m_whatsapp.trimmed();
    // An empty field passes and clears that contact. Otherwise a@b fails for want of a dot after
    // the at sign, while +39 333 123 passes with exactly 8 digits.
    if ((!email.isEmpty() && !SupportContacts::isValidEmail(email)) ||
        (!whatsapp.isEmpty() && !SupportContacts::isValidWhatsapp(whatsapp))) {
        showAppSnackBar(m_localizer.catalogue().supportAdminInvalid());
        return;
    }
    // Must come before runSave is called: a QCoro task starts at once and may reach its
    // setSaving(false) before the call returns, which would leave the card saving for good.
    setSaving(true);
    UncaughtErrors::runDetached(runSave(this, &m_container, &m_localizer, email, whatsapp));
}

QCoro::Task<> SupportContactsAdminViewModel::runSave(QPointer<SupportContactsAdminViewModel> card,
                                                     ProviderContainer *container, Localizer *localizer,
                                                     QString email, QString whatsapp)
{
    const AsyncValue<std::shared_ptr<BackendClient>> client = container->read(supabaseClientProvider);
    std::shared_ptr<BackendClient> backend = client.hasValue() ? client.value() : nullptr;
    // The texts are taken now: the localizer may go with the page.
    const QString saved = localizer->catalogue().supportAdminSaved();
    const QString failed = localizer->catalogue().deletionFailed();
    bool ok = false;
    try {
        co_await support_contacts::save(std::move(backend), email, whatsapp);
        ok = true;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Assistenza] contatti non salvati: %1")
                                  .arg(errorText(std::current_exception()));
    }
    if (ok) {
        // The container is a plain pointer, so after the wait it is used only while the card,
        // which refers to it too, still exists. The new reading leaves the fields alone once
        // m_typed or m_prefilled is set.
        if (card) {
            container->invalidate(supportContactsProvider);
        }
        showAppSnackBar(saved);
    } else {
        showAppSnackBar(failed);
    }
    if (card) {
        // Reached after success and failure alike, because the catch above lets no exception
        // through; until then save() returns at once.
        card->setSaving(false);
    }
}
