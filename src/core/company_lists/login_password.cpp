/*
 * Hashes a given password asynchronously; none or an empty text yields none without hashing.
 */
#include "core/company_lists/login_password.h"

#include "core/utils/password_hash.h"

QCoro::Task<std::optional<QString>> hashedLoginPassword(std::optional<QString> password)
{
    if (!password || password->isEmpty()) {
        co_return std::nullopt;
    }
    co_return co_await PasswordHash::hashAsync(*password);
}
