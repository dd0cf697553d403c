// The two functions open to signed-out callers besides the sign-in: the
// public catalogue (its list of legal documents) and the company sign-up.
//
// Sign-up "start" checks the form (company name, country, VAT number with the
// Italian check digit, e-mail, password, the legal acceptances and their
// current versions), refuses an office e-mail of any company and a VAT number
// that already registered a company, asks the VAT registry, then mails a
// six-digit code and answers {"status": "verify", "verificationId"}. "confirm"
// with the right code within 30 minutes and under five wrong codes creates
// the company (registry row with the administrator's password hash, sample
// data requested when asked, the acceptances) and answers
// {"status": "created", "companyCode"}; the same code confirmed again answers
// the same company. Refusals are {"error": <code>}; more than 10 starts from
// one address within an hour answer 429 "rate_limited".
//
// A pending sign-up holds the password only as the program's hash and the
// code only as its SHA-256; no body is logged.
#pragma once

#include "caller.h"
#include "database.h"
#include "http_reply.h"
#include "mail_outbox.h"
#include "rate_limiter.h"
#include "server_clock.h"
#include "settings.h"

#include <httplib.h>
#include <mutex>
#include <set>

namespace devbackend {

class SignupService {
public:
    static constexpr const char *kSignupFunction = "company-signup";
    static constexpr const char *kCatalogFunction = "public-catalog";
    static constexpr int kCodeTtlSeconds = 30 * 60;
    static constexpr int kMaxWrongCodes = 5;

    SignupService(Database &database, const Settings &settings, const ServerClock &clock, MailOutbox &mail);

    HttpReply catalog(const httplib::Request &request);
    HttpReply signup(const httplib::Request &request);

    // The legal documents' pages: GET /legal/<language>/<code>/.
    static bool isLegalPagePath(const std::string &path);
    HttpReply legalPage(const std::string &path);

    // POST /__control/vat-registry {"unknown": [<country and number>...]}:
    // the numbers the registry does not know (replacing the earlier list).
    HttpReply vatRegistryControl(const httplib::Request &request);

    void reset();

    // Whether the VAT number has the form of its country: for Italy eleven
    // digits with the check digit. vatNumber is normalised (blanks, dots and
    // hyphens removed, upper case, the country prefix dropped).
    static bool vatFormatValid(const std::string &country, const std::string &vatNumber);
    static std::string normalisedVat(const std::string &country, const std::string &typed);

private:
    HttpReply start(const QJsonObject &body, const std::string &address);
    HttpReply confirm(const QJsonObject &body);
    // The current versions of the documents a company must accept.
    std::map<std::string, std::string> currentVersions(PgConnection &connection);

    Database &m_database;
    const ServerClock &m_clock;
    MailOutbox &m_mail;
    RateLimiter m_starts;
    std::mutex m_registryMutex;
    std::set<std::string> m_unknownVats;
};

} // namespace devbackend
