// Families: providers with a parameter. A family is a top-level constant;
// calling it with an argument gives the provider of that argument, one per
// distinct argument (arguments are compared by value, so the argument type
// needs operator<, e.g. a defaulted operator<=> on a small struct). Each
// member behaves as a provider of its own: it is built, watched and disposed
// on its own.
//
//   inline const StreamProviderFamily<std::optional<Client>, qint64> clientByIdProvider(
//       [](Ref ref, const qint64 &id) { return ref.watch(clientRepositoryProvider)->watchClient(id); });
//   ref.watch(clientByIdProvider(42));
//
// The members live as long as the family (the whole process); they are small
// descriptions, the values live in the containers.
#pragma once

#include "core/providers/future_provider.h"
#include "core/providers/provider.h"
#include "core/providers/state_provider.h"
#include "core/providers/stream_provider.h"

template <typename P, typename Arg> class Family {
public:
    using Build = std::function<typename P::BuildResult(Ref, const Arg &)>;

    explicit Family(Build build, ProviderOptions options = {}) : m_build(std::move(build)), m_options(options)
    {
    }
    Family(const Family &) = delete;
    Family &operator=(const Family &) = delete;

    // The member provider for `arg`; the same object for equal arguments.
    const P &operator()(const Arg &arg) const
    {
        auto it = m_members.find(arg);
        if (it == m_members.end()) {
            it = m_members.emplace(arg, nullptr).first;
            // The key inside the map stays put, so the member's body may keep
            // a reference to it (also across a coroutine's suspensions).
            const Arg *key = &it->first;
            it->second = std::make_unique<P>([this, key](Ref ref) { return m_build(std::move(ref), *key); },
                                             m_options);
        }
        return *it->second;
    }

private:
    Build m_build;
    ProviderOptions m_options;
    mutable std::map<Arg, std::unique_ptr<P>> m_members;
};

template <typename T, typename Arg> using ProviderFamily = Family<Provider<T>, Arg>;
template <typename T, typename Arg> using FutureProviderFamily = Family<FutureProvider<T>, Arg>;
template <typename T, typename Arg> using StreamProviderFamily = Family<StreamProvider<T>, Arg>;
template <typename T, typename Arg, typename N = StateNotifier<T>>
using StateProviderFamily = Family<StateProvider<T, N>, Arg>;
