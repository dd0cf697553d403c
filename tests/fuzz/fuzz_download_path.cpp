// Object paths and codes from pulled rows: parsing a downloaded path never
// crashes, and every local path built from such text stays in its folder.
#include "core/cloud/download_landing.h"
#include "core/cloud/local_file_paths.h"
#include "core/cloud/remote_paths.h"
#include "core/utils/safe_file_names.h"

#include <cstdlib>

// The first input byte picks a bucket and the rest becomes the object path. The parts parsed from
// it feed four builders of local paths, and abort() turns a path outside the documents folder into
// a crash that the fuzzer records.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString buckets[] = {
        bucket::signatures,      bucket::campaignKml,          bucket::stationAnomalies,
        bucket::articlePhotos,   bucket::companyLogos,         bucket::companyCertifications,
        bucket::clientDocuments, bucket::materialSafetySheets, bucket::appReleases};
    // The bucket choice reads data[0], so an empty input has to leave first.
    if (size == 0) {
        return 0;
    }
    // The remainder keeps the index in range: with nine buckets, byte 10 picks index 1. An input
    // of one byte leaves an empty path.
    const QString &bucketId = buckets[data[0] % std::size(buckets)];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const DownloadLanding landing = downloadLandingOf(bucketId, text);

    const QString documents = QStringLiteral("/data/documents");
    const QString extension = remotePathExtension(text);
    const QString paths[] = {
        stationAnomalyLocalPath(documents, landing.id, landing.code),
        articlePhotoLocalPath(documents, landing.companyCode, text, extension),
        companyLogoLocalPath(documents, text, extension),
        certificationLocalPath(documents, landing.id, extension),
    };
    for (const QString &path : paths) {
        if (!isPathInsideFolder(path, documents)) {
            std::abort();
        }
    }
    return 0;
}
