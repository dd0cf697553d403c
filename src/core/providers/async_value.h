// The state of a value that arrives later: still loading, arrived (data) or
// failed (error). Future and stream providers expose their value through it.
// A refresh keeps the last value next to the new loading or error state, so a
// screen can keep showing it while the next one is on its way.
#pragma once

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

template <typename T> class AsyncValue {
public:
    enum class Status { loading, data, error };

    AsyncValue() = default; // loading, no value

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_status = Status::data;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_status = Status::error;
        v.m_error = std::move(error);
        return v;
    }

    // This state, carrying the value of `previous` when this one has none.
    AsyncValue withPrevious(const AsyncValue &previous) const
    {
        AsyncValue v = *this;
        if (!v.m_value && previous.m_value) {
            v.m_value = previous.m_value;
        }
        return v;
    }

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::loading; }
    bool hasData() const { return m_status == Status::data; }
    bool hasError() const { return m_status == Status::error; }
    // True when a value is available: the data, or the previous value kept
    // through a refresh or a failure.
    bool hasValue() const { return m_value.has_value(); }

    // The value; rethrows the error when there is no value and the state is an
    // error, and throws std::logic_error while loading without a value.
    const T &value() const
    {
        if (m_value) {
            return *m_value;
        }
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        throw std::logic_error("AsyncValue: no value yet");
    }
    const std::optional<T> &valueOrNull() const { return m_value; }
    std::exception_ptr error() const { return m_error; }

    bool operator==(const AsyncValue &other) const requires std::equality_comparable<T>
    {
        return m_status == other.m_status && m_value == other.m_value && m_error == other.m_error;
    }

private:
    Status m_status = Status::loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};
