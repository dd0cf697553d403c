// The control of the stand-in's holiday service fakes, for the holiday tests.
#pragma once

#include "devbackend/devbackend_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace holiday_stand_in {

// Sets one fake's answer ("openholidays", "subdivisions", "nager"):
// {status?, delayMs?, body?}.
inline void setAnswer(devbackend_testing::DevBackendClient &api, const char *service, QJsonObject answer)
{
    answer.insert("service", service);
    const devbackend_testing::HttpResult set =
        api.send("POST", "/__control/holidays", devbackend_testing::compactJson(answer),
                 {{"Content-Type", "application/json"}}, false);
    ASSERT_EQ(set.status, 204) << set.body;
}

// The queries the fakes received: {service, path, query}.
inline QJsonArray queries(devbackend_testing::DevBackendClient &api)
{
    return api.send("GET", "/__control/holidays", {}, {}, false).object()["queries"].toArray();
}

// Forgets the queries and the answers set.
inline void forget(devbackend_testing::DevBackendClient &api)
{
    api.send("DELETE", "/__control/holidays", {}, {}, false);
}

} // namespace holiday_stand_in
