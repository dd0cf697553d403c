// The sample company that the stand-in's seed command writes for local
// tries: its accounts and its rows, as the program's own row types, with the
// dates of the "today" rows taken from the day given. Pure: the passwords
// are handed in, their hashes made here with the program's PasswordHash.
//
// Not here: writing the rows to the stand-in (seed_main.cpp).
#pragma once

#include "core/database/tables/all_tables.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sample_company {

inline const QString kCompanyCode = QStringLiteral("PROVA");
inline const QString kCompanyName = QStringLiteral("Disinfestazioni Prova Srl");

// One sign-in of the sample company.
struct Account {
    // "office", "technician" or "client".
    QString role;
    QString name;
    QString email;
    QString password;
};

// The four sign-ins: the office, two technicians, the client with a portal.
struct Accounts {
    Account office;
    Account firstTechnician;
    Account secondTechnician;
    Account portalClient;

    QList<Account> all() const { return {office, firstTechnician, secondTechnician, portalClient}; }
};

// The e-mails and names, with the passwords given (in the order of all()).
Accounts accounts(const QStringList &passwords);

// The rows, each table in the order its rows may be written. Interventions of
// `today` are scheduled at fixed hours of that local day; the others on days
// around it.
struct Rows {
    CompanyLicense company;
    QList<Technician> technicians;
    QList<Client> clients;
    QList<Intervention> interventions;
    QList<InterventionActivity> activities;
    QList<ArticleCategoryRow> categories;
    QList<ArticleCatalogItem> articles;
    QList<WarehouseStockItem> stock;
    QList<LarvicideCampaign> larvicideCampaigns;
    QList<LarvicidePoint> larvicidePoints;
    QList<AdulticideCampaign> adulticideCampaigns;
};

// `categoryNames`: the article categories, as the program would create them
// for a new company (its six default names).
Rows rows(const Accounts &accounts, const QDate &today, const QStringList &categoryNames);

} // namespace sample_company
