// Finishing a wait from the event loop rather than inside the caller: a view
// model that goes away (or a listener) must not resume the flows waiting on
// it while it is still being destroyed; from the event loop they find it
// gone and stop.
#pragma once

#include "core/cloud/async_completion.h"

#include <QTimer>

#include <memory>

inline void finishLater(const std::shared_ptr<AsyncCompletion> &completion)
{
    QTimer::singleShot(0, [completion] { completion->finish(); });
}
