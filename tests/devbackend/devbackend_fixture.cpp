// Shared fixture of the stand-in's HTTP tests.
#include "devbackend/devbackend_fixture.h"

#include <QByteArray>
#include <cstdlib>
#include <fstream>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace devbackend_testing {

namespace {

// ASCII letters only, whatever the locale (::tolower on a negative char is undefined).
std::string lower(const std::string &text)
{
    return QByteArray::fromStdString(text).toLower().toStdString();
}

} // namespace

// Derives a 32-byte key with PBKDF2-HMAC-SHA256 from the password and a fresh 16-byte salt, so two
// calls with the same password give different strings. Salt and iteration count are stored
// alongside because a verifier needs both to repeat the derivation. Base64 has no '$', which keeps
// the separators unambiguous.
std::string passwordHash(const std::string &password, int iterations)
{
    QByteArray salt(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), static_cast<int>(salt.size()));
    QByteArray key(32, '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()),
                      static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(key.size()),
                      reinterpret_cast<unsigned char *>(key.data()));
    return "pbkdf2$" + std::to_string(iterations) + "$" + salt.toBase64().toStdString() + "$" +
           key.toBase64().toStdString();
}

// Unlike DevBackendEnv::load(), this has no compiled-in path to fall back on and does not fail the
// test: without a readable file the map is just empty.
std::map<std::string, std::string> standInEnv()
{
    std::map<std::string, std::string> values;
    const char *file = std::getenv("VANTORO_DEVBACKEND_ENV_FILE");
    std::ifstream in(file == nullptr ? "" : file);
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return values;
}

std::string technicianEmail(const std::string &code)
{
    return "tech@" + lower(code) + ".example";
}

std::string clientEmail(const std::string &code)
{
    return "client@" + lower(code) + ".example";
}

std::string officeEmail(const std::string &code)
{
    return "office@" + lower(code) + ".example";
}

// The order matters: a reset ends existing sessions, so the operator signs in after it, and
// prepare() runs last because seeding goes through the operator. After a fatal failure here
// GoogleTest skips the test body.
void DevBackendTest::SetUp()
{
    const auto env = DevBackendEnv::load();
    ASSERT_TRUE(env.has_value());
    // Checked before the reset, which goes through the control endpoint.
    ASSERT_TRUE(env->controlEnabled) << "the fixture starts the stand-in with --control";
    // The clients are optionals because they can only be built once the environment has been read.
    m_client.emplace(*env);
    m_client->reset();
    m_operator.emplace(*env);
    ASSERT_FALSE(m_operator->signInOperator().empty());
    prepare();
}

// Replaces whatever session api() had, so it acts as one role at a time. The password must match
// the one seedCompany() hashed, for example "technician-pass-A".
void DevBackendTest::signInTechnicianOf(const std::string &code)
{
    ASSERT_FALSE(m_client->signIn(technicianEmail(code), "technician-pass-" + code, code).empty());
}

void DevBackendTest::signInClientOf(const std::string &code)
{
    ASSERT_FALSE(m_client->signIn(clientEmail(code), "client-pass-" + code, code).empty());
}

void DevBackendTest::signInOfficeOf(const std::string &code)
{
    ASSERT_FALSE(m_client->signIn(officeEmail(code), "office-pass-" + code, code).empty());
}

// Rows go in through the operator, so the session of api() does not matter. The table name in the
// message tells which insert was refused.
void DevBackendTest::seed(const std::string &table, const QJsonArray &rows)
{
    const HttpResult result = m_operator->post("/rest/v1/" + table, rows);
    ASSERT_EQ(result.status, 201) << table << ": " << result.body;
}

// Uses three ids: with idBase 100 the licence row gets 100, the technician 101 and the client 102.
// Bases at least 3 apart keep the ids of several companies distinct.
void DevBackendTest::seedCompany(const std::string &code, qint64 idBase)
{
    const QString company = QString::fromStdString(code);
    seed("company_licenses",
         QJsonArray{
             QJsonObject{{"id", idBase},
                         {"company_code", company},
                         {"company_name", "Company " + company},
                         {"activated_at", "2025-01-02T08:00:00.000"},
                         {"admin_email", QString::fromStdString(" Office@" + lower(code) + ".example ")},
                         {"admin_password", QString::fromStdString(passwordHash("office-pass-" + code))}}});
    seed("technicians",
         QJsonArray{
             QJsonObject{{"id", idBase + 1},
                         {"company_code", company},
                         {"full_name", "Tecnico " + company},
                         {"technician_code", "T1"},
                         {"login_email", QString::fromStdString(technicianEmail(code))},
                         {"login_password", QString::fromStdString(passwordHash("technician-pass-" + code))},
                         {"is_active", true}}});
    seed("clients", QJsonArray{QJsonObject{
                        {"id", idBase + 2},
                        {"company_code", company},
                        {"name", "Cliente " + company},
                        {"login_email", QString::fromStdString(clientEmail(code))},
                        {"login_password", QString::fromStdString(passwordHash("client-pass-" + code))}}});
}

} // namespace devbackend_testing
