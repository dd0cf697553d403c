// The sample company's accounts and rows.
#include "sample_company.h"

#include "core/database/seed/seed_data.h"
#include "core/utils/password_hash.h"

#include <QTime>

namespace sample_company {

namespace {

// Fixed ids, far below any SyncId of today (those count seconds since 2025
// shifted by 21 bits): a device that ran an earlier seed finds the same rows
// again and its pull overwrites them instead of keeping a second copy.
constexpr qint64 kIdBase = 9'100'000'000;
// The offsets give each kind of row its own stretch above kIdBase, so a new kind needs a free one.
// Categories, articles, stock, campaigns and points lie 100 apart: a 101st category would take the
// first article's number.
constexpr qint64 kCompanyId = kIdBase + 1;
constexpr qint64 kTechnicianIds = kIdBase + 100;
constexpr qint64 kClientIds = kIdBase + 200;
// The six visits built below use +1000 to +1005; their activities start at +2000, so this stretch
// has room for a thousand visits before the two would meet.
constexpr qint64 kInterventionIds = kIdBase + 1000;
// Ten activities per intervention: kActivityIds + 10 × intervention index + type.
constexpr qint64 kActivityIds = kIdBase + 2000;
constexpr qint64 kCategoryIds = kIdBase + 300;
constexpr qint64 kArticleIds = kIdBase + 400;
constexpr qint64 kStockIds = kIdBase + 500;
// Shared by both kinds of campaign: the larvicide one takes +600 and the adulticide one +601, so
// the two stay distinct although they go to separate tables.
constexpr qint64 kCampaignIds = kIdBase + 600;
constexpr qint64 kPointIds = kIdBase + 700;

// The place in this array becomes the last digit of an activity's id. Reordering it would make an
// id already seeded stand for another activity type, and an eleventh entry would collide: 10 × 0 +
// 10 is also the id offset of the next intervention's first activity.
const TechnicianActivityType kActivityTypes[] = {
    TechnicianActivityType::derattizzazione,
    TechnicianActivityType::adulticida,
    TechnicianActivityType::striscianti,
    TechnicianActivityType::antilarvale,
    TechnicianActivityType::disinfezione,
    TechnicianActivityType::monitoraggio,
    TechnicianActivityType::monitoraggioStriscianti,
    TechnicianActivityType::monitoraggioVolanti,
    TechnicianActivityType::allontanamentoVolatili,
    TechnicianActivityType::altro,
};

// A wall-clock time in the time zone of the machine that runs the seed, so "today at 9" means nine
// o'clock there and not in UTC.
QDateTime at(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), Qt::LocalTime);
}

// The one `phone` fills both the client's own number and the contact's. The sign-in fields are not
// set here: a client with a portal gets them from the caller afterwards.
Client client(qint64 id, const QString &name, const QString &address, const QString &city,
              const QString &province, double latitude, double longitude, const QString &contact,
              const QString &phone, bool qrCodeRequired, const QDateTime &created)
{
    return Client{.id = id,
                  .companyCode = kCompanyCode,
                  .name = name,
                  .address = address,
                  .city = city,
                  .province = province,
                  .latitude = latitude,
                  .longitude = longitude,
                  .phone = phone,
                  .contactName = contact,
                  .contactPhone = phone,
                  .qrCodeRequired = qrCodeRequired,
                  .noticeHours = 24,
                  .createdAt = created};
}

// An intervention copies its client's name, address, contact and QR
// requirement, as the office's scheduling does.
Intervention intervention(qint64 id, const Client &client, const QString &technician, const QDateTime &when,
                          const QString &notes, const QDateTime &created)
{
    // Address and city are optional in the client and are joined into one line, for example "Via
    // Roma 12, Milano"; a missing one counts as empty text, but the comma stays. Every visit
    // starts as in progress with no report submitted, whether its day is past, present or still to
    // come.
    return Intervention{.id = id,
                        .companyCode = kCompanyCode,
                        .clientId = client.id,
                        .clientName = client.name,
                        .clientAddress = client.address.value_or(QString()) + QStringLiteral(", ") +
                                         client.city.value_or(QString()),
                        .clientContactName = client.contactName,
                        .clientContactPhone = client.contactPhone,
                        .qrCodeRequired = client.qrCodeRequired,
                        .assignedTechnician = technician,
                        .scheduledAt = when,
                        .officeNotes = notes,
                        .status = InterventionStatus::inProgress,
                        .approvalStatus = ReportApprovalStatus::notSubmitted,
                        .createdAt = created};
}

