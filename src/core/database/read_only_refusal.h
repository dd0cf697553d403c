// Whether a failure is the tenant write guard's refusal of a write
// (ReadOnlyTenantException): the program's uncaught-error handler shows that
// one itself, so a view that catches it shows nothing more.
#pragma once

#include "core/database/tenant_write_guard.h"

#include <exception>

inline bool isReadOnlyRefusal(std::exception_ptr error)
{
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const ReadOnlyTenantException &) {
        return true;
    } catch (...) {
        return false;
    }
}
