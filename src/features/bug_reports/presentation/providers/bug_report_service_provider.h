// The one BugReportService of the process, over the backend client and the
// process's diagnostic log; none has a backend while the client is being
// prepared, so a report sent then is notConnected.
#pragma once

#include "core/cloud/supabase_client_provider.h"
#include "core/diagnostics/debug_log.h"
#include "core/providers/provider.h"
#include "features/bug_reports/data/bug_report_service.h"

#include <memory>

inline const Provider<std::shared_ptr<BugReportService>> bugReportServiceProvider(
    [](Ref ref) {
        const AsyncValue<std::shared_ptr<BackendClient>> client = ref.watch(supabaseClientProvider);
        return std::make_shared<BugReportService>(client.hasValue() ? client.value() : nullptr,
                                                  DebugLog::instance());
    },
    {.name = "bugReportServiceProvider"});
