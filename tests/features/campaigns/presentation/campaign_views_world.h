// One office device for the tests of the campaign views (MasterDataWorld:
// the database in a scratch folder, an office session of ACME, the Italian
// catalogue, the recorded snack bars and uncaught errors), with the campaign
// rows the tests start from and the coloured snack bars recorded as well.
#pragma once

#include "features/office/presentation/master_data_world.h"

#include "core/utils/geo_path_codec.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"

#include <QColor>

// Seeds campaign, drain point and client rows straight into the world's database and reads them
// back, with awaitTask finishing each query before the call returns. Plain structs with defaults
// describe the campaigns, so a test states just the fields it cares about. The ids returned by the
// insert calls are what the lookups, the deletion and addPoints take, so a campaign has to be
// inserted before its points. Independently of the rows, a connection made in the constructor
// collects the coloured snack bars while the views run.
class CampaignViewsWorld : public MasterDataWorld {
public:
    struct ColoredSnackBar {
        QString text;
        QColor color;
    };

    // The base gets the current date and time, while inserted rows carry a fixed day, so the age
    // of a row differs from run to run.
    explicit CampaignViewsWorld(QUrl backend = TestHttpServer::refusingUrl(),
                                QString publishableKey = QStringLiteral("key"))
        : MasterDataWorld(QDateTime::currentDateTime(), std::move(backend), std::move(publishableKey))
    {
        // No context object is given, so the connection lasts as long as messenger does. The
        // lambda holds this, so the world must stay at one address.
        QObject::connect(&messenger, &ScaffoldMessenger::coloredSnackBarRequested,
                         [this](const QString &text, const QColor &color) { coloredSnackBars.append({text, color}); });
    }

    // The fields are independent: a client name is set without a client id, and tracking,
    // startedAt and completedAt are not kept in step. A test that wants a finished campaign sets
    // all three.
    struct Adulticide {
        QString name = QStringLiteral("Zanzare argine");
        std::optional<QString> clientName = QStringLiteral("Rossi Srl");
        std::optional<qint64> clientId{};
        std::optional<QString> technician = QStringLiteral("Luca Verdi");
        // Stored as given and not computed from pathJson, so a row can have a length without a
        // route.
        double lengthMeters = 0;
        ReportApprovalStatus status = ReportApprovalStatus::notSubmitted;
        CampaignTrackingStatus tracking = CampaignTrackingStatus::notStarted;
        std::optional<QString> note{};
        std::optional<QString> kml{};
        std::optional<QString> pathJson{};
        std::optional<QDateTime> startedAt{};
        std::optional<QDateTime> completedAt{};
        // Minutes past eight in createdAt: 5 gives 08:05. Rows left at 0 share one creation time,
        // so give distinct values, from 0 to 59, where the order matters.
        int minute = 0;
    };
    // The name is the one mandatory column value; the rest go in by column name. The kml and
    // pathJson texts are not parsed here, so malformed text can be stored too.
    qint64 addAdulticide(const Adulticide &a)
    {
        return awaitTask(database()->insert(AdulticideCampaignsCompanion::insert(
            a.name, {.companyCode = kCompany,
                     .clientId = a.clientId,
                     .clientName = a.clientName,
                     .assignedTechnician = a.technician,
                     .kmlTrackBase = a.kml,
                     .technicianPathJson = a.pathJson,
                     .lengthMeters = a.lengthMeters,
                     .trackingStatus = a.tracking,
                     .approvalStatus = a.status,
                     .rejectionNote = a.note,
                     .createdAt = QDateTime(QDate(2026, 5, 4), QTime(8, a.minute)),
                     .startedAt = a.startedAt,
                     .completedAt = a.completedAt})));
    }
    // Has no tracking, length or route fields; what was done in the campaign is added afterwards
    // with addPoints.
    struct Larvicide {
        QString name = QStringLiteral("Tombini via Roma");
        std::optional<QString> clientName = QStringLiteral("Rossi Srl");
        std::optional<qint64> clientId{};
        std::optional<QString> technician = QStringLiteral("Luca Verdi");
        ReportApprovalStatus status = ReportApprovalStatus::notSubmitted;
        std::optional<QString> note{};
        int minute = 0;
    };
    qint64 addLarvicide(const Larvicide &l)
    {
        return awaitTask(database()->insert(LarvicideCampaignsCompanion::insert(
            l.name, {.companyCode = kCompany,
                     .clientId = l.clientId,
                     .clientName = l.clientName,
                     .assignedTechnician = l.technician,
                     .approvalStatus = l.status,
                     .rejectionNote = l.note,
                     .createdAt = QDateTime(QDate(2026, 5, 4), QTime(8, l.minute))})));
    }
    // Points 45.46N 9.19E onwards, a few metres apart, oldest first.
    void addPoints(qint64 campaignId, const QList<bool> &treated)
    {
        // Point i is recorded at i minutes past nine, so 60 points is the limit of a valid time.
        // With {true, false} the second point is untreated, at 45.4643, 9.19015 and 09:01. An
        // empty list inserts nothing.
        for (int i = 0; i < treated.size(); ++i) {
            awaitTask(database()->insert(LarvicidePointsCompanion::insert(
                campaignId, 45.4642 + i * 0.0001, 9.19 + i * 0.00015, treated[i],
                {.recordedAt = QDateTime(QDate(2026, 5, 4), QTime(9, i))})));
        }
    }
    // The id returned can be used as clientId of a campaign, which otherwise carries just the
    // client's name.
    qint64 addClient(const QString &name)
    {
        return awaitTask(database()->insert(ClientsCompanion::insert(name, {.companyCode = kCompany})));
    }
    // Gives nullopt when no row has the id, for instance after deleteAdulticide.
    std::optional<AdulticideCampaign> adulticide(qint64 id)
    {
        const AdulticideCampaignsTable t;
        return awaitTask(database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    std::optional<LarvicideCampaign> larvicide(qint64 id)
    {
        const LarvicideCampaignsTable t;
        return awaitTask(database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    // Sets no order and no filter, so look for a row by its id or name rather than by position.
    QList<AdulticideCampaign> adulticides()
    {
        const AdulticideCampaignsTable t;
        return awaitTask(database()->select(t).get());
    }
    void deleteAdulticide(qint64 id)
    {
        const AdulticideCampaignsTable t;
        awaitTask(database()->deleteWhere(t, t.id.equals(id)));
    }

    // A recorded route of two fixes, 100 m apart.
    static QString twoFixPath()
    {
        // The longitude is the same, so the distance is 0.0009 degrees of latitude, at about 111
        // km a degree. The second fix leaves out the optional last value, which covers both forms.
        return encodeGeoPath({{{45.4642, 9.19}, QDateTime(QDate(2026, 5, 4), QTime(9, 0)), 1.5},
                              {{45.4651, 9.19}, QDateTime(QDate(2026, 5, 4), QTime(9, 1)), std::nullopt}});
    }
    static QString routeKml()
    {
        // KML writes longitude before latitude, the reverse of the fixes above. The line runs past
        // both ends of twoFixPath, from 45.4638 to 45.4655.
        return QStringLiteral("<kml><Placemark><LineString><coordinates>9.1890,45.4638,0 9.1900,45.4645,0 "
                              "9.1912,45.4655,0</coordinates></LineString></Placemark></kml>");
    }

    QList<ColoredSnackBar> coloredSnackBars;
};
