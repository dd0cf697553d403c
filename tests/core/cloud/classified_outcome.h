// Runs one backend call and reduces what happened to a comparable record:
// the kind of outcome with the status and code it carried. Shared by the
// tables of calls and outcomes in the cloud tests.
#pragma once

#include "core/cloud/backend_errors.h"
#include "support/await_task.h"

#include <QString>
#include <functional>
#include <ostream>

enum class Outcome { Success, Refusal, FunctionError, NetworkFailure, TimedOut, Malformed };

struct ClassifiedOutcome {
    Outcome outcome = Outcome::Success;
    int status = 0; // HTTP status of a refusal or function error
    QString code;   // backend code of a refusal, "error" of a function error

    friend bool operator==(const ClassifiedOutcome &, const ClassifiedOutcome &) = default;
};

inline ClassifiedOutcome expected(Outcome outcome, int status = 0, QString code = {})
{
    return {outcome, status, std::move(code)};
}

inline std::ostream &operator<<(std::ostream &out, const ClassifiedOutcome &o)
{
    static const char *names[] = {"Success",        "Refusal",  "FunctionError",
                                  "NetworkFailure", "TimedOut", "Malformed"};
    return out << names[int(o.outcome)] << "(" << o.status << ", \"" << o.code.toStdString() << "\")";
}

inline ClassifiedOutcome classify(const std::function<QCoro::Task<void>()> &call)
{
    try {
        awaitTask(call());
        return {};
    } catch (const ServerRefusalError &e) {
        return {Outcome::Refusal, e.status(), e.code()};
    } catch (const FunctionCallError &e) {
        return {Outcome::FunctionError, e.status(), e.error()};
    } catch (const NoAnswerError &e) {
        switch (e.kind()) {
        case NoAnswerError::Kind::NetworkFailure:
            return {Outcome::NetworkFailure, 0, {}};
        case NoAnswerError::Kind::TimedOut:
            return {Outcome::TimedOut, 0, {}};
        case NoAnswerError::Kind::MalformedAnswer:
            return {Outcome::Malformed, 0, {}};
        }
    }
    return {};
}
