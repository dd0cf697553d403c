// What the intervention report document is built from: the local rows of one
// intervention and of its company, gathered by the caller (the office's
// approval, the client's report preview). The builder reads no table itself.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/app_language.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

struct InterventionReportInput {
    QList<InterventionActivity> activities;
    // The company's catalogue keyed by article code.
    QHash<QString, ArticleCatalogItem> articlesByCode;
    std::optional<CompanyBrandingSetting> branding;
    QList<CompanyCertification> certifications;
    Client client;
    // The company's registered name, "" when there is no registry row.
    QString companyName;
    // The company's holiday country (ISO 3166-1 alpha-2), none when unknown.
    std::optional<QString> countryCode;
    QList<InterventionCustomActivity> customActivities;
    Intervention intervention;
    AppLanguage language = AppLanguage::italian;
    // In storage order; quantities are positive for consumption.
    QList<WarehouseMovement> movements;
    // In storage order.
    QList<InterventionStation> stations;
};

// Builds the report's PDF bytes; fails through the task. Injected into the
// office's intervention repository so that tests can stand in for it.
using InterventionReportBuilder = std::function<QCoro::Task<QByteArray>(InterventionReportInput input)>;
