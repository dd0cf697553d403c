// The image files of the company's settings rows (the logo, the badges): the
// picked bytes as a JPEG of at most 1,024 pixels (bytes that do not decode as
// they are), written whole in place of any earlier file and queued for the
// file store.
#pragma once

#include "core/cloud/supabase_storage_service.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

// Writes the image at localPath and queues its upload to remotePath of the
// bucket as "image/jpeg". Fails with ReadOnlyTenantException, writing and
// queuing nothing, when the company turned read-only while the image was
// compressed (neither the file nor the queue is guarded); with the write's
// error when the file cannot be written.
QCoro::Task<void> storeImageAndQueueUpload(std::shared_ptr<SupabaseStorageService> storage, QByteArray bytes,
                                           QString localPath, QString bucket, QString companyCode,
                                           QString remotePath);