// The category is held as its name, not as an id, so it has to be the same text as the name of a
// category row. Dose and threshold are plain numbers that mean something only together with
// `unit`.
ArticleCatalogItem article(qint64 id, const QString &code, const QString &name, const QString &category,
                           const QString &ingredient, double dose, const QString &unit, double threshold,
                           TechnicianActivityType target)
{
    return ArticleCatalogItem{.id = id,
                              .companyCode = kCompanyCode,
                              .code = code,
                              .name = name,
                              .category = category,
                              .photoPlaceholder = QString::fromLatin1(seed::kNoPhotoAsset),
                              .registrationNumber = QStringLiteral("N/A"),
                              .activeIngredient = ingredient,
                              .standardDose = dose,
                              .unit = unit,
                              .criticalStockThreshold = threshold,
                              .targetActivityType = target};
}

} // namespace

// The order of `passwords` is office, first technician, second technician, portal client, the same
// as Accounts::all(). Changing it in one place only would break that agreement.
Accounts accounts(const QStringList &passwords)
{
    // value() gives an empty string for an index past the end, so a list with fewer than four
    // entries leaves the last accounts with an empty password instead of stopping the program.
    const auto password = [&passwords](int index) { return passwords.value(index); };
    // The braces fill Account by position: role, name, e-mail, password. All four are strings, so
    // a swapped pair would still compile.
    return Accounts{
        .office = {QStringLiteral("office"), kCompanyName, QStringLiteral("ufficio@prova.vantoro.local"),
                   password(0)},
        .firstTechnician = {QStringLiteral("technician"), QStringLiteral("Marco Rossi"),
                            QStringLiteral("marco.rossi@prova.vantoro.local"), password(1)},
        .secondTechnician = {QStringLiteral("technician"), QStringLiteral("Giulia Bianchi"),
                             QStringLiteral("giulia.bianchi@prova.vantoro.local"), password(2)},
        .portalClient = {QStringLiteral("client"), QStringLiteral("Ristorante Da Mario"),
                         QStringLiteral("cliente@prova.vantoro.local"), password(3)},
    };
}

