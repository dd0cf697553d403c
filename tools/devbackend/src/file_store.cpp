// Object store of the stand-in and its signed transfer URLs.
#include "file_store.h"

#include "ascii.h"
#include "crypto.h"
#include "request_scope.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

namespace devbackend {

namespace fs = std::filesystem;

namespace {

// Keeps uploaded files in two folder trees, pending and objects, with database rows beside them,
// and moves a file from the first to the second. A transfer starts in function(), which checks
// sign-in, bucket, path and rights, then hands out a signed URL. The client sends bytes to
// upload() or fetches them through download(), where the signature stands in for the caller. An
// uploaded file can be downloaded only after a commit has matched its size to the requested one.
// prepare() must run first, because the other operations resolve paths against the roots it sets.
constexpr std::size_t kMaxPathBytes = 1024;
// A problem report's log file.
constexpr std::int64_t kMaxBugReportBytes = 4LL * 1024 * 1024;
const char *const kBugReportBucket = "bug-reports";
constexpr std::size_t kMaxSegmentBytes = 255;

// Decoding replaces malformed bytes with U+FFFD, so a damaged text no longer equals its round
// trip: the single byte FF comes back as EF BF BD and is refused.
bool isValidUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8().toStdString() == text;
}

// The segments between the slashes, empty ones included.
std::vector<std::string> splitPath(const std::string &path)
{
    // Empty pieces are kept so that checkObjectPath can refuse them: "a//b" gives "a", "", "b",
    // and a trailing slash gives an empty last segment.
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        segments.push_back(
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) {
            return segments;
        }
        start = slash + 1;
    }
}

// Content types travel back in a response header: printable ASCII only.
bool isSafeHeaderValue(const std::string &text)
{
    // The range leaves out CR and LF, so a stored content type can't break the header line it is
    // later sent in.
    return !text.empty() && text.size() <= 200 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

// The second segment of an object path, the bucket it names.
std::string bucketOf(const std::string &path)
{
    // For "ACME/signatures/a.png" the slashes are at 4 and 15, so 10 characters from position 5
    // are taken: "signatures". A path with fewer than two slashes also fails the three-segment
    // minimum of checkObjectPath.
    const std::size_t first = path.find('/');
    const std::size_t second = first == std::string::npos ? std::string::npos : path.find('/', first + 1);
    return second == std::string::npos ? std::string() : path.substr(first + 1, second - first - 1);
}

void ensureParent(const fs::path &file)
{
    fs::create_directories(file.parent_path());
}

} // namespace

// baseUrl is a callback asked anew for each signed URL, so the address may be settled after
// construction, as with a port that is known only once the server has bound.
FileStore::FileStore(Database &database, const Settings &settings, const ServerClock &clock,
                     std::function<std::string()> baseUrl)
    : m_database(database), m_settings(settings), m_clock(clock), m_baseUrl(std::move(baseUrl))
{
}

// The fixed list function() accepts bucket names from. A name added here also meets the rules in
// roleMay: by default technicians may download from the new bucket but not write to it, and
// clients may fetch only files their rows refer to.
const std::vector<std::string> &FileStore::buckets()
{
    static const std::vector<std::string> names = {"signatures",
                                                   "intervention-pdfs",
                                                   "campaign-kml",
                                                   "station-anomalies",
                                                   "article-photos",
                                                   "company-logos",
                                                   "company-certifications",
                                                   "client-documents",
                                                   "material-safety-sheets",
                                                   "app-releases",
                                                   "bug-reports"};
    return names;
}

void FileStore::prepare()
{
    // The roots are built from a canonical path because resolve() compares them, element by
    // element, with canonical file paths. With a relative or symlinked data folder left as it is,
    // files inside it would appear to lie outside.
    const fs::path root = fs::weakly_canonical(fs::path(m_settings.dataDir));
    m_objectsRoot = root / "objects";
    m_pendingRoot = root / "pending";
    fs::create_directories(m_objectsRoot);
    fs::create_directories(m_pendingRoot);
}

