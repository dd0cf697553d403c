// The office device of the branding and certification card tests: the
// device of the company cards (company_cards_world.h), whose documents
// folder lies in its temporary folder and whose cloud is out of reach, with
// the two repositories and a fake file picker.
#pragma once

#include "../company/company_cards_world.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/database/tenant_write_guard.h"
#include "core/utils/document_files.h"
#include "features/settings/presentation/providers/company_branding_providers.h"

#include "support/fake_file_picker.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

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

// The office device of the company cards with the branding repositories, a
// fake file picker and the company's read-only state lifted at the end.
class BrandingWorld : public CompanyCardsWorld {
public:
    BrandingWorld() : CompanyCardsWorld(QDateTime(QDate(2026, 3, 2), QTime(9, 0))) {}
    ~BrandingWorld() { TenantWriteGuard::setReadOnly(false); }

    std::shared_ptr<CompanyBrandingRepository> branding()
    {
        return container.read(companyBrandingRepositoryProvider);
    }
    std::shared_ptr<CompanyCertificationRepository> certifications()
    {
        return container.read(companyCertificationRepositoryProvider);
    }
    QString documents() const { return applicationDocumentsDir(); }

    std::optional<CompanyBrandingSetting> brandingRow() { return companyRow<CompanyBrandingSettingsTable>(); }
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

    FakeFilePicker picker;
};
