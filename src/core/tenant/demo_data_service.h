// The sample data of a new company: created by the first office device that
// claims it, removed from the office settings. The interface lives here so
// that the office shell (which starts the creation) and the settings card
// (which offers the removal) reach the one service the program assembles
// over the office repositories and the backend's sample-data procedures.
#pragma once

#include "core/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class DemoDataService {
public:
    virtual ~DemoDataService() = default;

    // Creates the sample data when the company's local row asks for it and
    // this device wins the claim. Never fails: a failure is one diagnostic
    // line, after the rows made so far are deleted again.
    virtual QCoro::Task<void> seedIfRequested(QString companyCode) = 0;
    // Deletes the recorded sample rows that still exist locally and belong to
    // the company, after the backend forgot them. Failures reach the caller;
    // a read-only company is refused (ReadOnlyTenantException) before
    // anything is sent.
    virtual QCoro::Task<void> remove(QString companyCode) = 0;
};

// The one service of the process; none until the program sets it (the
// office repositories it works through are assembled above the features).
inline const StateProvider<std::shared_ptr<DemoDataService>>
    demoDataServiceProvider([](Ref) -> std::shared_ptr<DemoDataService> { return nullptr; },
                            {.name = "demoDataServiceProvider"});