void FileStore::reset()
{
    // Empties both trees but keeps the root folders themselves, so uploads can go on without
    // another prepare(). Database rows are not touched here.
    for (const fs::path &root : {m_objectsRoot, m_pendingRoot}) {
        std::error_code ignored;
        for (const auto &entry : fs::directory_iterator(root, ignored)) {
            fs::remove_all(entry.path(), ignored);
        }
    }
}

// Splits a path of the form company/bucket/name, with deeper folders allowed after the bucket, or
// returns nullopt. Callers rely on the result having at least three non-empty segments, which is
// why mayAccess can index 0 and 1 without a check.
std::optional<std::vector<std::string>> FileStore::checkObjectPath(const std::string &path,
                                                                   const std::string &bucket)
{
    if (path.empty() || path.size() > kMaxPathBytes || !isValidUtf8(path)) {
        return std::nullopt;
    }
    std::vector<std::string> segments = splitPath(path);
    // "ACME/signatures" has two segments and stops here, while "ACME/signatures/" has three and is
    // refused below for its empty last one.
    if (segments.size() < 3 || segments[1] != bucket) {
        return std::nullopt;
    }
    for (const std::string &segment : segments) {
        // A backslash is refused because fs::path treats it as a separator on Windows, which would
        // let one segment name several folders. Control characters are refused too, so a path
        // can't contain the newline that separates the fields of a signed message.
        const bool badCharacter = std::any_of(segment.begin(), segment.end(), [](unsigned char c) {
            return c < 0x20 || c == 0x7f || c == '\\';
        });
        if (segment.empty() || segment.size() > kMaxSegmentBytes || segment == "." || segment == ".." ||
            badCharacter) {
            return std::nullopt;
        }
    }
    return segments;
}

// Decides by company alone: the first path segment must be the caller's company code unless the
// caller is the operator. roleMay then narrows this by role, and function() requires both to
// agree.
bool FileStore::mayAccess(const Caller &caller, const std::vector<std::string> &segments, Access access)
{
    if (caller.isOperator() || segments[0] == caller.companyCode) {
        return true;
    }
    // Installers are published by the operator for every company to download.
    return access == Access::Read && segments[0] == kPlatformCompanyCode && segments[1] == "app-releases";
}

// Narrows what a role may do inside a folder mayAccess has already allowed. The caller must be
// signed in, since caller.caller is dereferenced at once. The bug report rule comes first so that
// it also binds roles that are otherwise unrestricted.
bool FileStore::roleMay(const CallerResolution &caller, const std::string &action, const std::string &bucket,
                        const std::string &path)
{
    const std::string &role = caller.caller->appRole;
    if (bucket == kBugReportBucket && (action == "download-url" || action == "delete")) {
        // Problem reports are read and cleared by the operator alone.
        return caller.caller->isOperator();
    }
    // Roles other than technician and client have no further limits within their company.
    if (role != "technician" && role != "client") {
        return true;
    }
    if (action == "download-url") {
        // A technician fetches its company's files, but of client documents
        // only those its rows refer to (the ones visible to technicians).
        if ((role == "technician" && bucket != "client-documents") || bucket == "app-releases") {
            return true;
        }
        // Reached by clients for every bucket but app-releases, and by technicians for
        // client-documents only. The database function decides for this exact path, and "t" is
        // PostgreSQL's text form of true.
        return runAsCaller(m_database, caller, [&](PgConnection &connection) {
            return connection.exec("SELECT auth.file_is_referenced($1)", {path}).value(0, 0) == "t";
        });
    }
    if (action == "delete") {
        return false;
    }
    // Only upload-url and commit are left at this point. Both roles may file bug reports, a
    // technician may also write signatures and station anomalies, and a client nothing else.
    static const std::set<std::string> technicianBuckets = {"signatures", "station-anomalies", "bug-reports"};
    return bucket == "bug-reports" || (role == "technician" && technicianBuckets.count(bucket) != 0);
}

