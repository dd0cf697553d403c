// Sets environment variables for the length of a scope and restores what
// was there before (set or unset) when the scope ends.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

    void set(const char *name, const QByteArray &value)
    {
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // Restored in reverse, so a variable set twice ends as it began.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            it->second ? qputenv(it->first, *it->second) : qunsetenv(it->first);
        }
    }

private:
    QList<QPair<const char *, std::optional<QByteArray>>> m_saved;
};
