// Shared fixture of the stand-in's HTTP tests: a client against the running
// stand-in with all data reset, an operator client for seeding rows of any
// company, and the stored password form the stand-in verifies.
#pragma once

#include "devbackend/devbackend_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

namespace devbackend_testing {

class DevBackendTest : public ::testing::Test {
protected:
    // Resets the stand-in and signs in the operator, then runs prepare().
    void SetUp() final;
    // The data and sign-ins a test suite starts from.
    virtual void prepare() {}

    DevBackendClient &api() { return *m_client; }
    // Signed in as the operator; writes rows of every company.
    DevBackendClient &operatorApi() { return *m_operator; }

    // Inserts rows through the operator and asserts they were accepted.
    void seed(const std::string &table, const QJsonArray &rows);
    // A company registry row, a technician and a client of that company, each
    // with a sign-in whose password is "<role>-pass-<code>".
    void seedCompany(const std::string &code, qint64 idBase);
    // Signs api() in as the technician, the client or the office that
    // seedCompany created.
    void signInTechnicianOf(const std::string &code);
    void signInClientOf(const std::string &code);
    void signInOfficeOf(const std::string &code);

    std::optional<DevBackendClient> m_client;
    std::optional<DevBackendClient> m_operator;
};

// "pbkdf2$<iterations>$<salt>$<key>" computed here, independently of the
// stand-in; few iterations keep the tests fast.
std::string passwordHash(const std::string &password, int iterations = 1000);

// The values of <state-dir>/env of the instance under test (the file
// VANTORO_DEVBACKEND_ENV_FILE names): ports, folders, the password file.
std::map<std::string, std::string> standInEnv();

std::string technicianEmail(const std::string &code);
std::string clientEmail(const std::string &code);
std::string officeEmail(const std::string &code);

} // namespace devbackend_testing
