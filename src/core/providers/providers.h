// One include for the whole provider container: ProviderContainer and Ref
// (provider_container.h), Provider, StateProvider with StateNotifier,
// FutureProvider, StreamProvider, AsyncValue and the families.
//
// Defining providers: each is a top-level constant whose address is its
// identity; ProviderOptions gives it a name and makes it auto-disposing.
//
//   inline const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider(
//       [](Ref ref) {
//           auto db = std::make_shared<AppDatabase>();
//           ref.onDispose([db] { db->close(); });
//           return db;
//       },
//       {.name = "appDatabaseProvider"});
//
//   inline const FutureProvider<Profile> profileProvider(loadProfile, {.name = "profileProvider",
//   .autoDispose = true});
//
// Using them: the program creates one ProviderContainer at start-up;
// container.read(p) / container.listen(p, fn) / container.notifier(p) from
// outside, ref.watch / ref.read / ref.listen / ref.onDispose inside bodies.
// Values are returned by copy: hold services as shared pointers.
#pragma once

#include "core/providers/async_value.h"
#include "core/providers/family.h"
#include "core/providers/future_provider.h"
#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/providers/state_provider.h"
#include "core/providers/stream_provider.h"
