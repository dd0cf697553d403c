// The order of the periodic sync tick's steps for each role.
#include "core/cloud/sync_tick_steps.h"

#include "support/sync_tick_roles.h"

namespace {

// Holds syncTickSteps() to an expected list of step names for each of four roles. The two queue
// steps come first in all four lists; superAdmin then ends with companiesSync, the other three
// with fullSync.
TEST(SyncTickStepsTest, EachRoleRunsItsStepsInOrder)
{
    const QStringList queues = {"fileQueue", "deletionQueue"};
    expectStepNamesPerRole(syncTickSteps(), {
                                                {AppRole::superAdmin, queues + QStringList{"companiesSync"}},
                                                {AppRole::office, queues + QStringList{"fullSync"}},
                                                {AppRole::technician, queues + QStringList{"fullSync"}},
                                                {AppRole::client, queues + QStringList{"fullSync"}},
                                            });
}

} // namespace
