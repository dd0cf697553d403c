// Runs an action when the scope that holds it ends, however it ends: a
// return, an exception, or the destruction of the coroutine frame it lives
// in. What a busy flag, a progress entry or a scratch file needs undone on
// every path is written once, next to what it undoes.
#pragma once

#include <utility>

template <typename Action> class ScopeGuard {
public:
    explicit ScopeGuard(Action action) : m_action(std::move(action)) {}
    ~ScopeGuard() { m_action(); }
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;

private:
    Action m_action;
};
