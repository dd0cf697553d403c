// Backs the office's attendance review (OfficeAttendanceScreen): the period
// (a preset from today or days picked by hand), the period's shifts and
// expenses (attendanceRangeProvider, expensesRangeProvider) summed per
// technician with the company's payroll rates and holiday calendar, the
// technicians' cards, and the detail of one technician with the switch that
// marks an expense reimbursed.
//
// A period whose shifts or expenses failed to load shows the error rather
// than the empty text, which would read as "nobody worked".
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/office/presentation/screens/attendance_review.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class OfficeAttendanceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY textsChanged)
    // "day", "week", "month" or "custom".
    Q_PROPERTY(QString preset READ preset NOTIFY periodChanged)
    // The first and the last day of the period, as shown and as ISO days (the
    // pickers start there).
    Q_PROPERTY(QString fromText READ fromText NOTIFY periodChanged)
    Q_PROPERTY(QString toText READ toText NOTIFY periodChanged)
    Q_PROPERTY(QString fromDate READ fromDate NOTIFY periodChanged)
    Q_PROPERTY(QString toDate READ toDate NOTIFY periodChanged)
    // The days the pickers offer.
    Q_PROPERTY(QString firstPickDate READ firstPickDate CONSTANT)
    Q_PROPERTY(QString lastPickDate READ lastPickDate CONSTANT)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    // One row per technician, by name, keyed by key (the technician id): name,
    // subtitle, toReimburseText (empty when nothing is owed).
    Q_PROPERTY(KeyedListModel *cards READ cards CONSTANT)
    // The technician whose detail is open: open, title, shifts ({id,
    // rangeText, netText, breakText, premiumText}, newest first), expenses
    // ({id, amountText, description, reimbursed, statusText}, newest first).
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY listChanged)

public:
    // The container and the localizer must outlive the view model.
    OfficeAttendanceViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    AttendancePeriod period() const { return m_period; }
    PeriodPreset presetValue() const { return m_preset; }

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString localeName() const { return m_localizer.localeName(); }
    QString preset() const;
    QString fromText() const;
    QString toText() const;
    QString fromDate() const;
    QString toDate() const;
    QString firstPickDate() const { return QStringLiteral("2020-01-01"); }
    QString lastPickDate() const { return QStringLiteral("2100-01-01"); }
    QString listState() const { return m_state; }
    QString errorText() const { return m_errorText; }
    KeyedListModel *cards() const { return m_cards; }
    QVariantMap detail() const { return m_detail; }

    // "day", "week" or "month": the period of that preset from today.
    Q_INVOKABLE void applyPreset(const QString &preset);
    // A picked first or last day (ISO); the preset becomes custom and the
    // other side stays, so a start after the end leaves an empty period.
    Q_INVOKABLE void pickStart(const QString &date);
    Q_INVOKABLE void pickEnd(const QString &date);
    Q_INVOKABLE void openDetail(qint64 technicianId);
    Q_INVOKABLE void closeDetail();
    // Writes the mark without waiting; the switch shows the stored value.
    Q_INVOKABLE void setExpenseReimbursed(qint64 expenseId, bool reimbursed);

    // The period's summaries as the cards show them (also while loading:
    // what has arrived).
    QList<TechnicianSummary> summaries() const;

signals:
    void textsChanged();
    void periodChanged();
    void listChanged();

private:
    void setPeriod(PeriodPreset preset, AttendancePeriod period);
    // A shift's premium line: none for an ordinary shift without premium or
    // an open one.
    QString premiumText(const TechnicianAttendance &shift) const;
    QString money(qint64 cents) const;
    QVariantMap detailOf(const TechnicianSummary &summary) const;
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    PeriodPreset m_preset = PeriodPreset::month;
    AttendancePeriod m_period;
    ProviderProperty *m_shifts = nullptr;
    ProviderProperty *m_expenses = nullptr;
    ProviderProperty *m_technicians;
    ProviderProperty *m_payroll;
    ProviderProperty *m_calendar;
    ProviderProperty *m_currency;
    std::optional<qint64> m_detailId;
    QString m_state;
    QString m_errorText;
    KeyedListModel *m_cards =
        new KeyedListModel({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("subtitle"),
                            QStringLiteral("toReimburseText")},
                           QStringLiteral("key"), this);
    QVariantMap m_detail;
};