// Second barrier after checkObjectPath: it follows symlinks in the part of the path that exists,
// so a link inside the tree can't lead out of it. The file itself need not exist yet, which
// uploads depend on.
std::optional<fs::path> FileStore::resolve(const fs::path &root, const std::string &objectPath) const
{
    const fs::path resolved = fs::weakly_canonical(root / fs::path(objectPath));
    const fs::path relative = resolved.lexically_relative(root);
    // With root /data/objects, a result of /data/other is "../other" relative to it and is
    // refused. Whole elements are compared, so a file named "..notes" is still accepted.
    if (relative.empty() || *relative.begin() == "..") {
        return std::nullopt;
    }
    return resolved;
}

// Binds method, path, expiry and size together, so a download URL can't be used to upload and no
// field can be altered alone. Issuing and checking must pass identical text: the unencoded path,
// the digits as written in the URL, and an empty size for downloads.
std::string FileStore::signature(const std::string &method, const std::string &path,
                                 const std::string &expires, const std::string &size) const
{
    const std::string message = "vantoro-files-url\n" + method + "\n" + path + "\n" + expires + "\n" + size;
    return crypto::toHex(crypto::hmacSha256(m_settings.signingKey, message));
}

std::string FileStore::signedUrl(const std::string &path, const std::string &query) const
{
    // Segments are encoded one by one so that the slashes between them stay separators:
    // "ACME/signatures/a b.png" becomes "/ACME/signatures/a%20b.png".
    std::string encoded;
    for (const std::string &segment : splitPath(path)) {
        // Everything but the unreserved characters is percent-encoded.
        encoded += "/" + QUrl::toPercentEncoding(QByteArray::fromStdString(segment)).toStdString();
    }
    return m_baseUrl() + "/storage/v1/object" + encoded + "?" + query;
}

// Returns the refusal to send, or nullopt when the URL is valid. The caller must have checked
// objectPath first and must pass the size that was signed.
std::optional<HttpReply> FileStore::checkSignedUrl(const httplib::Request &request,
                                                   const std::string &objectPath,
                                                   const std::string &size) const
{
    const QueryParams params = queryParams(request.target);
    const std::string expires = queryValue(params, "expires");
    const std::string given = queryValue(params, "signature");
    const std::optional<long long> expiresAt = ascii::parseDigits(expires);
    if (!expiresAt || given.empty()) {
        return functionErrorReply(400, "invalid_url");
    }
    // The comparison takes the same time wherever the texts differ, so timing doesn't reveal how
    // much of a guessed signature was right. It comes before the expiry test, so "expired" is
    // answered only for a URL that was really issued.
    if (!crypto::constantTimeEquals(given, signature(request.method, objectPath, expires, size))) {
        return functionErrorReply(403, "invalid_signature");
    }
    // The expiry second itself still counts: a URL with expires=1000 works at 1000 and is refused
    // at 1001.
    if (*expiresAt < m_clock.nowSeconds()) {
        return functionErrorReply(403, "expired");
    }
    return std::nullopt;
}

