// The file function "vantoro-files" and its signed URLs: a full round trip,
// refusal of expired and tampered URLs, company scoping of object paths, path
// validation, deletion, and installer releases.
#include "devbackend/devbackend_fixture.h"

#include <limits>
#include <random>

using namespace devbackend_testing;

namespace {

// The generator has a fixed seed, so every call and every run gives the same bytes; a shorter
// result matches the start of a longer one. Failures are thus repeatable, and two objects of equal
// size have equal content.
std::string randomBytes(std::size_t count)
{
    std::mt19937 generator(42);
    std::string bytes(count, '\0');
    for (char &byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    // For count 0 this index is the string's terminator, where writing a NUL is allowed and leaves
    // the string empty.
    bytes[0] = '\0'; // binary content, starting with a NUL
    return bytes;
}

// Each test starts with company A seeded and api() signed in as its office, while operatorApi()
// acts across companies. The helpers take the client as a parameter so that a test can choose who
// makes the request.
class FilesTest : public DevBackendTest {
protected:
    void prepare() override
    {
        // Assertions inside seedCompany() return only from the helper they are in. The wrapper
        // stops here, before a sign-in to a company that was not fully created.
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        signInOfficeOf("A");
    }

    static HttpResult files(DevBackendClient &client, const QString &action, const QString &bucket,
                            const QString &path, const QJsonObject &extra = {})
    {
        // The extra fields are copied first, so action, bucket and path win over fields of the
        // same name.
        QJsonObject body = extra;
        body.insert("action", action);
        body.insert("bucket", bucket);
        body.insert("path", path);
        return client.post("/functions/v1/vantoro-files", body);
    }

    // upload-url, PUT, commit; returns the upload URL's answer.
    static QJsonObject upload(DevBackendClient &client, const QString &bucket, const QString &path,
                              const std::string &bytes,
                              const QString &contentType = "application/octet-stream")
    {
        const HttpResult granted =
            files(client, "upload-url", bucket, path,
                  {{"size", static_cast<qint64>(bytes.size())}, {"contentType", contentType}});
        // ASSERT macros need a void function, so this helper uses EXPECT and carries on; a refused
        // first step shows up as further failures in the later ones.
        EXPECT_EQ(granted.status, 200) << granted.body;
        const HttpResult put =
            client.sendUrl("PUT", granted.object().value("url").toString().toStdString(), bytes);
        EXPECT_EQ(put.status, 200) << put.body;
        const HttpResult committed = files(client, "commit", bucket, path);
        EXPECT_EQ(committed.status, 200) << committed.body;
        return granted.object();
    }

    static std::string downloadUrl(DevBackendClient &client, const QString &bucket, const QString &path)
    {
        const HttpResult answer = files(client, "download-url", bucket, path);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.object().value("url").toString().toStdString();
    }
};

// Walks each file through all the steps one by one instead of using upload(), so that the state
// between PUT and commit can be checked. The cases cover a larger binary file, a name with spaces,
// parentheses and an accented letter, and an empty file.
TEST_F(FilesTest, UploadCommitAndDownloadReturnTheSameBytes)
{
    const struct {
        QString bucket;
        QString path;
        QString contentType;
        std::size_t size;
    } cases[] = {
        {"signatures", "A/signatures/110_technician.png", "image/png", 200'000},
        {"client-documents", "A/client-documents/102/Relazione finale è (1).pdf", "application/pdf", 3000},
        {"material-safety-sheets", "A/material-safety-sheets/empty.txt", "text/plain; charset=utf-8", 0},
    };
    for (const auto &c : cases) {
        const std::string bytes = randomBytes(c.size);
        const HttpResult granted =
            files(api(), "upload-url", c.bucket, c.path,
                  {{"size", static_cast<qint64>(bytes.size())}, {"contentType", c.contentType}});
        ASSERT_EQ(granted.status, 200) << granted.body;
        // The grant repeats the content type as the header meant for the upload.
        EXPECT_EQ(granted.object().value("headers").toObject().value("Content-Type").toString(),
                  c.contentType);
        const std::string url = granted.object().value("url").toString().toStdString();
        ASSERT_EQ(api().sendUrl("PUT", url, bytes).status, 200);

        // Not readable before the commit.
        EXPECT_EQ(files(api(), "download-url", c.bucket, c.path).status, 404);
        ASSERT_EQ(files(api(), "commit", c.bucket, c.path).status, 200);

        const HttpResult downloaded = api().sendUrl("GET", downloadUrl(api(), c.bucket, c.path));
        ASSERT_EQ(downloaded.status, 200) << c.path.toStdString();
        // Compares whole strings, length included, so the leading NUL does not cut the comparison
        // short.
        EXPECT_EQ(downloaded.body, bytes) << c.path.toStdString();
        const auto type = downloaded.headers.find("Content-Type");
        ASSERT_NE(type, downloaded.headers.end());
        // sendUrl() uploads everything as application/octet-stream, so the type returned here must
        // come from the upload-url request.
        EXPECT_EQ(type->second, c.contentType.toStdString());
    }
}

TEST_F(FilesTest, ExpiredOrTamperedUrlsAreRefused)
{
    const std::string bytes = randomBytes(64);
    upload(api(), "signatures", "A/signatures/1_client.png", bytes);
    // The second object exists so that swapping the name in the URL points at a real file. A
    // refusal then comes from the signature and not from a missing object.
    upload(api(), "signatures", "A/signatures/2_client.png", bytes);
    const std::string getUrl = downloadUrl(api(), "signatures", "A/signatures/1_client.png");
    // Grants a new upload for a path that is already stored. None of the attempts below may
    // succeed with it, so the first object has to keep its bytes.
    const std::string putUrl =
        files(api(), "upload-url", "signatures", "A/signatures/1_client.png", {{"size", 64}})
            .object()
            .value("url")
            .toString()
            .toStdString();

    // Changes the first occurrence only. A marker that is missing fails the test, since an
    // unchanged URL would prove nothing.
    const auto replaced = [](std::string url, const std::string &from, const std::string &to) {
        const auto at = url.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? url : url.replace(at, from.size(), to);
    };
    // The signature ends the URL, so this alters one character of it. A '0' becomes '1' and
    // anything else becomes '0', which guarantees a change.
    const auto lastCharFlipped = [](std::string url) {
        url.back() = url.back() == '0' ? '1' : '0';
        return url;
    };
    // Skips the 8 characters of "expires=" and takes the next ten, so it relies on the expiry
    // having ten digits.
    const std::string expires = getUrl.substr(getUrl.find("expires=") + 8, 10);
    // Each case changes one thing and keeps the rest consistent. For size=65 the body also grows
    // to 65 bytes, so length and URL agree and only the signature is wrong; the next case keeps
    // the URL intact and sends 63 bytes where 64 were signed. The number 99999999999999999999 is
    // above the 64-bit maximum and must be refused, not wrapped or answered with a server error.
    const struct {
        const char *what;
        std::string method;
        std::string url;
        std::string body;
    } cases[] = {
        {"signature changed", "GET", lastCharFlipped(getUrl), ""},
        {"other object", "GET", replaced(getUrl, "1_client", "2_client"), ""},
        {"expiry extended", "GET",
         replaced(getUrl, "expires=" + expires, "expires=" + std::to_string(std::stoll(expires) + 3600)), ""},
        {"signature removed", "GET", getUrl.substr(0, getUrl.find("&signature=")), ""},
        {"download URL used to upload", "PUT", getUrl, ""},
        {"upload URL used to download", "GET", putUrl, ""},
        {"size changed", "PUT", replaced(putUrl, "size=64", "size=65"), bytes + "x"},
        {"fewer bytes than signed", "PUT", putUrl, bytes.substr(1)},
        {"expiry beyond 64 bits", "GET",
         replaced(getUrl, "expires=" + expires, "expires=99999999999999999999"), ""},
        {"size beyond 64 bits", "PUT", replaced(putUrl, "size=64", "size=99999999999999999999"), bytes},
        {"expiry that is no number", "GET", replaced(getUrl, "expires=" + expires, "expires=%D9%A1"), ""},
    };
    for (const auto &c : cases) {
        const HttpResult result = api().sendUrl(c.method, c.url, c.body);
        // The range 400 to 499 rules out a server error as well as a lost connection, which would
        // leave status 0.
        EXPECT_GE(result.status, 400) << c.what;
        EXPECT_LT(result.status, 500) << c.what;
        EXPECT_TRUE(result.body.find("error") != std::string::npos) << c.what;
    }
    // The untouched URL still works, until it expires.
    EXPECT_EQ(api().sendUrl("GET", getUrl).body, bytes);
    // Advancing 301 seconds must carry the URL past its expiry. Its signature is still intact, so
    // the answer has to name expiry as the reason.
    api().advanceClock(301);
    const HttpResult expired = api().sendUrl("GET", getUrl);
    EXPECT_EQ(expired.status, 403);
    EXPECT_EQ(expired.object().value("error").toString(), "expired");
}

TEST_F(FilesTest, ObjectsOfAnotherCompanyAndInvalidPathsAreRefused)
{
    // Stored by the operator so that B's object really exists; the refusals below then cannot stem
    // from a missing file.
    upload(operatorApi(), "signatures", "B/signatures/9_client.png", randomBytes(10));

    // A well-formed path outside the caller's company gives 403, a malformed one 400. A valid path
    // is company, bucket and name: "A/signatures" lacks the name, and "A/company-logos/logo.png"
    // names another bucket than the request. The path with "../../B" starts with the caller's own
    // company, so a check of the prefix alone would let it pass.
    const struct {
        QString action;
        QString bucket;
        QString path;
        int status;
        const char *error;
    } cases[] = {
        {"upload-url", "signatures", "B/signatures/x.png", 403, "forbidden"},
        {"download-url", "signatures", "B/signatures/9_client.png", 403, "forbidden"},
        {"delete", "signatures", "B/signatures/9_client.png", 403, "forbidden"},
        {"commit", "signatures", "B/signatures/9_client.png", 403, "forbidden"},
        {"upload-url", "app-releases", "PLATFORM/app-releases/x.apk", 403, "forbidden"},
        {"upload-url", "signatures", "a/signatures/x.png", 403, "forbidden"}, // codes compare exactly
        {"upload-url", "signatures", "A/signatures/../../B/signatures/x.png", 400, "invalid_path"},
        {"upload-url", "signatures", "A/signatures/..", 400, "invalid_path"},
        {"upload-url", "signatures", "A/signatures/./x.png", 400, "invalid_path"},
        {"upload-url", "signatures", "A/signatures/", 400, "invalid_path"},
        {"upload-url", "signatures", "A//signatures/x.png", 400, "invalid_path"},
        {"upload-url", "signatures", "A/signatures", 400, "invalid_path"},
        {"upload-url", "signatures", "/A/signatures/x.png", 400, "invalid_path"},
        {"upload-url", "signatures", "A/signatures/a\\..\\b.png", 400, "invalid_path"},
        {"upload-url", "signatures", "A/company-logos/logo.png", 400, "invalid_path"},
        {"upload-url", "signatures", "A/signatures/x\n.png", 400, "invalid_path"},
        {"upload-url", "no-such-bucket", "A/no-such-bucket/x", 400, "invalid_bucket"},
        {"rename", "signatures", "A/signatures/x.png", 400, "invalid_action"},
    };
    for (const auto &c : cases) {
        // A valid size goes along every time, so an upload-url request cannot be refused over its
        // size instead of its path.
        const HttpResult result = files(api(), c.action, c.bucket, c.path, {{"size", 1}});
        EXPECT_EQ(result.status, c.status) << c.path.toStdString() << ": " << result.body;
        EXPECT_EQ(result.object().value("error").toString(), c.error) << c.path.toStdString();
    }

    // A new client has no access token and sends only the publishable key, which is not enough for
    // this function.
    DevBackendClient signedOut(api().env());
    EXPECT_EQ(files(signedOut, "download-url", "signatures", "A/signatures/x.png").status, 401);
    // The operator reaches every company's objects.
    EXPECT_EQ(files(operatorApi(), "download-url", "signatures", "B/signatures/9_client.png").status, 200);
}

// Separates sizes that are not usable numbers (400) from usable ones that are too large (413).
// 1e15 is whole and fits 64 bits, so it reaches the quota check, while 1e300 fits no 64-bit
// integer. The largest qint64 must also end at the quota, which fails if adding to it overflows.
TEST_F(FilesTest, UploadSizesAreWholeNumbersWithinTheQuota)
{
    const struct {
        QJsonValue size;
        int status;
        const char *error;
    } cases[] = {
        {64, 200, ""},
        {0, 200, ""},
        {-1, 400, "invalid_size"},
        {1.5, 400, "invalid_size"},
        {1e300, 400, "invalid_size"},
        {"64", 400, "invalid_size"},
        {1e15, 413, "quota"},
        {std::numeric_limits<qint64>::max(), 413, "quota"},
    };
    // The same path can be used throughout because only URLs are requested and nothing is
    // uploaded.
    for (const auto &c : cases) {
        const HttpResult result =
            files(api(), "upload-url", "signatures", "A/signatures/s.png", {{"size", c.size}});
        EXPECT_EQ(result.status, c.status) << compactJson(c.size) << ": " << result.body;
        EXPECT_EQ(result.object().value("error").toString(), c.error) << compactJson(c.size);
    }
}

TEST_F(FilesTest, DeleteRemovesTheObject)
{
    upload(api(), "station-anomalies", "A/station-anomalies/110_S01.jpg", randomBytes(100));
    // Fetched before the deletion. The URL is still validly signed and unexpired afterwards, so
    // the 404 below comes from the missing object and not from the signature.
    const std::string url = downloadUrl(api(), "station-anomalies", "A/station-anomalies/110_S01.jpg");
    ASSERT_EQ(files(api(), "delete", "station-anomalies", "A/station-anomalies/110_S01.jpg").status, 200);
    EXPECT_EQ(files(api(), "download-url", "station-anomalies", "A/station-anomalies/110_S01.jpg").status,
              404);
    EXPECT_EQ(api().sendUrl("GET", url).status, 404);
    // Deleting an object that is already gone succeeds, so a client can repeat the call.
    EXPECT_EQ(files(api(), "delete", "station-anomalies", "A/station-anomalies/110_S01.jpg").status, 200);
}

// The release row and the installer are linked by the storage path alone: committing a file at
// remote_storage_path is what fills file_ready_at. The operator uploads, and api(), the office of
// company A, reads both the row and the file although they belong to PLATFORM.
TEST_F(FilesTest, CommittedInstallerMakesItsReleaseReadyForEveryone)
{
    const QString path = "PLATFORM/app-releases/vantoro-1.1.4.apk";
    seed("app_releases", QJsonArray{QJsonObject{{"id", 7},
                                                {"company_code", "PLATFORM"},
                                                {"platform", "android"},
                                                {"version_label", "1.1.4"},
                                                {"file_name", "vantoro-1.1.4.apk"},
                                                {"remote_storage_path", path}}});
    // isNull() is false for a missing row or column, so this also checks that the release is
    // visible and carries the field.
    EXPECT_TRUE(
        api().get("/rest/v1/app_releases?id=eq.7").array().at(0).toObject().value("file_ready_at").isNull());

    const std::string bytes = randomBytes(5000);
    // Goes through the operator because a company's office is refused uploads to this bucket.
    upload(operatorApi(), "app-releases", path, bytes, "application/vnd.android.package-archive");

    const QJsonObject release = api().get("/rest/v1/app_releases?id=eq.7").array().at(0).toObject();
    EXPECT_TRUE(release.value("file_ready_at").isString())
        << release.value("file_ready_at").toString().toStdString();
    EXPECT_EQ(api().sendUrl("GET", downloadUrl(api(), "app-releases", path)).body, bytes);
}

} // namespace
