// Reads the published manifest from the update site.
#pragma once

#include "core/cloud/http_client.h"
#include "core/update/update_channel.h"
#include "core/update/update_manifest.h"

#include <optional>

// Limit on the manifest request.
inline constexpr std::chrono::milliseconds kManifestTimeout{20000};

struct ManifestFetch {
    // None when the answer's status was not 200, its body no manifest, or
    // the request failed.
    std::optional<UpdateManifest> manifest;
    // The type name of the error that made the request or the parse fail
    // (no network, time-out, an unusable field); empty otherwise. The caller
    // logs it as "controllo non riuscito: <error type>".
    QString failure;
};

// GET of the channel's manifest address and the parse of its answer.
QCoro::Task<ManifestFetch> fetchPublishedManifest(HttpClient &http, UpdateChannel channel);
