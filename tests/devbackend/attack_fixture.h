// The company of the attack tests: company A with its office, two
// technicians and three clients, rows of every synced table that belong to
// one client or the other (or to the company), and company B with its
// office. Each user is an actor with a client of its own, signed in on first
// use and again whenever its session has stopped being valid (after a
// password change, say).
#pragma once

#include "devbackend/devbackend_fixture.h"

#include <map>

namespace devbackend_testing {

enum class Actor {
    Anonymous,
    Operator,
    Office,          // company A's administrator
    Technician,      // technician 101 of A
    OtherTechnician, // technician 104 of A
    Client,          // client 102 of A
    OtherClient,     // client 103 of A
    OfficeB,         // company B's administrator
};

class AttackFixture : public DevBackendTest {
protected:
    void prepare() override;

    // The actor's client, signed in.
    DevBackendClient &as(Actor actor);
    // Drops the actor's client (its account can no longer sign in).
    void forget(Actor actor);
    std::string refreshTokenOf(Actor actor);
    std::string accountEmailOf(Actor actor);
    static std::string passwordOf(Actor actor);

    // The row as the operator reads it, or an empty object.
    QJsonObject storedRow(const std::string &table, qint64 id);

private:
    struct Session {
        std::optional<DevBackendClient> client;
        std::string refreshToken;
        std::string accountEmail;
    };
    void signIn(Actor actor, Session &session);

    std::map<Actor, Session> m_sessions;
    std::optional<DevBackendClient> m_anonymous;
};

} // namespace devbackend_testing
