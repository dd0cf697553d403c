// DemoDataService over the office repositories (so the sample rows reach the
// cloud like any other row) and the backend's two sample-data procedures.
// Everything it works through is given to it: the program assembles it where
// the office repositories' providers are in reach.
#pragma once

#include "core/database/app_database.h"
#include "core/tenant/demo_data_service.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;
class ArticleRepository;
class ClientRepository;
class OfficeInterventionRepository;

// Each is asked for when it is used: the repositories follow the backend
// client, which the sign-in may replace.
struct DemoDataDependencies {
    std::function<std::shared_ptr<AppDatabase>()> database;
    std::function<std::shared_ptr<ClientRepository>()> clients;
    std::function<std::shared_ptr<ArticleRepository>()> articles;
    std::function<std::shared_ptr<OfficeInterventionRepository>()> interventions;
    // claim_demo_seeding: true only when this device got the work.
    std::function<QCoro::Task<bool>()> claim;
    // set_demo_rows with the rows, or none to forget the sample data.
    std::function<QCoro::Task<void>(std::optional<QJsonObject>)> setRows;
    // Pulls the company's registry row again.
    std::function<QCoro::Task<void>(QString)> refreshLicense;
    // The catalogue of the device's effective language.
    std::function<std::unique_ptr<AppLocalizations>()> catalogue;
};

class DemoDataServiceImpl : public DemoDataService {
public:
    static inline const QString kClients = QStringLiteral("clients");
    static inline const QString kArticles = QStringLiteral("article_catalog_items");
    static inline const QString kInterventions = QStringLiteral("interventions");
    static inline const QString kBaitCode = QStringLiteral("DEMO-ESCA");
    static inline const QString kInsecticideCode = QStringLiteral("DEMO-INS");

    explicit DemoDataServiceImpl(DemoDataDependencies dependencies);

    QCoro::Task<void> seedIfRequested(QString companyCode) override;
    QCoro::Task<void> remove(QString companyCode) override;

    // Intervention 1's time: 09:00 local of the calendar day after now's
    // (counted in days, so a 23- or 25-hour day changes nothing).
    static QDateTime firstInterventionTime(const QDateTime &now);
    // Intervention 2's: 14:30 two calendar days after intervention 1's day.
    static QDateTime secondInterventionTime(const QDateTime &now);

private:
    // What a creation made so far, to delete it again when it fails.
    struct Made {
        QList<qint64> clients;
        QStringList articleCodes;
        QList<qint64> interventions;
    };

    QCoro::Task<std::optional<CompanyLicense>> _row(QString companyCode);
    QCoro::Task<QJsonObject> _create(QString companyCode, Made *made);
    QCoro::Task<QList<qint64>> _articleIds(QString companyCode, QStringList codes);
    // Deletes what a failed creation made; each failure is only printed.
    QCoro::Task<void> _undo(QString companyCode, Made made);

    DemoDataDependencies m_deps;
    bool m_busy = false;
};
