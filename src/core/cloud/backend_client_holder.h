// The one owner of the process's backend client: the notifier of
// supabaseClientProvider, so the client lives in the provider container and
// goes when the container is disposed. Its state is what the provider hands
// out: loading until the start-up preparation has made the client and let it
// recover its stored session, then the client (or the preparation's error).
// Services built from the provider (the sync service, the file queue) share
// the client so that work they started outlives none of it; they are
// providers of the same container and go with it.
#pragma once

#include "core/cloud/backend_client.h"
#include "core/providers/async_value.h"
#include "core/providers/state_provider.h"

#include <memory>

class BackendClientHolder final : public StateNotifier<AsyncValue<std::shared_ptr<BackendClient>>> {
public:
    explicit BackendClientHolder(AsyncValue<std::shared_ptr<BackendClient>> initial);
    ~BackendClientHolder() override;

    // Takes the client over (an earlier one goes, its requests ending with
    // NoAnswerError); the provider reads loading until markReady is given the
    // number returned here.
    quint64 adopt(std::unique_ptr<BackendClient> client);
    // The preparation of the adoption numbered `adoption` has ended; ignored
    // when a later adoption replaced that client.
    void markReady(quint64 adoption);
    void markFailed(std::exception_ptr error);

    // Expires with the holder; the preparation checks it after each
    // suspension before it touches the holder again.
    std::weak_ptr<void> aliveToken() const { return m_alive; }

private:
    std::shared_ptr<BackendClient> m_client;
    quint64 m_adoptions = 0;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
