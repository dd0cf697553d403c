// Company sign-up and public catalogue of the stand-in.
#include "signup_service.h"

#include "ascii.h"
#include "core/utils/password_hash.h"
#include "crypto.h"
#include "server_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace devbackend {

namespace {

// The form is checked after the attempt is recorded in start(), so a refused form uses up part of
// this allowance just as a successful one does.
constexpr int kMaxStartsPerHour = 10;
constexpr int kStartWindowSeconds = 3600;
// Company codes of the sign-up: "V" and seven letters and digits that
// cannot be mistaken for one another.
const char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

HttpReply refused(int status, const char *code)
{
    return functionErrorReply(status, code);
}

std::string trimmed(const QString &text)
{
    return text.trimmed().toStdString();
}

// A missing member and one of the wrong type both come back as an empty string. Callers need no
// type test of their own, because their length and pattern checks then refuse the field.
QString textMember(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

std::uint32_t randomBelow(std::uint32_t bound)
{
    // Rejection keeps every value equally likely.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    // For a bound of 1000000 the limit is 4294000000. The 967296 values from there up are drawn
    // again, since they would make low remainders slightly more likely. The bound must not be 0,
    // as it is a divisor.
    while (true) {
        const std::string bytes = crypto::randomBytes(4);
        std::uint32_t value = 0;
        for (unsigned char byte : bytes) {
            // The first byte ends up as the highest. Reading the bytes as unsigned char keeps
            // those above 127 from being sign-extended over the bits already gathered.
            value = value << 8 | byte;
        }
        if (value < limit) {
            return value % bound;
        }
    }
}

std::string sixDigitCode()
{
    char text[8];
    // Leading zeros are kept, so 42 becomes "000042". They matter because confirm() hashes the
    // typed code as text, not as a number.
    std::snprintf(text, sizeof text, "%06u", randomBelow(1000000));
    return text;
}

std::string newCompanyCode()
{
    std::string code = "V";
    for (int i = 0; i < 7; ++i) {
        // The array's size counts the closing NUL, hence the minus one, which leaves 32
        // characters. Nothing here makes the code unique: confirm() tries another one when the
        // insert meets a conflict.
        code += kCodeAlphabet[randomBelow(sizeof kCodeAlphabet - 1)];
    }
    return code;
}

// A row id of the program's form: seconds since 2025 above 21 random bits.
std::string newRowId(std::int64_t nowSeconds)
{
    // A clock set before 2025 gives 0 here instead of a negative number, so the id stays
    // non-negative.
    const std::int64_t seconds = std::max<std::int64_t>(nowSeconds - 1735689600, 0);
    // The shift leaves the low 21 bits empty for the random part: 3600 seconds give 7549747200
    // plus a number below 2097152. Ids of a later second are larger, but two of the same second
    // can coincide, which the insert in confirm() has to allow for.
    return std::to_string(seconds << 21 | static_cast<std::int64_t>(randomBelow(1u << 21)));
}

// start() stores this digest and confirm() compares against it, so both must go through here.
// Changing the prefix would make the codes of sign-ups still pending unusable.
std::string codeHash(const std::string &code)
{
    return crypto::toHex(crypto::sha256("vantoro-signup-code\n" + code));
}

// Only lower-case hexadecimal passes. confirm() asks this before its queries cast the id to uuid,
// because a failed cast would surface as a database error and a 500 instead of a refusal.
bool isUuid(const std::string &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return pattern.match(QString::fromStdString(text)).hasMatch();
}

std::string isoUtc(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, while gmtime would share one buffer between requests
    // running at the same time.
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The keys are the document codes as they appear in the page address. The map is returned by
// reference because legalPage() compares an iterator from one call with end() from another, which
// needs the same map behind both.
const std::map<std::string, std::string> &legalTitles()
{
    static const std::map<std::string, std::string> titles = {
        {"terms", "Condizioni del servizio"},
        {"dpa", "Accordo sul trattamento dei dati (DPA)"},
        {"privacy", "Informativa sulla privacy"}};
    return titles;
}

} // namespace

// The database, clock and mail outbox are kept as references, so they must outlive the service.
SignupService::SignupService(Database &database, const Settings &, const ServerClock &clock, MailOutbox &mail)
    : m_database(database), m_clock(clock), m_mail(mail), m_starts(kMaxStartsPerHour, kStartWindowSeconds)
{
}

// The country must already be in upper case, since it is compared with the upper-cased number:
// "IT" with "it 123.456-78903" gives "IT12345678903" and then "12345678903". A number typed
// without the prefix comes out the same.
std::string SignupService::normalisedVat(const std::string &country, const std::string &typed)
{
    std::string vat;
    for (char c : typed) {
        if (c != ' ' && c != '\t' && c != '.' && c != '-') {
            vat += ascii::toUpper(c);
        }
    }
    // The length test matters for an empty country: it would match the start of any text, and two
    // characters of the number itself would be cut off.
    if (country.size() == 2 && vat.rfind(country, 0) == 0) {
        vat = vat.substr(2);
    }
    return vat;
}

bool SignupService::vatFormatValid(const std::string &country, const std::string &vat)
{
    const auto alphanumeric = [](char c) { return ascii::isDigit(c) || (c >= 'A' && c <= 'Z'); };
    // Outside Italy only the length and the characters are checked. Lower-case letters fail, so
    // the number has to come from normalisedVat().
    if (country != "IT") {
        return vat.size() >= 4 && vat.size() <= 15 && std::all_of(vat.begin(), vat.end(), alphanumeric);
    }
    if (vat.size() != 11 || !std::all_of(vat.begin(), vat.end(), ascii::isDigit)) {
        return false;
    }
    // The Italian check digit: odd places as they are, even places doubled
    // (less 9 above 9), the last digit completing the sum to a multiple of 10.
    int sum = 0;
    // The index starts at 0, so an odd index is an even place. For 1234567890 the odd places give
    // 25 and the even ones 4 + 8 + 3 + 7 + 0 = 22. The sum of 47 calls for the check digit 3,
    // making 12345678903 valid.
    for (int i = 0; i < 10; ++i) {
        int digit = vat[static_cast<std::size_t>(i)] - '0';
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9) {
                digit -= 9;
            }
        }
        sum += digit;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of 10.
    return (10 - sum % 10) % 10 == vat[10] - '0';
}

// start() uses the result twice: to compare with what the caller accepted, and as the record
// stored with the pending sign-up.
std::map<std::string, std::string> SignupService::currentVersions(PgConnection &connection)
{
    std::map<std::string, std::string> versions;
    const PgResult rows =
        connection.exec("SELECT code, version FROM public.legal_documents WHERE requires_acceptance");
    for (int row = 0; row < rows.rows(); ++row) {
        versions[rows.value(row, 0)] = rows.value(row, 1);
    }
    return versions;
}

HttpReply SignupService::catalog(const httplib::Request &)
{
    // PostgreSQL builds the whole array as text, which is spliced into the reply without being
    // parsed. json_agg gives NULL over no rows, so coalesce supplies an empty array and the reply
    // stays valid JSON.
    const PgResult rows = m_database.connection().exec(
        "SELECT coalesce(json_agg(json_build_object('code', code, 'version', version, 'url_template', "
        "url_template, 'requires_acceptance', requires_acceptance) ORDER BY sort_order, code), '[]')::text "
        "FROM public.legal_documents");
    return rawJsonReply(200, "{\"legal\":" + rows.value(0, 0) + "}");
}

// Both steps of the sign-up enter here and are told apart by "action". A database error in either
// becomes a plain 500 with just its SQLSTATE logged, and an unknown or missing action falls
// through to the last line.
HttpReply SignupService::signup(const httplib::Request &request)
{
    const auto body = parseJsonObject(request.body);
    if (!body) {
        return refused(400, "invalid_request");
    }
    const QString action = textMember(*body, "action");
    try {
        if (action == QLatin1String("start")) {
            return start(*body, request.remote_addr);
        }
        if (action == QLatin1String("confirm")) {
            return confirm(*body);
        }
    } catch (const PgError &error) {
        // The message names no value of the request: every value is a bound
        // parameter and the checks above ran first.
        logLine("sign-up: database error " + error.sqlstate);
        return refused(500, "server");
    }
    return refused(400, "invalid_action");
}

HttpReply SignupService::start(const QJsonObject &body, const std::string &address)
{
    const std::int64_t now = m_clock.nowSeconds();
    // The limit is tested before the attempt is recorded, so a start refused here does not add to
    // the count and prolong the wait.
    if (m_starts.isLimited(address, now)) {
        return refused(429, "rate_limited");
    }
    m_starts.recordFailure(address, now);

    const QString companyName = textMember(body, "companyName").trimmed();
    const std::string country = trimmed(textMember(body, "country"));
    const std::string email = trimmed(textMember(body, "email"));
    // Unlike the other fields the password is not trimmed, because blanks at its ends belong to
    // it.
    const QString password = textMember(body, "password");
    static const QRegularExpression emailPattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    static const QRegularExpression countryPattern(QStringLiteral("^[A-Z]{2}$"));
    if (companyName.size() < 2) {
        return refused(400, "company_name");
    }
    if (!countryPattern.match(QString::fromStdString(country)).hasMatch()) {
        return refused(400, "country");
    }
    // The country has to be checked before this, because normalisedVat() relies on its two capital
    // letters to find the prefix.
    const std::string vat = normalisedVat(country, trimmed(textMember(body, "vatNumber")));
    if (!vatFormatValid(country, vat)) {
        return refused(400, "vat_format");
    }
    if (!emailPattern.match(QString::fromStdString(email)).hasMatch()) {
        return refused(400, "email");
    }
    // The length is in UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two.
    if (password.size() < 6) {
        return refused(400, "password");
    }
    // Only the JSON value true passes. A missing member, the string "true" and the number 1 are
    // refused, so consent has to be explicit.
    if (body.value("legalAccepted") != QJsonValue(true)) {
        return refused(400, "legal_required");
    }
    if (body.value("clausesApproved") != QJsonValue(true)) {
        return refused(400, "clauses_required");
    }

    // The database is first used here, after the checks that need nothing but the form, so a
    // malformed form costs no query.
    PgConnection &connection = m_database.connection();
    // The versions sent must be the current ones, all of them.
    const QJsonObject sent = body.value("legalVersions").toObject();
    const std::map<std::string, std::string> current = currentVersions(connection);
    // Equal counts together with a match for each current document rule out extra entries as well
    // as missing ones. The object test covers the case of no required documents, where toObject()
    // turns any other value into an empty object that would match.
    bool outdated =
        !body.value("legalVersions").isObject() || static_cast<std::size_t>(sent.size()) != current.size();
    for (const auto &[code, version] : current) {
        const QJsonValue given = sent.value(QString::fromStdString(code));
        outdated |= !given.isString() || given.toString().toStdString() != version;
    }
    if (outdated) {
        return refused(409, "legal_outdated");
    }

    // The lower-case form serves the comparison, while the mail and the pending row keep the
    // address as typed.
    const std::string loginEmail = ascii::lower(email);
    if (connection
            .exec("SELECT 1 FROM public.company_licenses WHERE lower(btrim(admin_email)) = $1", {loginEmail})
            .rows() > 0) {
        return refused(409, "email_taken");
    }
    // The country is part of the key, so equal numbers from two countries do not collide. An
    // example is "IT12345678903".
    const std::string vatKey = country + vat;
    if (connection.exec("SELECT 1 FROM signup.registrations WHERE vat_key = $1", {vatKey}).rows() > 0) {
        return refused(409, "vat_already_used");
    }
    {
        // The set is shared with vatRegistryControl() and reset(). The lock ends with this block
        // so that it is not held while the mail is sent.
        std::lock_guard lock(m_registryMutex);
        if (m_unknownVats.count(vatKey) != 0) {
            return refused(400, "vat_not_found");
        }
    }

    const std::string code = sixDigitCode();
    // The mail goes out before the row is inserted, so a failed delivery leaves no pending sign-up
    // behind.
    if (!m_mail.send(email, "Vantoro: codice di verifica",
                     "Il tuo codice di verifica Vantoro è " + code + ". Vale 30 minuti.", isoUtc(now))) {
        return refused(502, "email_not_sent");
    }
    std::string language = trimmed(textMember(body, "language"));
    static const std::set<std::string> languages = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};
    if (languages.count(language) == 0) {
        language = "it";
    }
    // The accepted versions are frozen here. confirm() copies them into the acceptances, so a
    // document that changes in between is still recorded in the version the caller agreed to.
    QJsonObject versions;
    for (const auto &[document, version] : current) {
        versions.insert(QString::fromStdString(document), QString::fromStdString(version));
    }
    const PgResult pending = connection.exec(
        "INSERT INTO signup.pending (id, created_at, client_address, company_name, vat_key, country, email,"
        " password_hash, code_sha256, demo_data, language, legal_versions, clauses_approved)"
        " VALUES (gen_random_uuid(), to_timestamp($1::bigint), $2, $3, $4, $5, $6, $7, $8, $9::boolean, $10,"
        " $11::jsonb, true) RETURNING id",
        {std::to_string(now), address, companyName.toStdString(), vatKey, country, email,
         PasswordHash::hash(password).toStdString(), codeHash(code),
         body.value("demoData").toBool(false) ? "true" : "false", language, compactJson(versions)});
    // The reply carries the id alone. The code travels by mail, and having both is what proves
    // that the caller reads that mailbox.
    return jsonReply(200, QJsonObject{{"status", "verify"},
                                      {"verificationId", QString::fromStdString(pending.value(0, 0))}});
}

