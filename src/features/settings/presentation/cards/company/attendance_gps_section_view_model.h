// Backs the attendance geofence card (AttendanceGpsSection): the check's
// switch, the workplace's latitude and longitude and the accepted radius,
// filled once from the first stored row the card sees and never overwritten
// afterwards (coordinates as the shortest text that reads back as the stored
// number, "45.0" when whole; the radius whole or with one decimal); "use my
// position", which puts the device's coordinates into the two fields; and
// the save.
//
// Save reads each field as a finite decimal with a comma or a point (text
// that does not read counts as missing). With the check on, both coordinates
// are required (attendanceGpsSetLocation); the radius must read and be
// above 0 (attendanceGpsInvalidRadius); otherwise the four values are stored
// (coordinates as read: none where they do not read) and attendanceGpsSaved
// follows. The switch changes nothing stored before Save.
#pragma once

#include "company_card.h"

#include "core/location/view_context.h"
#include "core/providers/provider_property.h"

class AttendanceGpsSectionViewModel : public CompanyCard {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY fieldsChanged)
    Q_PROPERTY(QString latitude READ latitude WRITE setLatitude NOTIFY fieldsChanged)
    Q_PROPERTY(QString longitude READ longitude WRITE setLongitude NOTIFY fieldsChanged)
    Q_PROPERTY(QString radius READ radius WRITE setRadius NOTIFY fieldsChanged)
    // "Use my position" is waiting for the device's position.
    Q_PROPERTY(bool locating READ locating NOTIFY locatingChanged)

public:
    AttendanceGpsSectionViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString latitude() const { return m_latitude; }
    void setLatitude(const QString &text);
    QString longitude() const { return m_longitude; }
    void setLongitude(const QString &text);
    QString radius() const { return m_radius; }
    void setRadius(const QString &text);
    bool locating() const { return m_locating; }

    Q_INVOKABLE void useMyPosition();
    Q_INVOKABLE void save();

signals:
    void fieldsChanged();
    void locatingChanged();

private:
    static QCoro::Task<> runLocate(QPointer<AttendanceGpsSectionViewModel> card, ViewContext context,
                                   ProviderContainer &container);
    void fillOnce();
    void setLocating(bool locating);

    ProviderProperty *m_row;
    bool m_enabled = false;
    QString m_latitude;
    QString m_longitude;
    QString m_radius = QStringLiteral("100");
    bool m_filled = false;
    bool m_locating = false;
};
