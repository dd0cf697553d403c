// Error texts for the user.
#include "core/i18n/describe_error.h"

#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/providers/provider_property.h"
#include "l10n/generated/app_localizations.h"
#include "l10n/localizer.h"

#include <QPointer>

// Turns a captured exception into user text by rethrowing it and letting the catch clauses sort it
// by type, the specific one before std::exception. A null pointer gives an empty text. The other
// functions wrap that text in a catalogue sentence, at once or through a callable that can be
// kept.
QString describeError(const AppLocalizations &texts, std::exception_ptr error)
{
    if (!error) {
        return QString();
    }
    try {
        std::rethrow_exception(error);
    } catch (const ReadOnlyTenantException &) {
        return texts.tenantReadOnlyError();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Not an exception class: all it can tell is its type.
        return UncaughtErrors::describe(error);
    }
}

QString describeErrorWithDetail(const AppLocalizations &texts, std::exception_ptr error)
{
    return texts.commonErrorWithDetail(describeError(texts, error));
}

std::function<QString(std::exception_ptr)> localizedErrorText(Localizer &localizer)
{
    return localizedErrorText(localizer, &AppLocalizations::commonErrorWithDetail);
}

std::function<QString(std::exception_ptr)> localizedErrorText(Localizer &localizer, ErrorSentence sentence)
{
    // A QPointer becomes null when the localizer is destroyed, which the callable tests on each
    // call. The catalogue is also fetched per call, so a language change takes effect.
    const QPointer<Localizer> texts(&localizer);
    return [texts, sentence](std::exception_ptr error) {
        return texts ? (texts->catalogue().*sentence)(describeError(texts->catalogue(), error))
                     : ProviderProperty::describeError(error);
    };
}