HttpReply SignupService::confirm(const QJsonObject &body)
{
    const std::string id = trimmed(textMember(body, "verificationId"));
    const std::string code = trimmed(textMember(body, "code"));
    // A malformed id gets the same answer as an unknown one.
    if (!isUuid(id)) {
        return refused(400, "code_expired");
    }
    const std::int64_t now = m_clock.nowSeconds();
    // The company, its acceptances, its registration and the mark on the pending row belong
    // together, so they share one transaction. The count of wrong codes is written in it too and
    // relies on a normal return being committed.
    return m_database.transaction([&](PgConnection &connection) {
        // FOR UPDATE makes a second confirmation of the same id wait for the first. Without it
        // both could find company_code empty and each create a company.
        const PgResult pending = connection.exec(
            "SELECT extract(epoch FROM created_at)::bigint, code_sha256, wrong_codes, company_code, "
            "company_name,"
            " vat_key, email, password_hash, demo_data, legal_versions::text, clauses_approved"
            " FROM signup.pending WHERE id = $1::uuid FOR UPDATE",
            {id});
        if (pending.rows() == 0) {
            return refused(400, "code_expired");
        }
        const bool rightCode = crypto::constantTimeEquals(codeHash(code), pending.value(0, 1));
        // This comes before the expiry test, so a repeated confirmation is still answered after
        // the 30 minutes. A wrong code here is not counted and does not reveal that the company
        // exists.
        if (!pending.isNull(0, 3)) {
            // Created already: the answer that got lost is given again.
            if (!rightCode) {
                return refused(400, "code_expired");
            }
            return jsonReply(200, QJsonObject{{"status", "created"},
                                              {"companyCode", QString::fromStdString(pending.value(0, 3))}});
        }
        const int wrongCodes = std::stoi(pending.value(0, 2));
        // The last second still counts: a code created at 0 works at 1800 and has expired at 1801.
        if (std::stoll(pending.value(0, 0)) + kCodeTtlSeconds < now || wrongCodes >= kMaxWrongCodes) {
            return refused(400, "code_expired");
        }
        if (!rightCode) {
            connection.exec("UPDATE signup.pending SET wrong_codes = wrong_codes + 1 WHERE id = $1::uuid",
                            {id});
            // wrongCodes holds the count from before the update. With 4 stored, this is the fifth
            // wrong code and the answer is already "code_expired"; the four before it answer
            // "code".
            return refused(400, wrongCodes + 1 >= kMaxWrongCodes ? "code_expired" : "code");
        }

        const std::string email = pending.value(0, 6);
        const std::string vatKey = pending.value(0, 5);
        // start() made the same two checks, but another sign-up with this e-mail or VAT number may
        // have been completed since then.
        if (connection
                .exec("SELECT 1 FROM public.company_licenses WHERE lower(btrim(admin_email)) = $1",
                      {ascii::lower(email)})
                .rows() > 0) {
            return refused(409, "email_taken");
        }
        if (connection.exec("SELECT 1 FROM signup.registrations WHERE vat_key = $1", {vatKey}).rows() > 0) {
            return refused(409, "vat_already_used");
        }
        std::string companyCode;
        // A clash of id or company code yields no row, and the next round draws both anew. DO
        // NOTHING is essential, because a unique violation raised as an error would abort the
        // whole PostgreSQL transaction and leave nothing to retry in.
        for (int attempt = 0; attempt < 20 && companyCode.empty(); ++attempt) {
            const std::string candidate = newCompanyCode();
            const PgResult inserted =
                connection.exec("INSERT INTO public.company_licenses (id, company_code, company_name, "
                                "activated_at, admin_email,"
                                " admin_password, demo_rows)"
                                " VALUES ($1::bigint, $2, $3, $4::timestamp, $5, $6, CASE WHEN $7::boolean"
                                " THEN '{\"state\": \"requested\"}'::jsonb END)"
                                " ON CONFLICT DO NOTHING RETURNING company_code",
                                {newRowId(now), candidate, pending.value(0, 4), m_clock.localIsoNow(), email,
                                 pending.value(0, 7), pending.value(0, 8) == "t" ? "true" : "false"});
            if (inserted.rows() == 1) {
                companyCode = candidate;
            }
        }
        if (companyCode.empty()) {
            return refused(500, "server");
        }
        // jsonb_each_text turns the stored versions into one row per document. The approval of the
        // clauses is recorded on "terms" alone and is false on the others.
        connection.exec(
            "INSERT INTO public.legal_acceptances (company_code, document_code, version, clauses_approved,"
            " accepted_by, accepted_at)"
            " SELECT $1, v.key, v.value, v.key = 'terms' AND $3::boolean, $4, to_timestamp($5::bigint)"
            " FROM jsonb_each_text($2::jsonb) v",
            {companyCode, pending.value(0, 9), pending.value(0, 10) == "t" ? "true" : "false",
             ascii::lower(email), std::to_string(now)});
        connection.exec("INSERT INTO signup.registrations (vat_key, company_code, created_at)"
                        " VALUES ($1, $2, to_timestamp($3::bigint))",
                        {vatKey, companyCode, std::to_string(now)});
        // From here on a confirmation of this id takes the branch that repeats the company code.
        connection.exec("UPDATE signup.pending SET company_code = $2 WHERE id = $1::uuid", {id, companyCode});
        return jsonReply(
            200, QJsonObject{{"status", "created"}, {"companyCode", QString::fromStdString(companyCode)}});
    });
}

