// The readings of a company's sample-data record.
#include "core/tenant/company_license_state.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

std::optional<QJsonObject> CompanyLicenseState::demo(const CompanyLicense &row)
{
    // Null or blank text is the ordinary case of no record and is settled before parsing.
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
    // A missing "state" reads as an undefined value, which equals none of the three texts, so it
    // ends as none like an unknown name.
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
    // toObject() gives an empty object for anything else, so the loop then has nothing to do and
    // the map stays empty.
    const QJsonObject rows = record->value(QStringLiteral("rows")).toObject();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (!it.value().isArray()) {
            continue;
        }
        QList<qint64> list;
        for (const QJsonValue &id : it.value().toArray()) {
            bool ok = false;
            qint64 value = 0;
            if (id.isDouble()) {
                const double number = id.toDouble();
                // Whole numbers pass even when written with a fraction part: 12.0 is accepted,
                // 12.5 is not.
                ok = std::isfinite(number) && number == std::trunc(number);
                // Reads a stored integer directly, since a double is exact only up to 2^53:
                // 9007199254740993 would come back from it as 9007199254740992.
                value = id.toInteger(static_cast<qint64>(number));
            } else if (id.isString()) {
                value = id.toString().toLongLong(&ok);
            }
            if (!ok) {
                // A JSON document holds only an array or an object, so the element is wrapped in
                // an array and the brackets are cut off again: [12.5] becomes 12.5.
                const QByteArray element = QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact);
                // Throwing drops the ids gathered so far, so a caller never works from part of a
                // record.
                throw InvalidDemoRowIdError(
                    QStringLiteral("demo_rows: %1 holds %2, which is no row id")
                        .arg(it.key(), QString::fromUtf8(element.mid(1, element.size() - 2)))
                        .toStdString());
            }
            list.append(value);
        }
        ids.insert(it.key(), list);
    }
    return ids;
}
