// Backs the region drop-down of the holiday calendar card
// (SubdivisionField): the subdivisions the holiday services list for the
// company's country (holidaySubdivisionsProvider), national only first, the
// entry of the stored subdivision selected, and the save of a choice.
#pragma once

#include "core/holidays/holiday_fetcher.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class HolidaySubdivisionFieldViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the region picker's view model")

    // "loading" (the thin progress bar), "none" (the list failed or is
    // empty: holidayRegionNoSubdivisions) or "list" (the drop-down).
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // holidayRegionNationalOnly, then "<name> (<code>)" per subdivision.
    Q_PROPERTY(QStringList entries READ entries NOTIFY changed)
    // The stored subdivision's entry, or the first when the list lacks it.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)

public:
    // The container and the localizer must outlive the model.
    HolidaySubdivisionFieldViewModel(ProviderContainer &container, Localizer &localizer,
                                     QObject *parent = nullptr);

    // The stored country and subdivision (empty for national only); a new
    // country loads its list.
    void setRegion(const QString &countryCode, const QString &subdivisionCode);

    QString state() const;
    QStringList entries() const;
    int currentIndex() const;
    // The value of each entry: empty for national only, else the code.
    QStringList values() const;

    // Stores the subdivision of the entry (without waiting).
    Q_INVOKABLE void choose(int index);

signals:
    void changed();

private:
    QList<HolidaySubdivision> subdivisions() const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QString m_countryCode;
    QString m_subdivisionCode;
    ProviderProperty *m_list = nullptr;
};
