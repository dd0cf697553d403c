// The built-in data that a new local database starts with: the catalogue of
// twenty pest-control articles (ten of them the default products of the ten
// standard activity types) and the rows of the sample company "DEMO" and of
// the platform operator. Pure constants; the seed steps in seeds.h write them.
#pragma once

#include "core/database/tables/enums.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// One built-in article: what the catalogue row and its stock row are made of.
struct ArticleSeedEntry {
    QString code;
    QString name;
    QString registrationNumber;
    QString activeIngredient;
    double standardDose = 0.0;
    QString unit;
    QString category;
    QString photoAsset;
};

// The default article of each activity type, keyed in the declaration order
// of TechnicianActivityType (ten pairs).
const std::vector<std::pair<TechnicianActivityType, ArticleSeedEntry>> &articleSeedByActivity();

// The ten built-in articles that are no activity's default.
const std::vector<ArticleSeedEntry> &additionalArticleSeedEntries();

// All twenty built-in articles: the defaults in activity order, then the
// additional ones. A new list on every call.
std::vector<ArticleSeedEntry> allArticleSeedEntries();

// Activity type → code of its default article (ten keys); Field work falls
// back to it when no article was chosen for an activity or a station.
const std::map<TechnicianActivityType, QString> &defaultArticleCodeForActivity();
// The default article of one activity type, none when it has none: the one
// lookup of that map for tiles and repositories alike.
std::optional<QString> defaultArticleCodeOf(TechnicianActivityType type);

// Article code → activity type the article is meant for, in the order the
// target step writes them. "UV-NEON-15" and "UV-NEON-20" have no target.
const std::vector<std::pair<QString, TechnicianActivityType>> &articleTargetActivityTypes();

namespace seed {

inline constexpr double kBuiltInStockQuantity = 5000.0;
inline constexpr char kNoPhotoAsset[] = "assets/mock/no_photo.png";

// The sample company.
inline constexpr char kDemoCompanyCode[] = "DEMO";
inline constexpr char kDemoCompanyName[] = "Ditta Esempio Srl";

// The sample client row.
struct DemoClient {
    const char *name;
    const char *address;
    const char *city;
    const char *province;
    double latitude;
    double longitude;
    const char *phone;
    const char *contactName;
    const char *contactPhone;
    bool qrCodeRequired;
    int noticeHours;
};
inline constexpr DemoClient kDemoClient{
    .name = "Trattoria Esempio",
    .address = "Via Roma 1, Milano",
    .city = "Milano",
    .province = "MI",
    .latitude = 45.4642,
    .longitude = 9.19,
    .phone = "+390212345678",
    .contactName = "Franco Riva",
    .contactPhone = "+393331234567",
    .qrCodeRequired = true,
    .noticeHours = 24,
};

// The sample technicians, in the order they are written.
struct DemoTechnician {
    const char *technicianCode;
    const char *fullName;
    const char *phoneNumber;
};
inline constexpr DemoTechnician kDemoTechnicians[] = {
    {"TEC-01", "Paolo Neri", "+39 333 1112222"},
    {"TEC-02", "Marco Galli", "+39 333 3334444"},
    {"TEC-03", "Sara Conti", "+39 333 5556666"},
};

// The sample intervention. Its client snapshot deliberately differs from the
// sample client row (the name ends in " S.r.l.", the contact is another
// person) and it carries no client id: it is linked to nothing but by text.
struct DemoIntervention {
    const char *clientName;
    const char *clientAddress;
    const char *clientContactName;
    const char *clientContactPhone;
    bool qrCodeRequired;
    const char *assignedTechnician;
    int scheduledHour;
    const char *officeNotes;
};
inline constexpr DemoIntervention kDemoIntervention{
    .clientName = "Trattoria Esempio S.r.l.",
    .clientAddress = "Via Roma 1, Milano",
    .clientContactName = "Paolo Neri",
    .clientContactPhone = "+39 333 1234567",
    .qrCodeRequired = true,
    .assignedTechnician = "Marco Galli",
    .scheduledHour = 9,
    .officeNotes = "Effettuare il monitoraggio HACCP trimestrale delle postazioni e il trattamento larvicida "
                   "nei tre tombini esterni sul retro della cucina.",
};

// The five bait stations of the sample intervention: codes "T01".."T05",
// labels "Postazione T01".."Postazione T05", all of this activity.
inline constexpr int kDemoStationCount = 5;
inline constexpr TechnicianActivityType kDemoStationActivity = TechnicianActivityType::derattizzazione;
QString demoStationCode(int number);
QString demoStationLabel(int number);

// The operator's settings row. The placeholder is not in hash form, so no
// typed password can ever match it; the first operator sign-in replaces it.
inline constexpr char kSuperAdminPasswordPlaceholder[] = "unset";

} // namespace seed
