// Names and texts of errors for diagnostic lines.
#include "core/cloud/error_description.h"

#include "core/cloud/backend_errors.h"
#include "core/cloud/cloud_files_exception.h"
#include "core/diagnostics/uncaught_errors.h"

QString errorTypeName(const std::exception_ptr &error)
{
    // Rethrowing is how the held exception's type is reached; the pointer must not be null, which
    // rethrow_exception does not allow.
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &e) {
        return e.typeName();
    } catch (...) {
        return UncaughtErrors::typeName(error);
    }
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudFilesException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // A thrown object outside both handlers offers no what(), so its type name serves as text.
        return errorTypeName(error);
    }
}
