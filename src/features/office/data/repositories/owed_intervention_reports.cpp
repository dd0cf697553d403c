/*
 * Keeps the list as one preference text that is parsed afresh on each call, so no second copy in
 * memory has to be kept in step. Both changes read the list, alter it and write it back whole, and
 * skip the write when nothing changed.
 */
#include "features/office/data/repositories/owed_intervention_reports.h"

#include "platform/preferences.h"

#include <QStringList>

namespace OwedInterventionReports {

namespace {

void store(const QList<qint64> &owed)
{
    // An empty list drops the key; ids() reads a missing key as an empty list.
    if (owed.isEmpty()) {
        Preferences::instance().remove(kPreferenceKey);
        return;
    }
    QStringList texts;
    for (const qint64 id : owed) {
        texts << QString::number(id);
    }
    Preferences::instance().setString(kPreferenceKey, texts.join(QLatin1Char(',')));
}

} // namespace

QList<qint64> ids()
{
    QList<qint64> owed;
    const QString stored = Preferences::instance().getString(kPreferenceKey).value_or(QString());
    for (const QString &text : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        // A stored "12,,x,12" gives just 12: split drops the empty piece, "x" does not parse and
        // the second 12 is a repeat.
        if (ok && !owed.contains(id)) {
            owed << id;
        }
    }
    return owed;
}

void add(qint64 interventionId)
{
    QList<qint64> owed = ids();
    if (!owed.contains(interventionId)) {
        owed << interventionId;
        store(owed);
    }
}

void remove(qint64 interventionId)
{
    QList<qint64> owed = ids();
    if (owed.removeAll(interventionId) > 0) {
        store(owed);
    }
}

} // namespace OwedInterventionReports
