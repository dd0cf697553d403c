/*
 * Keeps one user's tour progress as a small JSON text in the preference store. The scope is turned
 * into the key on every call, so users do not see each other's progress and nothing is cached
 * here. Reading is strict about types but forgiving as a whole: any error in the text discards all
 * of it and gives fresh progress.
 */
#include "features/tour/data/tour_progress_storage.h"

#include "platform/preferences.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <stdexcept>

namespace {

QString progressKey(const UserScope &scope)
{
    return scope.key(QStringLiteral("onboarding_tour_progress"));
}

// A missing or null flag counts as false, so a text lacking the key still loads. Any other type
// throws: 1 or "true" is not taken as a boolean.
bool readFlag(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        return false;
    }
    if (!value.isBool()) {
        throw std::runtime_error(QStringLiteral("\"%1\" is not a boolean").arg(name).toStdString());
    }
    return value.toBool();
}

// Throws on malformed text, on a top level that is not an object and on fields of the wrong type;
// load() catches all of these. Unknown keys are ignored.
TourProgress decode(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw std::runtime_error(error.errorString().toStdString());
    }
    if (!document.isObject()) {
        throw std::runtime_error("not a JSON object");
    }
    const QJsonObject object = document.object();
    TourProgress progress;
    const QJsonValue last = object.value(QStringLiteral("lastStepId"));
    if (last.isString()) {
        progress.lastStepId = last.toString();
    } else if (!last.isNull() && !last.isUndefined()) {
        throw std::runtime_error("\"lastStepId\" is not a string");
    }
    progress.completed = readFlag(object, QStringLiteral("completed"));
    progress.dismissed = readFlag(object, QStringLiteral("dismissed"));
    return progress;
}

QString jsonString(const QString &text)
{
    // The JSON encoder's quoting of one string value.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Cuts the array's brackets off: ["a"] is five bytes, and the three from position 1 are "a"
    // with its quotes.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

namespace TourProgressStorage {

TourProgress load(const UserScope &scope)
{
    const std::optional<QString> text = Preferences::instance().getString(progressKey(scope));
    // An empty text is treated like an absent one, so it does not reach the parser and no message
    // is printed.
    if (!text || text->isEmpty()) {
        return TourProgress{};
    }
    try {
        return decode(*text);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[Tour] progresso illeggibile, ignorato: %1")
                                  .arg(QString::fromUtf8(error.what()));
        return TourProgress{};
    }
}

QString encode(const TourProgress &progress)
{
    // Written by hand so that the keys keep their order.
    const QString last = progress.lastStepId ? jsonString(*progress.lastStepId) : QStringLiteral("null");
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // The three values go in through a single arg() call, which replaces all markers in one pass.
    // With chained calls, a step id containing "%2" would have the next value inserted into it.
    return QStringLiteral("{\"lastStepId\":%1,\"completed\":%2,\"dismissed\":%3}")
        .arg(last, flag(progress.completed), flag(progress.dismissed));
}

void save(const UserScope &scope, const TourProgress &progress)
{
    Preferences::instance().setString(progressKey(scope), encode(progress));
}

void reset(const UserScope &scope)
{
    Preferences::instance().remove(progressKey(scope));
}

} // namespace TourProgressStorage
