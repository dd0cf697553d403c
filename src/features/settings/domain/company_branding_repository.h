// The company's own data for its documents (the report's letterhead and
// footer, the first billing profile): one branding row per company with the
// texts and the logo file, mirrored to the cloud.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The seven texts of a branding save; none stores null.
struct BrandingTexts {
    std::optional<QString> displayName{};
    std::optional<QString> address{};
    std::optional<QString> vatNumber{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> website{};
    std::optional<QString> footerNote{};
};

class CompanyBrandingRepository {
public:
    virtual ~CompanyBrandingRepository() = default;

    // The company's branding row, or none; again after every change of the
    // table, a sync pull's included.
    virtual Stream<std::optional<CompanyBrandingSetting>> watch(QString companyCode) = 0;
    // Stores the texts and, when logo bytes are given (the raw bytes of a
    // newly chosen image), the logo in place of the stored one; none keeps
    // the stored logo. Completes after the local writes; the push runs
    // without waiting. Fails with ReadOnlyTenantException while the company
    // is read-only, before anything is written or queued.
    virtual QCoro::Task<void> save(QString companyCode, BrandingTexts texts,
                                   std::optional<QByteArray> logo) = 0;
};
