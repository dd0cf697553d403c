// The state ProviderProperty publishes and its change signal.
#include "core/providers/provider_property.h"

// Each new state is built by a callback, compared with the stored fields, and on a difference
// stored and signalled; a throwing callback becomes an error state without a value.
QString ProviderProperty::describeError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void ProviderProperty::publish(const std::function<State()> &next)
{
    State state;
    try {
        state = next();
    } catch (...) {
        state = State{};
        state.error = std::current_exception();
    }
    // Exception pointers compare by identity, so a new exception with the same message still
    // counts as a change.
    if (state.loading == m_loading && state.hasValue == m_hasValue && state.error == m_error &&
        state.value == m_value) {
        return;
    }
    if (state.error != m_error) {
        QString text;
        if (state.error) {
            try {
                text = m_describe(state.error);
            } catch (...) {
                text = describeError(state.error);
            }
        }
        // Empty once the error is gone.
        m_errorText = text;
    }
    m_value = std::move(state.value);
    m_loading = state.loading;
    m_hasValue = state.hasValue;
    m_error = std::move(state.error);
    // Emitted last, so slots read the complete new state.
    emit changed();
}