// Builds everything in memory, parents before the rows that refer to them by id or name. The clear
// passwords stay in `accounts`, which the caller prints later; the rows get only hashes made from
// those same values, so the two match.
Rows rows(const Accounts &accounts, const QDate &today, const QStringList &categoryNames)
{
    Rows rows;
    // One moment, 30 days back at 08:00, serves as creation time for all rows that carry one. It
    // lies before the earliest visit, which is yesterday's, so no visit is older than its client
    // or technician.
    const QDateTime created = at(today.addDays(-30), 8);
    // The office has no row of its own: its e-mail and password hash sit in the company's row as
    // the admin's.
    rows.company = CompanyLicense{.id = kCompanyId,
                                  .companyCode = kCompanyCode,
                                  .companyName = kCompanyName,
                                  .activatedAt = created,
                                  .adminEmail = accounts.office.email,
                                  .adminPassword = PasswordHash::hash(accounts.office.password)};

    const Account *technicians[] = {&accounts.firstTechnician, &accounts.secondTechnician};
    for (int i = 0; i < 2; ++i) {
        // The index drives the id and the varying fields: 0 gives T01, a phone ending in 001 and a
        // hire date two years back; 1 gives T02, 002 and three years. The leading zero is fixed
        // text, so the pattern suits single digits only.
        rows.technicians.append(Technician{.id = kTechnicianIds + i,
                                           .companyCode = kCompanyCode,
                                           .fullName = technicians[i]->name,
                                           .technicianCode = QStringLiteral("T0%1").arg(i + 1),
                                           .phoneNumber = QStringLiteral("+39 333 000 00%1").arg(i + 1),
                                           .loginEmail = technicians[i]->email,
                                           .loginPassword = PasswordHash::hash(technicians[i]->password),
                                           .hireDate = at(today.addYears(-2 - i), 0),
                                           .isActive = true,
                                           .createdAt = created});
    }
    // Visits and campaigns name their technician by full name and hold no id, so these must be the
    // very strings stored in fullName above.
    const QString marco = accounts.firstTechnician.name;
    const QString giulia = accounts.secondTechnician.name;

    Client restaurant =
        client(kClientIds, accounts.portalClient.name, QStringLiteral("Via Roma 12"),
               QStringLiteral("Milano"), QStringLiteral("MI"), 45.4642, 9.1900, QStringLiteral("Mario Verdi"),
               QStringLiteral("+39 02 1234567"), false, created);
    // Only this client gets a sign-in. Both fields must be set before the list below is filled,
    // because the list takes copies and a later change to `restaurant` would not reach it.
    restaurant.loginEmail = accounts.portalClient.email;
    restaurant.loginPassword = PasswordHash::hash(accounts.portalClient.password);
    const Client bakery =
        client(kClientIds + 1, QStringLiteral("Panificio Aurora"), QStringLiteral("Via Garibaldi 5"),
               QStringLiteral("Torino"), QStringLiteral("TO"), 45.0703, 7.6869, QStringLiteral("Anna Neri"),
               QStringLiteral("+39 011 7654321"), false, created);
    // The one client that requires a QR code; both of its visits take the requirement over through
    // intervention().
    const Client warehouse = client(kClientIds + 2, QStringLiteral("Magazzino Logistica Nord"),
                                    QStringLiteral("Via dell'Industria 40"), QStringLiteral("Bergamo"),
                                    QStringLiteral("BG"), 45.6983, 9.6773, QStringLiteral("Luca Galli"),
                                    QStringLiteral("+39 035 2223344"), true, created);
    rows.clients = {restaurant, bakery, warehouse};

    // Today's work of both technicians, one visit missed yesterday and the
    // next days' plan.
    const struct {
        // A reference to one of the three local clients above, which outlive the table, and not to
        // the copies in rows.clients.
        const Client &client;
        QString technician;
        QDateTime when;
        QString notes;
    } planned[] = {
        {restaurant, marco, at(today, 9),
         QStringLiteral("Controllo trimestrale delle esche in cucina e magazzino.")},
        {bakery, marco, at(today, 14, 30), QStringLiteral("Segnalati insetti striscianti nel laboratorio.")},
        {warehouse, giulia, at(today, 11), QStringLiteral("Verifica delle postazioni con QR code.")},
        {warehouse, giulia, at(today.addDays(-1), 10), QStringLiteral("Monitoraggio mensile.")},
        {restaurant, giulia, at(today.addDays(1), 10), QStringLiteral("Trattamento adulticida del cortile.")},
        {bakery, marco, at(today.addDays(3), 9, 30), QStringLiteral("Richiamo del trattamento.")},
    };
    // Counts the visits and feeds both id formulas in the loop. It is 64 bits wide like the ids,
    // and is set back to zero before the stock and the points.
    qint64 index = 0;
    for (const auto &visit : planned) {
        const qint64 id = kInterventionIds + index;
        rows.interventions.append(
            intervention(id, visit.client, visit.technician, visit.when, visit.notes, created));
        qint64 type = 0;
        for (const TechnicianActivityType activity : kActivityTypes) {
            // Each visit gets all ten types, none completed, which makes 60 rows for the six
            // visits. The third visit (index 2) and its fourth type (3) give kActivityIds + 23.
            rows.activities.append(InterventionActivity{.id = kActivityIds + 10 * index + type,
                                                        .interventionId = id,
                                                        .activityType = activity,
                                                        .completed = false});
            ++type;
        }
        ++index;
    }

    // Ids follow the order of the names, so the six defaults take +300 to +305. An empty list
    // gives no category rows at all.
    for (qsizetype i = 0; i < categoryNames.size(); ++i) {
        rows.categories.append(ArticleCategoryRow{.id = kCategoryIds + i,
                                                  .companyCode = kCompanyCode,
                                                  .name = categoryNames.at(i),
                                                  .createdAt = created});
    }
    // The categories by their place among the default names: insecticides,
    // UV lamps, larvicides, glue boards, foams, other.
    const auto category = [&categoryNames](int place) {
        // Taking the text from the same list keeps an article's category equal to a row's name in
        // whatever language the names came. A place past the end falls back to "Altro" even if no
        // category row is called that.
        return categoryNames.value(place, QStringLiteral("Altro"));
    };
    // Two of the four below their critical threshold.
    const struct {
        ArticleCatalogItem item;
        // In the article's own unit, to be compared with its threshold: 12 against 5 and 80
        // against 20 are enough, while 1.5 against 4 and 20 against 50 are short.
        double onHand;
    } stocked[] = {
        {article(kArticleIds, QStringLiteral("DER-001"), QStringLiteral("Esca rodenticida in blocchi"),
                 category(5), QStringLiteral("Bromadiolone 0,005%"), 0.02, QStringLiteral("kg"), 5,
                 TechnicianActivityType::derattizzazione),
         12},
        {article(kArticleIds + 1, QStringLiteral("INS-002"), QStringLiteral("Insetticida microincapsulato"),
                 category(0), QStringLiteral("Cipermetrina 10%"), 0.05, QStringLiteral("l"), 4,
                 TechnicianActivityType::striscianti),
         1.5},
        {article(kArticleIds + 2, QStringLiteral("LAR-003"), QStringLiteral("Larvicida in compresse"),
                 category(2), QStringLiteral("Diflubenzuron 2%"), 1, QStringLiteral("pz"), 50,
                 TechnicianActivityType::antilarvale),
         20},
        {article(kArticleIds + 3, QStringLiteral("COL-004"),
                 QStringLiteral("Piastra collante per monitoraggio"), category(3), QString(), 1,
                 QStringLiteral("pz"), 20, TechnicianActivityType::monitoraggio),
         80},
    };
    index = 0;
    for (const auto &entry : stocked) {
        rows.articles.append(entry.item);
        // The stock row points to its article by code and repeats its name and unit. Copying them
        // from the entry keeps the two rows in step when an article above is edited.
        rows.stock.append(WarehouseStockItem{.id = kStockIds + index,
                                             .companyCode = kCompanyCode,
                                             .articleCode = entry.item.code,
                                             .articleName = entry.item.name,
                                             .unit = entry.item.unit,
                                             .quantityOnHand = entry.onHand});
        ++index;
    }

    rows.larvicideCampaigns.append(LarvicideCampaign{.id = kCampaignIds,
                                                     .companyCode = kCompanyCode,
                                                     .clientId = warehouse.id,
                                                     .clientName = warehouse.name,
                                                     .name = QStringLiteral("Tombini piazzale nord"),
                                                     .assignedTechnician = giulia,
                                                     .approvalStatus = ReportApprovalStatus::notSubmitted,
                                                     .createdAt = created});
    // Latitude first, then longitude, all within roughly a hundred metres of the warehouse's own
    // position, whose client the campaign belongs to.
    const double points[][2] = {{45.6990, 9.6765}, {45.6987, 9.6780}, {45.6979, 9.6771}};
    index = 0;
    for (const auto &point : points) {
        // The points hang on the larvicide campaign through its id, so that campaign has to be
        // written before them.
        rows.larvicidePoints.append(LarvicidePoint{.id = kPointIds + index,
                                                   .campaignId = kCampaignIds,
                                                   .latitude = point[0],
                                                   .longitude = point[1],
                                                   .treated = false,
                                                   .recordedAt = created});
        ++index;
    }
    // A campaign not yet begun: the length of zero goes with the tracking status notStarted, and
    // no points are made for it.
    rows.adulticideCampaigns.append(AdulticideCampaign{.id = kCampaignIds + 1,
                                                       .companyCode = kCompanyCode,
                                                       .clientId = restaurant.id,
                                                       .clientName = restaurant.name,
                                                       .name = QStringLiteral("Zanzare cortile e giardino"),
                                                       .assignedTechnician = marco,
                                                       .lengthMeters = 0,
                                                       .trackingStatus = CampaignTrackingStatus::notStarted,
                                                       .approvalStatus = ReportApprovalStatus::notSubmitted,
                                                       .createdAt = created});
    return rows;
}

} // namespace sample_company
