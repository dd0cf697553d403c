// Fault injection, request log, reset and clock control.
#include "control_panel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <limits>
#include <set>

namespace devbackend {

namespace {

// A whole-number member within [minimum, maximum], or fallback when it is
// absent or null; nullopt for anything else, so no value is narrowed into range.
std::optional<int> intMember(const QJsonObject &body, const char *key, int fallback, int minimum, int maximum)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return fallback;
    }
    // The range is tested on the 64-bit number, so the cast at the end cannot wrap: with a maximum
    // of 599, a member of 600 gives nullopt and never some other status.
    const std::optional<qint64> number = wholeNumber(value);
    if (!number || *number < minimum || *number > maximum) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

} // namespace

bool FaultRule::matches(const std::string &requestMethod, const std::string &requestPath) const
{
    // Methods are compared as written, so a rule for "get" does not match a GET request.
    if (!method.empty() && method != requestMethod) {
        return false;
    }
    if (!path.empty() && path.back() == '*') {
        return requestPath.rfind(path.substr(0, path.size() - 1), 0) == 0;
    }
    return requestPath == path;
}

ControlPanel::ControlPanel(ServerClock &clock, std::function<void()> resetData)
    : m_clock(clock), m_resetData(std::move(resetData))
{
}

// Rules are tried in the order they were added and the first match wins; a later rule for the same
// path waits until the earlier one is used up. With a rule of count 2 followed by one of count 1,
// requests one and two get the first, request three the second, and request four none.
std::optional<FaultRule> ControlPanel::takeFault(const std::string &method, const std::string &path)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->matches(method, path)) {
            // The rule is copied before its count drops, because the erase below destroys the
            // original on its last use. The caller can then act on the copy, a long delay
            // included, without holding the lock.
            FaultRule fault = *it;
            if (--it->remaining <= 0) {
                m_faults.erase(it);
            }
            return fault;
        }
    }
    return std::nullopt;
}

void ControlPanel::record(LoggedRequest entry)
{
    std::lock_guard lock(m_mutex);
    // The number is given under the same lock as the append, so the log order and the sequence
    // agree when several workers record at once. Whatever number the caller set is overwritten.
    entry.sequence = m_nextSequence++;
    m_log.push_back(std::move(entry));
    // One entry comes in per call, so dropping one is enough to keep the limit. A log whose first
    // sequence is above 1 has lost or cleared its older entries.
    if (m_log.size() > kMaxLoggedRequests) {
        m_log.pop_front();
    }
}

// Numbering goes on after a clear, since m_nextSequence is left alone. The mutex is not recursive,
// so this must not be called while holding it.
void ControlPanel::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    m_log.clear();
}

std::string ControlPanel::redactedQuery(const QueryParams &params)
{
    static const std::set<std::string> secret = {"signature", "token", "refresh_token", "apikey", "access_token"};
    std::string query;
    // Names are kept and only the values of the listed names are replaced: token=abc and page=2
    // become "token=redacted&page=2".
    for (const auto &[key, value] : params) {
        query += (query.empty() ? "" : "&") + key + "=" + (secret.count(key) != 0 ? "redacted" : value);
    }
    return query;
}

HttpReply ControlPanel::handle(const httplib::Request &request)
{
    const std::string &path = request.path;
    if (path == "/__control/faults" && request.method == "POST") {
        return addFault(request);
    }
    if (path == "/__control/faults" && request.method == "DELETE") {
        std::lock_guard lock(m_mutex);
        m_faults.clear();
        return emptyReply(204);
    }
    if (path == "/__control/requests" && request.method == "GET") {
        return requestLog();
    }
    if (path == "/__control/requests" && request.method == "DELETE") {
        std::lock_guard lock(m_mutex);
        m_log.clear();
        return emptyReply(204);
    }
    if (path == "/__control/reset" && request.method == "POST") {
        // The data reset runs without m_mutex held. If it throws, the faults, the log and the
        // clock stay as they were, because the steps after it are not reached.
        m_resetData();
        clear();
        m_clock.reset();
        return emptyReply(204);
    }
    if (path == "/__control/clock" && request.method == "POST") {
        const auto body = parseJsonObject(request.body);
        const std::optional<qint64> seconds =
            body ? wholeNumber(body->value("advanceSeconds")) : std::nullopt;
        // An unreadable body and a missing or fractional number both arrive here as nullopt, so
        // one check covers them.
        if (!seconds) {
            return functionErrorReply(400, "advanceSeconds required");
        }
        if (!m_clock.advance(*seconds)) {
            return functionErrorReply(400, "advanceSeconds out of range");
        }
        return jsonReply(200, QJsonObject{{"now", static_cast<qint64>(m_clock.nowSeconds())}});
    }
    return functionErrorReply(404, "unknown control request");
}

