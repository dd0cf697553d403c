// What a finished download of the file queue is for, read from its bucket
// and object path: the row it belongs to and how the bytes land. The path
// comes from the backend, so it is parsed strictly; a path that does not
// parse gives Unusable, and such a download is dropped as done.
#pragma once

#include <QString>

struct DownloadLanding {
    enum class Kind {
        // Gunzipped KML text into adulticide_campaigns.kml_track_base; no file.
        CampaignKml,
        // The file, then its path on the row it belongs to.
        Signature,
        StationAnomaly,
        ArticlePhoto,
        CompanyLogo,
        Certification,
        // The file only (a document cache), gunzipped when `gunzip`.
        Document,
        // The file only.
        PlainFile,
        Unusable,
    };

    Kind kind = Kind::Unusable;
    // Campaign, intervention or certification id.
    qint64 id = 0;
    // Signatures: the technician's (else the client's).
    bool technician = false;
    // Station or article code as named in the path (sanitised on upload).
    QString code;
    // The path's first segment.
    QString companyCode;
    bool gunzip = false;

    bool operator==(const DownloadLanding &other) const = default;
};

DownloadLanding downloadLandingOf(const QString &bucket, const QString &remotePath);
