// Backs the holiday calendar card (HolidayCalendarSection): which calendar
// is in use, the region block, the first proposals waiting for the office's
// decision, the check on demand with its message, and the CSV export of
// the company's whole holiday list. It follows companyHolidaysProvider and
// holidayCalendarProvider.
#pragma once

#include "holiday_region_picker_view_model.h"

#include "core/holidays/holiday_repository.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class HolidayCalendarSectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // holidayCalendarInUseBuiltIn, or holidayCalendarInUseConfirmed with the
    // number of confirmed rows.
    Q_PROPERTY(QString inUseText READ inUseText NOTIFY listChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY listChanged)
    // holidayCalendarPending with the number of proposals.
    Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY listChanged)
    // holidayCalendarAndMore with the proposals beyond the first eight;
    // empty with eight or fewer.
    Q_PROPERTY(QString moreText READ moreText NOTIFY listChanged)
    // The first eight proposals by date: id, date, name.
    Q_PROPERTY(KeyedListModel *pending READ pending CONSTANT)
    Q_PROPERTY(HolidayRegionPickerViewModel *regionPicker READ regionPicker CONSTANT)

public:
    static constexpr int kPendingShown = 8;

    // The container and the localizer must outlive the view model.
    HolidayCalendarSectionViewModel(ProviderContainer &container, Localizer &localizer,
                                    QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    Localizer &localizer() const { return m_localizer; }
    QString inUseText() const;
    int pendingCount() const { return m_pendingCount; }
    QString pendingTitle() const;
    QString moreText() const;
    KeyedListModel *pending() const { return m_pending; }
    HolidayRegionPickerViewModel *regionPicker() const { return m_regionPicker; }

    // The message of a check: none → holidayCheckNoCountry; an error →
    // holidayCheckUnreachable; something added or gone → holidayCheckAdded,
    // and holidayCheckDisappeared after a blank when some are gone;
    // otherwise holidayCheckUpToDate.
    static QString checkMessage(const AppLocalizations &texts,
                                const std::optional<HolidaySyncOutcome> &outcome);
    // The signed-in user's login e-mail, else the display name, else
    // "ufficio".
    QString reviewer() const;

    // Downloads the company's holidays now and shows the check's message in
    // place of the current snack bar.
    Q_INVOKABLE void checkNow();
    // Saves the CSV of every row where the user chooses.
    Q_INVOKABLE void exportCsv();
    // Records the office's decision on a proposal, without waiting.
    Q_INVOKABLE void review(qint64 id, bool confirmed);

    QCoro::Task<> runCheck();
    QCoro::Task<> runExport();

signals:
    void textsChanged();
    void listChanged();

private:
    void refresh();
    QList<CompanyHoliday> holidays() const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_holidays;
    ProviderProperty *m_calendar;
    KeyedListModel *m_pending;
    HolidayRegionPickerViewModel *m_regionPicker;
    int m_pendingCount = 0;
    int m_confirmedCount = 0;
};

// One proposal of the card (PendingRow): its date in the views' format, its
// name and the two decisions, handed to the card's view model.
class HolidayPendingRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(HolidayCalendarSectionViewModel *section READ section WRITE setSection NOTIFY changed)
    // A row of the card's pending list: id, date, name.
    Q_PROPERTY(QVariant holiday READ holiday WRITE setHoliday NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)

public:
    using QObject::QObject;

    HolidayCalendarSectionViewModel *section() const { return m_section; }
    void setSection(HolidayCalendarSectionViewModel *section);
    QVariant holiday() const { return m_holiday; }
    void setHoliday(const QVariant &holiday);
    QString dateText() const;
    QString name() const;

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void reject();

signals:
    void changed();

private:
    QPointer<HolidayCalendarSectionViewModel> m_section;
    QVariant m_holiday;
};