HttpReply FileStore::function(const httplib::Request &request, const CallerResolution &caller)
{
    if (!caller.signedIn()) {
        return functionErrorReply(401, "unauthorized");
    }
    const auto body = parseJsonObject(request.body);
    if (!body) {
        return functionErrorReply(400, "invalid_request");
    }
    const std::string action = stringField(*body, "action");
    const std::string bucket = stringField(*body, "bucket");
    const std::string path = stringField(*body, "path");
    if (action != "upload-url" && action != "commit" && action != "download-url" && action != "delete") {
        return functionErrorReply(400, "invalid_action");
    }
    if (std::find(buckets().begin(), buckets().end(), bucket) == buckets().end()) {
        return functionErrorReply(400, "invalid_bucket");
    }
    const auto segments = checkObjectPath(path, bucket);
    // The path must resolve under both roots whatever the action is, because commit() and remove()
    // dereference both results without testing them.
    if (!segments || !resolve(m_objectsRoot, path) || !resolve(m_pendingRoot, path)) {
        return functionErrorReply(400, "invalid_path");
    }
    // Commit and delete count as writes, so the shared app-releases exception in mayAccess applies
    // to download-url alone.
    const Access access = action == "download-url" ? Access::Read : Access::Write;
    if (!mayAccess(*caller.caller, *segments, access) || !roleMay(caller, action, bucket, path)) {
        return functionErrorReply(403, "forbidden");
    }
    if (action == "upload-url") {
        // The smaller limit for problem reports: 4194304 bytes pass and 4194305 are refused. A
        // missing or malformed size falls through to uploadUrl(), which answers invalid_size, and
        // the general upload limit applies there as well.
        if (bucket == kBugReportBucket) {
            const std::optional<qint64> size = wholeNumber(body->value("size"));
            if (size && *size > kMaxBugReportBytes) {
                return functionErrorReply(413, "quota");
            }
        }
        return uploadUrl(*body, *caller.caller, path);
    }
    if (action == "commit") {
        return commit(*caller.caller, path, bucket);
    }
    if (action == "download-url") {
        return downloadUrl(path);
    }
    return remove(path);
}

HttpReply FileStore::uploadUrl(const QJsonObject &body, const Caller &caller, const std::string &path)
{
    // Zero is a valid size, so an empty file can be stored.
    const std::optional<qint64> size = wholeNumber(body.value("size"));
    if (!size || *size < 0) {
        return functionErrorReply(400, "invalid_size");
    }
    if (*size > m_settings.maxUploadBytes) {
        return functionErrorReply(413, "quota");
    }
    std::string contentType = stringField(body, "contentType");
    if (contentType.empty()) {
        contentType = "application/octet-stream";
    }
    if (!isSafeHeaderValue(contentType)) {
        return functionErrorReply(400, "invalid_content_type");
    }
    // One text form of the size goes into the row, the URL and the signature, so the three can't
    // differ in formatting.
    const std::string sizeText = std::to_string(*size);
    // One pending row is kept per path, and a new request replaces it. If 10 bytes were announced
    // first and 20 later, the older URL still accepts 10 bytes until it expires, but commit()
    // compares with 20 and answers not_uploaded.
    m_database.connection().exec(
        "INSERT INTO storage.pending_uploads (path, content_type, size, requested_by) VALUES ($1, $2, "
        "$3::bigint, $4::uuid)"
        " ON CONFLICT (path) DO UPDATE SET content_type = EXCLUDED.content_type, size = EXCLUDED.size,"
        " requested_by = EXCLUDED.requested_by, requested_at = now()",
        {path, contentType, sizeText, caller.userId});
    const std::int64_t expiresAt = m_clock.nowSeconds() + m_settings.signedUrlTtlSeconds;
    const std::string expires = std::to_string(expiresAt);
    const std::string url = signedUrl(path, "expires=" + expires + "&size=" + sizeText +
                                                "&signature=" + signature("PUT", path, expires, sizeText));
    return jsonReply(
        200, QJsonObject{{"url", QString::fromStdString(url)},
                         {"headers", QJsonObject{{"Content-Type", QString::fromStdString(contentType)}}},
                         {"expiresAt", static_cast<qint64>(expiresAt)}});
}

