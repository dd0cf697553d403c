// A file queue over a fresh local database and the stand-in file function:
// helpers to write local files, read the queue and wait for passes.
#pragma once

#include "core/cloud/supabase_storage_service.h"
#include "core/database/database_test_support.h"
#include "fake_file_function.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class StorageQueueFixture : public ::testing::Test {
protected:
    // Services made here share the same database and documents folder, so a test can queue rows
    // through an offline one and finish them through the member service.
    std::shared_ptr<SupabaseStorageService> newService(std::shared_ptr<CloudFiles> files = {})
    {
        return std::make_shared<SupabaseStorageService>(db, files ? files : fake.files, docs);
    }

    QString writeFile(const QString &relative, const QByteArray &bytes)
    {
        const QString path = docs + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // The marker text keeps a missing file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QList<PendingUpload> queueRows() { return awaitTask(db->select(db->pendingUploads()).get()); }

    // Waits for the running pass, then runs one more.
    void settle(SupabaseStorageService &queue)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !queue.isProcessing(); }));
        awaitTask(queue.processQueue());
    }

    // Serves for both directions; the queue method it is passed to decides which. The company is
    // ACME unless the test changes it.
    FileTransferRequest upload(const QString &bucketId, const QString &localPath, const QString &remotePath,
                               const QString &contentType = QStringLiteral("image/png"))
    {
        return {bucketId, QStringLiteral("ACME"), contentType, localPath, remotePath};
    }

    // Members are initialised in declaration order: docs and db need dir, and newService() reads
    // db, fake and docs, so service has to stay last.
    QTemporaryDir dir;
    QString docs = dir.filePath("documents");
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.filePath("vantoro.sqlite"));
    FakeFileFunction fake;
    std::shared_ptr<SupabaseStorageService> service = newService();
};
