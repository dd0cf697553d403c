// The first synchronisation after a sign-in (from the login screen or the
// company sign-up): establishes the backend sign-in for the user and, once it
// is active, sends the queued deletions and files and pulls the data of the
// user's company (for the operator: every company row).
//
// Started without waiting by its callers; it shares the queues' busy flags
// and the backend sign-in check with the periodic sync and the quick retry,
// so each queue pass and each check runs once at a time, whoever starts it.
#pragma once

#include "core/session/app_session.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

// email and password as the user typed them (the e-mail trimmed); storage is
// the file queue, skipped when null.
QCoro::Task<void> startCloudSyncAfterSignIn(std::shared_ptr<CloudSyncService> cloud,
                                            std::shared_ptr<AppDatabase> database, QString email,
                                            QString password, AppSession session,
                                            std::shared_ptr<SupabaseStorageService> storage);
