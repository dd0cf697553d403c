/*
 * Publishes one shared client as loading, ready or failed, and numbers each adoption so that a
 * preparation that finishes late cannot mark a newer client ready.
 */
#include "core/cloud/backend_client_holder.h"

BackendClientHolder::BackendClientHolder(AsyncValue<std::shared_ptr<BackendClient>> initial)
    : StateNotifier(std::move(initial))
{
}

BackendClientHolder::~BackendClientHolder() = default;

quint64 BackendClientHolder::adopt(std::unique_ptr<BackendClient> client)
{
    // Readers let go of the old client before it goes.
    setState(AsyncValue<std::shared_ptr<BackendClient>>::loading());
    m_client = std::move(client);
    return ++m_adoptions;
}

void BackendClientHolder::markReady(quint64 adoption)
{
    if (adoption == m_adoptions && m_client) {
        setState(AsyncValue<std::shared_ptr<BackendClient>>::data(m_client));
    }
}

void BackendClientHolder::markFailed(std::exception_ptr error)
{
    setState(AsyncValue<std::shared_ptr<BackendClient>>::error(std::move(error)));
    // Counting up here too makes a markReady that still holds the failed adoption's number do
    // nothing.
    ++m_adoptions;
    m_client.reset();
}
