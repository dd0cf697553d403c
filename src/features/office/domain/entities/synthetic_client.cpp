/*
 * Copies the client details held by the intervention into a new Client, field by field; a field
 * not assigned here keeps the default that Client gives it.
 */
#include "features/office/domain/entities/synthetic_client.h"

Client _syntheticClientFromIntervention(const Intervention &intervention)
{
    Client client;
    client.id = -1;
    client.companyCode = intervention.companyCode;
    client.name = intervention.clientName;
    client.address = intervention.clientAddress;
    client.contactName = intervention.clientContactName;
    client.contactPhone = intervention.clientContactPhone;
    client.qrCodeRequired = intervention.qrCodeRequired;
    client.noticeHours = 24;
    client.createdAt = intervention.createdAt;
    return client;
}
