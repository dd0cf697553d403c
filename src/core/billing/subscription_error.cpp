// Company backend errors and their texts.
#include "core/billing/subscription_error.h"

#include "l10n/generated/app_localizations.h"

#include <QRegularExpression>

// The message is built from toString(), which reads m_code, not the moved-from parameter. This
// works because members are initialised in the order they are declared, so m_code must stay
// declared before m_what. The pointer that what() returns leads into m_what and is good only while
// this error object lives.
SubscriptionError::SubscriptionError(QString code, std::optional<int> status)
    : m_code(std::move(code)), m_status(status), m_what(toString().toStdString())
{
}

QString SubscriptionError::toString() const
{
    return QStringLiteral("SubscriptionError(%1)").arg(m_code);
}

// The marker in the message outranks the SQLSTATE: "VANTORO_VAT_ALREADY_USED: x" gives
// "vat_already_used" even under 42501. The match is case-sensitive and the run ends at the first
// other character, so a digit would cut a code short. The lower-casing matters because the text
// lookups below compare case-sensitively.
QString errorCodeOf(const QString &sqlState, const QString &message)
{
    static const QRegularExpression pattern(QStringLiteral("VANTORO_([A-Z_]+)"));
    const QRegularExpressionMatch match = pattern.match(message);
    if (match.hasMatch()) {
        return match.captured(1).toLower();
    }
    return sqlState == QLatin1String("42501") ? QStringLiteral("forbidden") : QStringLiteral("server");
}

QString subscriptionErrorText(const AppLocalizations &l10n, const QString &code)
{
    using Text = QString (*)(const AppLocalizations &);
    // Each entry holds a function rather than a finished text, so the static table can be built
    // once while every call still takes its text from the l10n it was given. A lambda here must
    // capture nothing, or it would not convert to the plain function pointer.
    static const std::pair<const char *, Text> texts[] = {
        {"offline", [](const AppLocalizations &t) { return t.signupErrorOffline(); }},
        {"rate_limited", [](const AppLocalizations &t) { return t.signupErrorRateLimited(); }},
        {"vat_already_used", [](const AppLocalizations &t) { return t.signupErrorVatUsed(); }},
        {"email_taken", [](const AppLocalizations &t) { return t.signupErrorEmailTaken(); }},
        {"vat_not_found", [](const AppLocalizations &t) { return t.signupErrorVatNotFound(); }},
        {"vat_format", [](const AppLocalizations &t) { return t.signupErrorVatFormat(); }},
        {"email", [](const AppLocalizations &t) { return t.signupErrorEmail(); }},
        {"company_name", [](const AppLocalizations &t) { return t.signupErrorCompanyName(); }},
        {"country", [](const AppLocalizations &t) { return t.signupErrorCountry(); }},
        {"password", [](const AppLocalizations &t) { return t.passwordMinLength(6); }},
        {"code", [](const AppLocalizations &t) { return t.signupErrorCode(); }},
        {"code_expired", [](const AppLocalizations &t) { return t.signupErrorCodeExpired(); }},
        {"email_not_sent", [](const AppLocalizations &t) { return t.signupErrorEmailNotSent(); }},
        {"legal_required", [](const AppLocalizations &t) { return t.signupErrorLegalRequired(); }},
        {"clauses_required", [](const AppLocalizations &t) { return t.signupErrorClausesRequired(); }},
        {"legal_outdated", [](const AppLocalizations &t) { return t.signupErrorLegalOutdated(); }},
    };
    for (const auto &[name, text] : texts) {
        if (code == QLatin1String(name)) {
            return text(l10n);
        }
    }
    // Codes without an entry end here, "server" and "forbidden" among them, so the raw code never
    // becomes the users' text.
    return l10n.signupErrorServer();
}

QString changeErrorText(const AppLocalizations &l10n, const QString &code)
{
    if (code == QLatin1String("reference_required")) {
        return l10n.changeErrorReference();
    }
    // This has to be caught before the shared lookup, whose table has no "forbidden" entry and
    // would answer with the general server text.
    if (code == QLatin1String("forbidden")) {
        return l10n.changeErrorForbidden();
    }
    return subscriptionErrorText(l10n, code);
}