// Only the prefix is tested. A path such as "/legal/it/unknown" therefore counts as a legal page
// and gets its 404 from legalPage().
bool SignupService::isLegalPagePath(const std::string &path)
{
    return path.rfind("/legal/", 0) == 0;
}

HttpReply SignupService::legalPage(const std::string &path)
{
    // The captured language goes into the markup unescaped, which depends on this pattern letting
    // nothing but two lower-case letters through. The language sets just the lang attribute; the
    // text is Italian throughout.
    static const QRegularExpression pattern(QStringLiteral("^/legal/([a-z]{2})/([a-z]+)/?$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(path));
    const auto title =
        match.hasMatch() ? legalTitles().find(match.captured(2).toStdString()) : legalTitles().end();
    if (title == legalTitles().end()) {
        return jsonReply(404, QJsonObject{{"message", "Not found"}});
    }
    // A document with a title but no row in the table still gets its page, with "-" in place of
    // the version.
    const PgResult version = m_database.connection().exec(
        "SELECT version FROM public.legal_documents WHERE code = $1", {title->first});
    HttpReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!doctype html><html lang=\"" + match.captured(1).toStdString() +
                 "\"><head><meta charset=\"utf-8\">"
                 "<title>" +
                 title->second + "</title></head><body><h1>" + title->second + "</h1><p>Versione " +
                 (version.rows() == 1 ? version.value(0, 0) : std::string("-")) +
                 "</p><p>Documento di prova del server locale.</p></body></html>";
    return reply;
}

HttpReply SignupService::vatRegistryControl(const httplib::Request &request)
{
    std::lock_guard lock(m_registryMutex);
    if (request.method == "DELETE") {
        m_unknownVats.clear();
        return emptyReply(204);
    }
    const auto body = parseJsonObject(request.body);
    if (request.method != "POST" || !body || !body->value("unknown").isArray()) {
        return functionErrorReply(400, "expected {unknown: [<country and number>...]}");
    }
    std::set<std::string> unknown;
    // The first two characters are taken as the country, so "it 123" is stored as "IT123". The
    // entries must have the same form as the key start() builds, or its lookup would miss them.
    for (const QJsonValue &value : body->value("unknown").toArray()) {
        const std::string typed = value.toString().toStdString();
        const std::string country = ascii::upper(typed.substr(0, std::min<std::size_t>(2, typed.size())));
        unknown.insert(country + normalisedVat(country, typed));
    }
    m_unknownVats = std::move(unknown);
    return emptyReply(204);
}

// The start counts and the unknown numbers are forgotten, while pending sign-ups and companies
// stay in the database. The mutex guards the set of numbers and not the counts.
void SignupService::reset()
{
    m_starts.clear();
    std::lock_guard lock(m_registryMutex);
    m_unknownVats.clear();
}

} // namespace devbackend
