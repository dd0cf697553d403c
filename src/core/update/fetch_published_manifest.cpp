// The manifest request.
#include "core/update/fetch_published_manifest.h"

#include "core/diagnostics/uncaught_errors.h"

QCoro::Task<ManifestFetch> fetchPublishedManifest(HttpClient &http, UpdateChannel channel)
{
    ManifestFetch result;
    try {
        const QUrl url = channel.manifestUri();
        const HttpResponse response = co_await http.get(url, kManifestTimeout);
        // Any other status leaves both fields empty, so the caller neither offers nor logs
        // anything.
        if (response.status == 200) {
            result.manifest = UpdateManifest::parse(response.body);
        }
    } catch (...) {
        // Parse errors land here too, so callers read failures from the result.
        result.failure = UncaughtErrors::typeName(std::current_exception());
    }
    co_return result;
}
