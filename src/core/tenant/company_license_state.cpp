// The readings of a company's sample-data record.
#include "core/tenant/company_license_state.h"

#include <QJsonArray>
#include <QJsonDocument>

std::optional<QJsonObject> CompanyLicenseState::demo(const CompanyLicense &row)
{
    if (!row.demoRows || row.demoRows->trimmed().isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(row.demoRows->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

std::optional<DemoDataState> CompanyLicenseState::demoState(const CompanyLicense &row)
{
    const std::optional<QJsonObject> record = demo(row);
    if (!record) {
        return std::nullopt;
    }
    const QJsonValue state = record->value(QStringLiteral("state"));
    if (state == QLatin1String("requested")) {
        return DemoDataState::requested;
    }
    if (state == QLatin1String("seeding")) {
        return DemoDataState::seeding;
    }
    if (state == QLatin1String("seeded")) {
        return DemoDataState::seeded;
    }
    return std::nullopt;
}

QMap<QString, QList<qint64>> CompanyLicenseState::demoRowIds(const CompanyLicense &row)
{
    QMap<QString, QList<qint64>> ids;
    const std::optional<QJsonObject> record = demo(row);
    if (!record) {
        return ids;
    }
    const QJsonObject rows = record->value(QStringLiteral("rows")).toObject();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (!it.value().isArray()) {
            continue;
        }
        QList<qint64> list;
        for (const QJsonValue &id : it.value().toArray()) {
            // A number, or a text of digits; anything else names no row.
            bool ok = id.isDouble();
            const qint64 value =
                ok ? id.toInteger(static_cast<qint64>(id.toDouble())) : id.toString().toLongLong(&ok);
            if (ok) {
                list.append(value);
            }
        }
        ids.insert(it.key(), list);
    }
    return ids;
}