HttpReply ControlPanel::addFault(const httplib::Request &request)
{
    const auto body = parseJsonObject(request.body);
    if (!body || !body->value("path").isString()) {
        return functionErrorReply(400, "path required");
    }
    FaultRule rule;
    rule.path = stringField(*body, "path");
    rule.method = stringField(*body, "method");
    constexpr int kMaxInt = std::numeric_limits<int>::max();
    // An absent count means one request, while 0 for status and delayMs stands for "not asked
    // for". A count of 0 or a status of 600 yields nullopt and is refused below.
    const std::optional<int> remaining = intMember(*body, "count", 1, 1, kMaxInt);
    const std::optional<int> status = intMember(*body, "status", 0, 0, 599);
    const std::optional<int> delayMs = intMember(*body, "delayMs", 0, 0, kMaxInt);
    if (!remaining || !status || !delayMs) {
        return functionErrorReply(400, "a fault needs count >= 1 and a status, a delay or drop");
    }
    rule.remaining = *remaining;
    rule.status = *status;
    rule.delayMs = *delayMs;
    rule.drop = body->value("drop").toBool(false);
    if (body->value("html").isString()) {
        // A page where the client expects something else (a captive portal).
        rule.body = stringField(*body, "html");
        rule.contentType = "text/html; charset=utf-8";
    } else if (body->contains("body")) {
        // The test is for presence, not for type, so a JSON null, array or plain string can also
        // be injected. The content type stays empty here, which keeps the reply JSON.
        rule.body = compactJson(body->value("body"));
    } else {
        rule.body = R"({"error":"injected_fault","message":"Injected fault"})";
    }
    // intMember let through 0 to 599; this narrows it to 0 or a three-digit status, so 42 is
    // refused.
    const bool validStatus = rule.status == 0 || (rule.status >= 100 && rule.status <= 599);
    if (rule.remaining < 1 || rule.delayMs < 0 || !validStatus ||
        (rule.status == 0 && rule.delayMs == 0 && !rule.drop)) {
        return functionErrorReply(400, "a fault needs count >= 1 and a status, a delay or drop");
    }
    // The rule is built and checked without the lock, which is needed only for the append.
    std::lock_guard lock(m_mutex);
    m_faults.push_back(std::move(rule));
    return emptyReply(204);
}

HttpReply ControlPanel::requestLog() const
{
    QJsonArray entries;
    // Holding the lock for the whole loop gives a consistent snapshot, oldest entry first; workers
    // that want to record wait meanwhile.
    std::lock_guard lock(m_mutex);
    for (const LoggedRequest &entry : m_log) {
        entries.append(
            QJsonObject{{"sequence", static_cast<qint64>(entry.sequence)},
                        {"method", QString::fromStdString(entry.method)},
                        {"path", QString::fromStdString(entry.path)},
                        {"query", QString::fromStdString(entry.query)},
                        {"status", entry.status},
                        {"fault", entry.fault.empty() ? QJsonValue(QJsonValue::Null)
                                                      : QJsonValue(QString::fromStdString(entry.fault))},
                        {"milliseconds", entry.milliseconds}});
    }
    return jsonReply(200, QJsonObject{{"requests", entries}});
}

} // namespace devbackend
