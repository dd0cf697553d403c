// The backend stand-in's request log as lines a test compares with a table,
// "<method> <path> <status>" ("dropped" for a connection the stand-in cut),
// and the change of a seeded technician's cloud row that makes the backend
// refuse the account.
#pragma once

#include "devbackend/devbackend_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace request_log_lines {

inline void clear(devbackend_testing::DevBackendClient &api)
{
    api.send("DELETE", "/__control/requests", {}, {}, false);
}

// The lines of the requests answered since the last clear that keep()
// accepts (all when it is empty); clears the log.
inline QStringList take(devbackend_testing::DevBackendClient &api,
                        const std::function<bool(const QJsonObject &request)> &keep = {})
{
    QStringList lines;
    for (const QJsonValue &entry : api.requestLog()) {
        const QJsonObject request = entry.toObject();
        if (keep && !keep(request)) {
            continue;
        }
        const QString outcome = request.value("fault").toString() == "drop"
                                    ? QStringLiteral("dropped")
                                    : QString::number(request.value("status").toInt());
        lines << request.value("method").toString() + ' ' + request.value("path").toString() + ' ' + outcome;
    }
    clear(api);
    return lines;
}

// Changes the cloud row of the technician that seedCompany("ACME", 1000)
// created, as another device or the office would.
inline void patchAcmeTechnician(devbackend_testing::DevBackendClient &operatorApi, const QJsonObject &change)
{
    const devbackend_testing::HttpResult result =
        operatorApi.patch("/rest/v1/technicians?id=eq.1001", change);
    ASSERT_TRUE(result.status == 200 || result.status == 204) << result.body;
}

} // namespace request_log_lines
