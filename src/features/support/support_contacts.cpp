/*
 * Validates the support contacts and moves them between the cloud table, the local preferences and
 * the interface. Loading prefers the cloud row and copies it into the preferences, which answer
 * when the cloud gives nothing; saving writes to the cloud alone and throws when no row was
 * changed. The provider runs the load again when the session, the client or the backend's
 * signed-in state changes.
 */
#include "features/support/support_contacts.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/error_description.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/session/session_providers.h"
#include "platform/clock.h"
#include "platform/preferences.h"

#include <QDebug>
#include <QJsonObject>
#include <QRegularExpression>

#include <stdexcept>

// Reduces a number to its digits, so "+39 333-1234567" becomes "393331234567". Text without a
// digit, such as "+-", gives none, so a caller never receives an empty string.
std::optional<QString> SupportContacts::whatsappDigits() const
{
    if (!whatsapp) {
        return std::nullopt;
    }
    QString digits;
    for (const QChar c : *whatsapp) {
        // Compares with ASCII 0 to 9, because QChar::isDigit would also accept digits of other
        // scripts.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    return digits;
}

bool SupportContacts::isValidEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    return pattern.match(text.trimmed()).hasMatch();
}

bool SupportContacts::isValidWhatsapp(const QString &text)
{
    // The pattern limits the characters, with a plus sign allowed only in front; the digits are
    // counted separately below, because separators must not count. "+39 333 1234567" has 12 digits
    // and passes, while "123 4567" has 7 and fails.
    static const QRegularExpression pattern(QStringLiteral(R"(^\+?[0-9\s.\-]+$)"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch()) {
        return false;
    }
    const auto digits = SupportContacts{std::nullopt, trimmed}.whatsappDigits();
    const qsizetype count = digits ? digits->size() : 0;
    return count >= 8 && count <= 15;
}

namespace support_contacts {

namespace {

const QString kTable = QStringLiteral("support_contacts");

// A JSON null, a missing field or a value of another type gives none; an empty string stays a
// present value.
std::optional<QString> textOrNone(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<SupportContacts> fromCache()
{
    const QString email = Preferences::instance().getString(kEmailKey).value_or(QString());
    const QString whatsapp = Preferences::instance().getString(kWhatsappKey).value_or(QString());
    // load stores an absent contact as an empty string, so a key never set and a contact left
    // blank look the same here. One filled contact is enough for a result.
    if (email.isEmpty() && whatsapp.isEmpty()) {
        return std::nullopt;
    }
    return SupportContacts{email, whatsapp};
}

// A blank field is stored as null in the table, which textOrNone reads back as none.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

QCoro::Task<std::optional<SupportContacts>> load(std::shared_ptr<BackendClient> backend)
{
    // Without a client or a signed-in account the cloud is not asked. That case, a missing row and
    // any exception all lead to the cached contacts at the end, so a failed cloud read does not
    // reach the caller as an error.
    if (backend && backend->currentSession()) {
        try {
            const QJsonArray rows = co_await backend->from(kTable)
                                        .select(QStringLiteral("email, whatsapp"))
                                        .eq("id", 1)
                                        .limit(1)
                                        .get();
            if (!rows.isEmpty()) {
                const QJsonObject row = rows.first().toObject();
                const SupportContacts read{textOrNone(row.value("email")), textOrNone(row.value("whatsapp"))};
                // Both keys are written even when a contact is absent, so that one removed in the
                // cloud does not live on in the cache.
                Preferences::instance().setString(kEmailKey, read.email.value_or(QString()));
                Preferences::instance().setString(kWhatsappKey, read.whatsapp.value_or(QString()));
                co_return read;
            }
        } catch (...) {
            qDebug().noquote() << QStringLiteral("[Assistenza] contatti non letti dal Cloud: %1")
                                      .arg(errorText(std::current_exception()));
        }
    }
    co_return fromCache();
}

QCoro::Task<void> save(std::shared_ptr<BackendClient> backend, QString email, QString whatsapp)
{
    if (!backend) {
        throw std::runtime_error("no backend client");
    }
    // Both columns are sent each time, so an empty argument clears the stored contact. The text is
    // not trimmed or validated here; that is left to the caller.
    const QJsonObject values{
        {"email", textOrNull(email)},
        {"whatsapp", textOrNull(whatsapp)},
        {"updated_at", Clock::instance().now().toUTC().toString(Qt::ISODateWithMs)},
    };
    // The row comes back only when the update reached it: a missing row and
    // an account the access rules leave out both answer with no row.
    const QJsonArray updated = co_await backend->from(kTable).eq("id", 1).update(values, Returning::Rows);
    if (updated.isEmpty()) {
        throw std::runtime_error("no support contacts row was updated");
    }
}

} // namespace support_contacts

const FutureProvider<std::optional<SupportContacts>> supportContactsProvider(
    [](Ref ref) -> QCoro::Task<std::optional<SupportContacts>> {
        // The value is not used; watching it makes the provider run again when the session
        // changes.
        ref.watch(sessionProvider);
        const AsyncValue<std::shared_ptr<BackendClient>> client = ref.watch(supabaseClientProvider);
        // While the client is loading or has failed this is null, and load then answers from the
        // cache. Watching the client brings another run once it is ready.
        std::shared_ptr<BackendClient> backend = client.hasValue() ? client.value() : nullptr;
        if (backend) {
            // The backend sign-in ends some time after the session is set
            // (and a backend sign-out may come alone): read again when the
            // account appears or goes.
            ProviderContainer *container = &ref.container();
            // Remembers the state this run started from. An event that leaves it the same, signed
            // in before and after, causes no new read; only a move between signed in and signed
            // out does.
            const bool signedIn = backend->currentSession().has_value();
            // The handler holds a weak pointer because the connection belongs to the backend
            // itself: a shared pointer inside it would keep the backend alive for as long as the
            // connection exists.
            const QMetaObject::Connection connection =
                QObject::connect(backend.get(), &BackendClient::authStateChanged, backend.get(),
                                 [container, weak = std::weak_ptr<BackendClient>(backend), signedIn] {
                                     const auto alive = weak.lock();
                                     if (alive && alive->currentSession().has_value() != signedIn &&
                                         !container->isDisposed()) {
                                         container->invalidate(supportContactsProvider);
                                     }
                                 });
            // A new run makes its own connection, so the old one must go; otherwise handlers with
            // an outdated signedIn would pile up and invalidate the provider again.
            ref.onDispose([connection] { QObject::disconnect(connection); });
        }
        std::optional<SupportContacts> contacts = co_await support_contacts::load(std::move(backend));
        co_return contacts;
    },
    {.name = "supportContactsProvider"});
