// The office session's start of the sample data: follows the company's
// registry row (its current value included) and, whenever the row asks for
// sample data and the backend sign-in stands, calls
// DemoDataService::seedIfRequested without waiting. The service's own
// busy flag and the backend's claim keep it to one creation.
#pragma once

#include "core/providers/provider_container.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

class DemoDataSeeding : public QObject {
public:
    // Follows `companyCode`'s row until destroyed; the container must outlive
    // it.
    DemoDataSeeding(ProviderContainer &container, QString companyCode, QObject *parent = nullptr);
    ~DemoDataSeeding() override;

private:
    void seedWhenRequested();

    ProviderContainer &m_container;
    QString m_companyCode;
    Subscription m_row;
    QMetaObject::Connection m_signIn;
};
