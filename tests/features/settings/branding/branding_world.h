// One office device for the tests of the branding and certification cards: a
// provider container whose database and documents folder lie in a temporary
// folder and whose backend is out of reach (pushes and uploads wait in the
// local queues), an office session of ACME, the Italian catalogue, a fake
// clock and file picker, the application's snack-bar messenger and the
// uncaught-error hook, both recorded.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/app_database_provider.h"
#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "core/utils/document_files.h"
#include "features/settings/presentation/providers/company_branding_providers.h"
#include "l10n/localizer.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/fake_file_picker.h"
#include "support/scoped_env.h"
#include "support/test_http_server.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

inline QByteArray imageBytes(QSize size, QColor colour, const char *format = "PNG")
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The first value a stream gives (a default one after ten seconds without).
template <typename T> T firstEmission(Stream<T> stream)
{
    std::optional<T> first;
    Subscription subscription = stream.listen([&](const T &next) {
        if (!first) {
            first = next;
        }
    });
    (void)QTest::qWaitFor([&] { return first.has_value(); }, 10000);
    subscription.cancel();
    return first.value_or(T());
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BrandingWorld {
public:
    static inline const QString kCompany = QStringLiteral("ACME");

    BrandingWorld() : clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)))
    {
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        env.set("XDG_DATA_HOME", dir.path().toUtf8());
        localizer.setLocale(QStringLiteral("it"));
        awaitTask(
            initializeBackendClient(container, TestHttpServer::refusingUrl(), QStringLiteral("key"), store));
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        container.notifier(sessionProvider).setState(office);
        appScaffoldMessengerKey().attach(&messenger);
        QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested,
                         [this](const QString &text) { snackBars.append(text); });
    }
    ~BrandingWorld()
    {
        TenantWriteGuard::setReadOnly(false);
        appScaffoldMessengerKey().attach(nullptr);
        container.dispose();
        UncaughtErrors::setHandler(m_previousHandler);
    }
    BrandingWorld(const BrandingWorld &) = delete;
    BrandingWorld &operator=(const BrandingWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container.read(appDatabaseProvider); }
    std::shared_ptr<CompanyBrandingRepository> branding()
    {
        return container.read(companyBrandingRepositoryProvider);
    }
    std::shared_ptr<CompanyCertificationRepository> certifications()
    {
        return container.read(companyCertificationRepositoryProvider);
    }
    QString documents() const { return applicationDocumentsDir(); }

    std::optional<CompanyBrandingSetting> brandingRow()
    {
        const CompanyBrandingSettingsTable t;
        return awaitTask(database()->select(t).where(t.companyCode.equals(kCompany)).getSingleOrNull());
    }
    QList<CompanyCertification> badges()
    {
        const CompanyCertificationsTable t;
        return awaitTask(database()->select(t).orderBy({t.uploadedAt.desc(), t.id.desc()}).get());
    }
    QList<PendingUpload> uploads()
    {
        const PendingUploadsTable t;
        return awaitTask(database()->select(t).orderBy({t.id.asc()}).get());
    }
    // The queued transfers as "<id> <bucket> <remote path> <local path>":
    // what a save adds or points elsewhere, not the state a queue pass is in.
    QStringList queuedTransfers()
    {
        QStringList transfers;
        for (const PendingUpload &row : uploads()) {
            transfers.append(QStringLiteral("%1 %2 %3 %4")
                                 .arg(row.id)
                                 .arg(row.bucketId, row.remotePath, row.localFilePath));
        }
        return transfers;
    }
    QList<PendingDeletion> deletions()
    {
        return awaitTask(database()->select(PendingDeletionsTable()).get());
    }
    // A picture file of the scratch folder, as the picker would choose it.
    QString pictureFile(const QString &name, QSize size, QColor colour)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(imageBytes(size, colour));
        return path;
    }
    // Waits until the condition holds (false after the time-out).
    template <typename Condition> static bool waitUntil(Condition condition, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    FakeClock clock;
    QTemporaryDir dir;
    ScopedEnv env;
    FakeCredentialStore store;
    FakeFilePicker picker;
    ProviderContainer container;
    Localizer localizer;
    ScaffoldMessenger messenger;
    QStringList snackBars;
    QStringList uncaughtErrors;

private:
    UncaughtErrors::Handler m_previousHandler;
};
