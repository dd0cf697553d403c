// The file store behind the "vantoro-files" function: objects live at
// "<companyCode>/<bucket>/<name...>" under the data folder. The function hands
// out signed URLs (HMAC over method, path, expiry and, for uploads, the size),
// records finished uploads on "commit" and deletes objects; the bytes travel
// through those URLs only. A signed URL names exactly one object and expires.
// A technician stores only signatures, anomaly photos and problem reports, a
// client only problem reports and fetches only the files of rows it may read;
// only the office and the operator remove objects. A problem report's log
// (bucket "bug-reports", at most 4 MiB) is fetched and removed by the
// operator alone.
#pragma once

#include "caller.h"
#include "database.h"
#include "http_reply.h"
#include "server_clock.h"
#include "settings.h"

#include <filesystem>
#include <functional>
#include <httplib.h>
#include <optional>
#include <string>
#include <vector>

namespace devbackend {

class FileStore {
public:
    FileStore(Database &database, const Settings &settings, const ServerClock &clock,
              std::function<std::string()> baseUrl);

    // Creates the folders; throws when the data folder cannot be used.
    void prepare();

    // POST /functions/v1/vantoro-files
    HttpReply function(const httplib::Request &request, const CallerResolution &caller);
    // GET and PUT of /storage/v1/object/<path> through signed URLs.
    HttpReply download(const httplib::Request &request, const std::string &objectPath);
    HttpReply upload(const httplib::Request &request, const std::string &objectPath,
                     const httplib::ContentReader &content);

    // Removes every object (the database rows go with the reset of the tables).
    void reset();
    // Deletes the files of the companies whose removal committed
    // (storage.removed_companies, filled by the removal of a registry row).
    void removeFoldersOfRemovedCompanies();

    // The segments of a valid object path in that bucket, or nullopt: at least
    // three non-empty segments, the second the bucket, none "." or "..", no
    // backslash or control character, valid UTF-8, bounded lengths.
    static std::optional<std::vector<std::string>> checkObjectPath(const std::string &path,
                                                                   const std::string &bucket);
    static const std::vector<std::string> &buckets();

private:
    enum class Access { Read, Write };
    static bool mayAccess(const Caller &caller, const std::vector<std::string> &segments, Access access);
    // What the program of a technician or a client stores and fetches.
    bool roleMay(const CallerResolution &caller, const std::string &action, const std::string &bucket,
                 const std::string &path);

    std::optional<std::filesystem::path> resolve(const std::filesystem::path &root,
                                                 const std::string &objectPath) const;
    std::string signature(const std::string &method, const std::string &path, const std::string &expires,
                          const std::string &size) const;
    std::string signedUrl(const std::string &path, const std::string &query) const;
    std::optional<HttpReply> checkSignedUrl(const httplib::Request &request, const std::string &objectPath,
                                            const std::string &size) const;

    HttpReply uploadUrl(const QJsonObject &body, const Caller &caller, const std::string &path);
    HttpReply commit(const Caller &caller, const std::string &path, const std::string &bucket);
    HttpReply downloadUrl(const std::string &path);
    HttpReply remove(const std::string &path);

    Database &m_database;
    const Settings &m_settings;
    const ServerClock &m_clock;
    std::function<std::string()> m_baseUrl;
    std::filesystem::path m_objectsRoot;
    std::filesystem::path m_pendingRoot;
};

} // namespace devbackend
