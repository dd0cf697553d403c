#include "core/cloud/backend_client_holder.h"

BackendClientHolder::BackendClientHolder(AsyncValue<BackendClient *> initial)
    : StateNotifier(std::move(initial))
{
}

BackendClientHolder::~BackendClientHolder() = default;

quint64 BackendClientHolder::adopt(std::unique_ptr<BackendClient> client)
{
    // Readers let go of the old client before it goes.
    setState(AsyncValue<BackendClient *>::loading());
    m_client = std::move(client);
    return ++m_adoptions;
}

void BackendClientHolder::markReady(quint64 adoption)
{
    if (adoption == m_adoptions && m_client) {
        setState(AsyncValue<BackendClient *>::data(m_client.get()));
    }
}

void BackendClientHolder::markFailed(std::exception_ptr error)
{
    setState(AsyncValue<BackendClient *>::error(std::move(error)));
    ++m_adoptions;
    m_client.reset();
}
