// Error texts for the user.
#include "core/i18n/describe_error.h"

#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/uncaught_errors.h"
#include "l10n/generated/app_localizations.h"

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
