// Backs the vehicle form dialog (showVehicleFormDialog): plate, make, model
// and notes, the technician drop-down over the list of technicians taken when
// the dialog opened, the four deadlines with their picker window and clear
// buttons, the save with its rules and the delete after a confirmation.
//
// Save: the plate is required after trimming (else the snack bar
// vehiclePlateRequired, nothing written) and stored upper-cased without
// regard to the locale; make and model are trimmed (empty allowed), notes
// trimmed or null when empty; the technician and the four deadlines as
// chosen (a cleared date is null).
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "features/office/presentation/widgets/master_data_form.h"
#include "l10n/localizer.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

// The names the technician drop-down offers after commonNone: the chosen
// name first when there is one, then the technicians' names in their order,
// each distinct name once.
QStringList vehicleTechnicianChoices(const std::optional<QString> &chosen, const QStringList &technicianNames);

class VehicleFormViewModel : public MasterDataForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vehicles screen")

    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString plate READ plate WRITE setPlate NOTIFY fieldsChanged)
    Q_PROPERTY(QString make READ make WRITE setMake NOTIFY fieldsChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    // The drop-down's entries (commonNone first) and the chosen one's index.
    Q_PROPERTY(QStringList technicianEntries READ technicianEntries NOTIFY technicianChanged)
    Q_PROPERTY(int technicianIndex READ technicianIndex NOTIFY technicianChanged)
    // The four deadlines in form order: {label, text (the date or
    // commonNotSet), set, initialDate (the picker's first day shown)}.
    Q_PROPERTY(QVariantList deadlines READ deadlines NOTIFY deadlinesChanged)
    Q_PROPERTY(QString pickerFirstDate READ pickerFirstDate CONSTANT)
    Q_PROPERTY(QString pickerLastDate READ pickerLastDate CONSTANT)

public:
    enum Deadline { insurance, inspection, roadTax, maintenance };
    Q_ENUM(Deadline)

    // Creates a vehicle without `existing`, else edits it; `technicians` is
    // the list taken when the dialog opens. The container and the localizer
    // must outlive the view model.
    VehicleFormViewModel(ProviderContainer &container, Localizer &localizer, std::optional<CompanyVehicle> existing,
                         QList<Technician> technicians, QObject *parent = nullptr);

    bool editing() const { return m_existing.has_value(); }
    QString titleText() const;
    QString plate() const { return m_plate; }
    void setPlate(const QString &text);
    QString make() const { return m_make; }
    void setMake(const QString &text);
    QString model() const { return m_model; }
    void setModel(const QString &text);
    QString notes() const { return m_notes; }
    void setNotes(const QString &text);
    QStringList technicianEntries() const;
    int technicianIndex() const;
    const std::optional<QString> &chosenTechnician() const { return m_technician; }
    QVariantList deadlines() const;
    const std::optional<QDateTime> &deadline(Deadline which) const { return m_deadlines.at(which); }
    QString pickerFirstDate() const;
    QString pickerLastDate() const { return m_pickerLastDate; }

    // The entry chosen in the drop-down (0: none).
    Q_INVOKABLE void chooseTechnician(int index);
    // A day picked for a deadline (ISO), or the deadline cleared.
    Q_INVOKABLE void setDeadline(int which, const QString &isoDate);
    Q_INVOKABLE void clearDeadline(int which);
    Q_INVOKABLE void save();
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void confirmDelete();

signals:
    void textsChanged();
    void fieldsChanged();
    void technicianChanged();
    void deadlinesChanged();

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::optional<CompanyVehicle> m_existing;
    QStringList m_technicianNames;
    QString m_plate;
    QString m_make;
    QString m_model;
    QString m_notes;
    std::optional<QString> m_technician;
    std::array<std::optional<QDateTime>, 4> m_deadlines;
    QString m_pickerLastDate;
};
