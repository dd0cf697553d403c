// Refuses writes to company data while the signed-in company is read-only.
// AppDatabase passes the text of every insert, update, delete, raw statement
// and batch statement to TenantWriteGuardInterceptor::_check on the UI
// thread before the statement goes to the worker.
#pragma once

#include <QString>

#include <exception>

// A write refused because the company's data is read-only.
class ReadOnlyTenantException : public std::exception {
public:
    const char *what() const noexcept override
    {
        return "ReadOnlyTenantException: i dati dell'azienda sono in sola lettura, scrittura rifiutata.";
    }
};

struct TenantWriteGuard {
    // Set while the signed-in company is read-only.
    static bool readOnly;
    // Guarded runs in progress; while above 0 every write passes.
    static int depth;
};

class TenantWriteGuardInterceptor {
public:
    // Returns normally or throws ReadOnlyTenantException.
    static void _check(const QString &sql);
};