// Receives the bytes into the pending tree only, without touching the database. The file can't be
// downloaded until commit() has moved it.
HttpReply FileStore::upload(const httplib::Request &request, const std::string &objectPath,
                            const httplib::ContentReader &content)
{
    const std::string size = queryValue(queryParams(request.target), "size");
    // Drain the body first so that a refusal still leaves the connection usable.
    const auto segments = checkObjectPath(objectPath, bucketOf(objectPath));
    const auto target = segments ? resolve(m_pendingRoot, objectPath) : std::nullopt;
    std::optional<HttpReply> refusal;
    if (!segments || !target) {
        refusal = functionErrorReply(400, "invalid_path");
    } else if (!ascii::parseDigits(size)) {
        refusal = functionErrorReply(400, "invalid_url");
    } else {
        refusal = checkSignedUrl(request, objectPath, size);
    }
    if (refusal) {
        // This receiver accepts every chunk and drops it, which reads the refused body to its end.
        content([](const char *, size_t) { return true; });
        return *refusal;
    }

    const long long expected = *ascii::parseDigits(size);
    ensureParent(*target);
    // The random suffix keeps two simultaneous uploads to one path from writing into the same
    // file. The partial file sits beside its target, so the later rename stays within one folder.
    const fs::path partial = target->string() + ".part-" + crypto::toHex(crypto::randomBytes(6));
    long long received = 0;
    bool tooLarge = false;
    {
        // The enclosing block closes the stream, which flushes the buffered bytes before the file
        // is renamed.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        content([&](const char *data, size_t length) {
            received += static_cast<long long>(length);
            // With 10 bytes expected and chunks of 6 and 6, the second brings the count to 12, so
            // it is not written and the upload ends as size_mismatch. The disk thus never takes
            // more than the signed size.
            if (received > expected) {
                tooLarge = true;
                return true; // keep reading, drop the excess
            }
            out.write(data, static_cast<std::streamsize>(length));
            // Returning false after a failed write stops the transfer, and the test below then
            // answers with a server error.
            return static_cast<bool>(out);
        });
        if (!out) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            return functionErrorReply(500, "server");
        }
    }
    // A body that ends early is caught here too: 8 bytes received where 10 were signed is a
    // mismatch, and the partial file is removed.
    if (tooLarge || received != expected) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return functionErrorReply(400, "size_mismatch");
    }
    // Only a complete file gets the final name, replacing an earlier upload to the same path.
    fs::rename(partial, *target);
    return jsonReply(200, QJsonObject{{"path", QString::fromStdString(objectPath)}});
}

// Turns a pending upload into a stored object. Content type and size are taken from the pending
// row, so the commit request can't change what was announced.
HttpReply FileStore::commit(const Caller &caller, const std::string &path, const std::string &bucket)
{
    const auto pendingFile = resolve(m_pendingRoot, path);
    const auto objectFile = resolve(m_objectsRoot, path);
    return m_database.transaction([&](PgConnection &connection) {
        // FOR UPDATE makes a second commit of the same path wait for the first. It then finds the
        // row deleted and gets not_uploaded.
        const PgResult pending = connection.exec(
            "SELECT content_type, size FROM storage.pending_uploads WHERE path = $1 FOR UPDATE", {path});
        std::error_code error;
        const auto uploaded = fs::file_size(*pendingFile, error);
        // Both sizes are compared as decimal text. A missing file sets the error code instead of
        // throwing, and so gives the same 409 as a missing row or a wrong size.
        if (pending.rows() == 0 || error || std::to_string(uploaded) != pending.value(0, 1)) {
            return functionErrorReply(409, "not_uploaded");
        }
        connection.exec("INSERT INTO storage.objects (path, bucket, content_type, size, committed_by)"
                        " VALUES ($1, $2, $3, $4::bigint, $5::uuid) ON CONFLICT (path) DO UPDATE SET"
                        " content_type = EXCLUDED.content_type, size = EXCLUDED.size, committed_by = "
                        "EXCLUDED.committed_by,"
                        " committed_at = now()",
                        {path, bucket, pending.value(0, 0), pending.value(0, 1), caller.userId});
        connection.exec("DELETE FROM storage.pending_uploads WHERE path = $1", {path});
        if (bucket == "app-releases") {
            // The release row of this installer becomes downloadable.
            connection.exec("UPDATE public.app_releases SET file_ready_at = $1::timestamp"
                            " WHERE remote_storage_path = $2 AND file_ready_at IS NULL",
                            {m_clock.localIsoNow(), path});
        }
        // The move comes after all statements, so an exception from one of them leaves the upload
        // in the pending tree. A failed rename throws out of the transaction callback.
        ensureParent(*objectFile);
        fs::rename(*pendingFile, *objectFile);
        return jsonReply(200, QJsonObject{{"path", QString::fromStdString(path)}});
    });
}

