// The user text of each error type the program raises so far.
#include "core/i18n/describe_error.h"

#include "core/cloud/backend_errors.h"
#include "core/database/tenant_write_guard.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "l10n/qstring_printer.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Keeps the static type of the error inside the pointer. Any copyable type will do, including an
// int, which has no message at all.
template <typename E> std::exception_ptr errorOf(E error)
{
    return std::make_exception_ptr(std::move(error));
}

} // namespace

TEST(DescribeErrorTest, ReadOnlyCompanyHasItsTextOtherErrorsTheirOwn)
{
    // The status, code and message appear in the expected text; the two empty arguments leave no
    // trace in it.
    const ServerRefusalError refusal(409, QStringLiteral("23505"), QStringLiteral("duplicate key"), {}, {});
    const FunctionCallError functionError(401,
                                          QJsonObject{{QStringLiteral("error"), QStringLiteral("rejected")}});
    const NoAnswerError noAnswer(NoAnswerError::Kind::TimedOut, QStringLiteral("30 s"));
    // Only the read-only text changes with the language; the other five are expected word for word
    // in each one.
    for (const QString &language : AppLocalizations::supportedLocales()) {
        SCOPED_TRACE(language.toStdString());
        const auto texts = localizationsFor(language);
        // A standard exception shows its bare message, without a type name. The int is the
        // opposite case: its type name is shown and its value 42 is not.
        const std::pair<std::exception_ptr, QString> cases[] = {
            {errorOf(ReadOnlyTenantException()), texts->tenantReadOnlyError()},
            {errorOf(refusal), QStringLiteral("ServerRefusalError(409, 23505, duplicate key)")},
            {errorOf(functionError), QStringLiteral("FunctionCallError(401, rejected)")},
            {errorOf(noAnswer), QStringLiteral("NoAnswerError(timed out: 30 s)")},
            {errorOf(std::runtime_error("disk full")), QStringLiteral("disk full")},
            {errorOf(42), QStringLiteral("int")},
        };
        for (const auto &[error, expected] : cases) {
            EXPECT_EQ(describeError(*texts, error), expected);
        }
    }
}
