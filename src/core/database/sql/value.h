// Value<T>: one column of a companion. A value is either absent (the write
// leaves the column alone: an insert takes the column's default, an update
// keeps the stored value) or present. For a nullable column T is
// std::optional<...>, so a present value may be null and then writes NULL.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

template <typename T> class Value {
public:
    // Absent.
    Value() = default;

    // Present. Implicit so that companions read naturally:
    //   companion.retryCount = 3;  companion.onConflict = std::nullopt;
    template <typename U>
        requires(!std::same_as<std::remove_cvref_t<U>, Value> && std::constructible_from<T, U &&>)
    Value(U &&value) : m_value(std::forward<U>(value)), m_present(true)
    {
    }

    static Value absent() { return Value(); }

    bool isPresent() const { return m_present; }
    // The present value; only meaningful when isPresent().
    const T &value() const { return m_value; }
    // The present value, or the fallback when absent.
    T valueOr(T fallback) const { return m_present ? m_value : std::move(fallback); }

    bool operator==(const Value &other) const
    {
        return m_present == other.m_present && (!m_present || m_value == other.m_value);
    }

private:
    T m_value{};
    bool m_present = false;
};