HttpReply FileStore::downloadUrl(const std::string &path)
{
    // Only committed objects have a row here, so a file that is still pending is answered with
    // 404.
    const PgResult object =
        m_database.connection().exec("SELECT 1 FROM storage.objects WHERE path = $1", {path});
    if (object.rows() == 0) {
        return functionErrorReply(404, "not_found");
    }
    const std::int64_t expiresAt = m_clock.nowSeconds() + m_settings.signedUrlTtlSeconds;
    const std::string expires = std::to_string(expiresAt);
    // Signed for GET with an empty size, exactly as download() checks it.
    const std::string url =
        signedUrl(path, "expires=" + expires + "&signature=" + signature("GET", path, expires, ""));
    return jsonReply(200, QJsonObject{{"url", QString::fromStdString(url)},
                                      {"expiresAt", static_cast<qint64>(expiresAt)}});
}

// Works from the URL alone, without a signed-in caller: the rights were checked when downloadUrl()
// issued it. The path is checked before the signature, and the database is asked only after both
// pass.
HttpReply FileStore::download(const httplib::Request &request, const std::string &objectPath)
{
    const auto file =
        checkObjectPath(objectPath, bucketOf(objectPath)) ? resolve(m_objectsRoot, objectPath) : std::nullopt;
    if (!file) {
        return functionErrorReply(400, "invalid_path");
    }
    if (auto refusal = checkSignedUrl(request, objectPath, "")) {
        return *refusal;
    }
    const PgResult object = m_database.connection().exec(
        "SELECT content_type FROM storage.objects WHERE path = $1", {objectPath});
    std::error_code error;
    const auto size = fs::file_size(*file, error);
    // Both the row and the file must exist, so an object whose row was deleted is no longer served
    // even if its file is still on disk.
    if (object.rows() == 0 || error) {
        return functionErrorReply(404, "not_found");
    }
    HttpReply reply;
    reply.contentType = object.value(0, 0);
    // The reply carries the file's path and size instead of its content, so a large file is not
    // loaded into memory here.
    reply.filePath = file->string();
    reply.fileSize = static_cast<std::int64_t>(size);
    return reply;
}

// Deletes the file trees of companies listed in storage.removed_companies. The statement removes
// the list entries and returns their codes in one step, so a later call doesn't see them again.
void FileStore::removeFoldersOfRemovedCompanies()
{
    const PgResult removed =
        m_database.connection().exec("DELETE FROM storage.removed_companies RETURNING company_code");
    for (int row = 0; row < removed.rows(); ++row) {
        // The made-up path puts the code through the segment rules. Without this an empty code or
        // "." would resolve to the root itself, and the files of every company would be deleted.
        const std::string code = removed.value(row, 0);
        // The folder of that company alone: one plain path segment.
        if (!checkObjectPath(code + "/x/y", "x")) {
            continue;
        }
        for (const fs::path &root : {m_objectsRoot, m_pendingRoot}) {
            if (const auto folder = resolve(root, code)) {
                std::error_code ignored;
                fs::remove_all(*folder, ignored);
            }
        }
    }
}

// Removes an object together with any pending upload for the same path. Deleting something that
// doesn't exist also answers 200, so a client can repeat the request.
HttpReply FileStore::remove(const std::string &path)
{
    m_database.transaction([&](PgConnection &connection) {
        connection.exec("DELETE FROM storage.objects WHERE path = $1", {path});
        connection.exec("DELETE FROM storage.pending_uploads WHERE path = $1", {path});
    });
    // Files go after the rows, so download() already refuses the object while its file is being
    // removed. A missing file is normal here, since a path often exists in just one of the trees.
    std::error_code ignored;
    fs::remove(*resolve(m_objectsRoot, path), ignored);
    fs::remove(*resolve(m_pendingRoot, path), ignored);
    return jsonReply(200, QJsonObject{});
}

} // namespace devbackend
