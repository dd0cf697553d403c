// Shifts and their expenses: reads, clock-in and clock-out at network time,
// the close-out writes, deletion, and the pushes that follow each write.
#include "features/technician/data/repositories/attendance_repository_impl.h"

#include "core/cloud/cloud_write_steps.h"
#include "core/diagnostics/uncaught_errors.h"
#include "features/technician/domain/attendance/attendance_rounding.h"

#include <QDebug>

namespace {

// Being open means that clockOutRounded is null. The lookup, the watch and the closing update all
// share this condition; a write that set only clockOutAt would leave the shift open.
SqlExpr openShiftOf(const TechnicianAttendancesTable &t, qint64 technicianId)
{
    return t.technicianId.equals(technicianId) && t.clockOutRounded.isNull();
}

// Takes DatabaseOps so that it runs on the database and inside a transaction alike. Should several
// shifts be open, the one with the latest start is returned.
QCoro::Task<std::optional<TechnicianAttendance>> findOpenShift(DatabaseOps &db, qint64 technicianId)
{
    const TechnicianAttendancesTable t;
    auto query = db.select(t);
    query.where(openShiftOf(t, technicianId)).orderBy({t.clockInRounded.desc()}).limit(1);
    co_return co_await query.getSingleOrNull();
}

// The second check and the insert in one transaction: a clock-in that began
// while another was waiting for the time finds the other's shift here.
QCoro::Task<qint64> insertUnlessOpen(DatabaseOps &tx, TechnicianAttendancesCompanion row, qint64 technicianId)
{
    const std::optional<TechnicianAttendance> open = co_await findOpenShift(tx, technicianId);
    if (open) {
        throw OpenShiftExistsError(open->id);
    }
    co_return co_await tx.insert(row);
}

// Closes the shift when it is the technician's and still open; whether it did.
QCoro::Task<bool> closeIfOpen(DatabaseOps &tx, qint64 attendanceId, qint64 technicianId,
                              TechnicianAttendancesCompanion update)
{
    const TechnicianAttendancesTable t;
    // Owner and open state are tested in the update itself, not read beforehand. Of two clock-outs
    // for one shift the second matches no row, returns false and leaves the first time standing.
    const int changed = co_await tx.update(update, t.id.equals(attendanceId) && openShiftOf(t, technicianId));
    co_return changed > 0;
}

// The expenses of the shift, deleted together with it.
QCoro::Task<QList<TechnicianExpense>> deleteShiftRows(DatabaseOps &tx, qint64 attendanceId)
{
    const TechnicianExpensesTable e;
    // Read before the delete: deleteShift still needs each expense's id and company code to delete
    // it in the cloud. The expenses go before the shift, so none is left pointing at a shift
    // already gone.
    const QList<TechnicianExpense> expenses =
        co_await tx.select(e).where(e.attendanceId.equals(attendanceId)).get();
    co_await tx.deleteWhere(e, e.attendanceId.equals(attendanceId));
    const TechnicianAttendancesTable t;
    co_await tx.deleteWhere(t, t.id.equals(attendanceId));
    co_return expenses;
}

// Names the source of the time, so the log shows when a shift was stamped from the device clock.
void logClockTime(const QString &what, qint64 id, const NetworkTime &time)
{
    qDebug().noquote() << QStringLiteral("[Presenze] %1 turno #%2 alle %3 (ora da %4)")
                              .arg(what)
                              .arg(id)
                              .arg(time.dateTime.toString(Qt::ISODate),
                                   networkTimeSourceLogName(time.source));
}

} // namespace

OpenShiftExistsError::OpenShiftExistsError(qint64 openShiftId)
    : std::logic_error(
          QStringLiteral("Il tecnico ha già un turno aperto (#%1).").arg(openShiftId).toStdString()),
      m_openShiftId(openShiftId)
{
}

AttendanceRepositoryImpl::AttendanceRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<CloudSyncService> cloud,
                                                   std::shared_ptr<NetworkTimeService> networkTime)
    : m_database(std::move(database)), m_cloud(std::move(cloud)), m_networkTime(std::move(networkTime))
{
}

// Uses the condition and order of findOpenShift, so the shift shown is the one over which clockIn
// would refuse.
Stream<std::optional<TechnicianAttendance>> AttendanceRepositoryImpl::watchOpenShift(qint64 technicianId)
{
    const TechnicianAttendancesTable t;
    auto query = m_database->select(t);
    query.where(openShiftOf(t, technicianId)).orderBy({t.clockInRounded.desc()}).limit(1);
    return query.watchSingleOrNull();
}

Stream<QList<TechnicianAttendance>> AttendanceRepositoryImpl::watchHistory(qint64 technicianId)
{
    const TechnicianAttendancesTable t;
    auto query = m_database->select(t);
    query.where(t.technicianId.equals(technicianId)).orderBy({t.clockInRounded.desc()}).limit(kHistoryLimit);
    return query.watch();
}

// Open shifts are looked for twice. The first look spares the time requests when a shift is
// already open; the second, in the transaction, catches one stored while the time was awaited. If
// two calls both pass the first look, the one that reaches the transaction second gets
// OpenShiftExistsError with the other's id.
QCoro::Task<TechnicianAttendance> AttendanceRepositoryImpl::clockIn(QString companyCode, qint64 technicianId,
                                                                    QString technicianName)
{
    // Members are used after waits, so the coroutine holds the repository itself;
    // shared_from_this() throws std::bad_weak_ptr when no shared_ptr owns the object.
    const auto self = shared_from_this();
    const std::optional<TechnicianAttendance> open = co_await findOpenShift(*m_database, technicianId);
    if (open) {
        throw OpenShiftExistsError(open->id);
    }
    const NetworkTime time = co_await m_networkTime->now();
    const TechnicianAttendancesCompanion row = TechnicianAttendancesCompanion::insert(
        technicianId, technicianName, time.dateTime, roundToNearestHalfHour(time.dateTime),
        {.companyCode = companyCode});
    // Tasks are made in named locals and awaited afterwards: no temporary of
    // a call's arguments lives across a suspension.
    QCoro::Task<qint64> inserting = m_database->transaction(
        [row, technicianId](DatabaseOps &tx) { return insertUnlessOpen(tx, row, technicianId); });
    const qint64 id = co_await std::move(inserting);
    logClockTime(QStringLiteral("inizio"), id, time);
    // Only after the transaction has ended: the push reads the row again by its id. The caller
    // gets the local shift without waiting for the cloud.
    CloudSyncService::pushWithoutWaiting(_pushAttendanceToCloud(id));
    co_return co_await readShift(id);
}

// Unlike clockIn, it asks for the time first and leaves the check to the update. When nothing was
// closed, the log and the push are skipped and the shift is returned as stored, so a repeated
// clock-out yields the first one's time.
QCoro::Task<TechnicianAttendance> AttendanceRepositoryImpl::clockOut(qint64 attendanceId, qint64 technicianId)
{
    const auto self = shared_from_this();
    const NetworkTime time = co_await m_networkTime->now();
    TechnicianAttendancesCompanion update;
    update.clockOutAt = std::optional(time.dateTime);
    update.clockOutRounded = std::optional(roundToNearestHalfHour(time.dateTime));
    QCoro::Task<bool> closing =
        m_database->transaction([attendanceId, technicianId, update](DatabaseOps &tx) {
            return closeIfOpen(tx, attendanceId, technicianId, update);
        });
    const bool closed = co_await std::move(closing);
    if (closed) {
        logClockTime(QStringLiteral("fine"), attendanceId, time);
        CloudSyncService::pushWithoutWaiting(_pushAttendanceToCloud(attendanceId));
    }
    co_return co_await readShift(attendanceId);
}

QCoro::Task<void> AttendanceRepositoryImpl::setBreakMinutes(qint64 attendanceId, qint64 minutes)
{
    const auto self = shared_from_this();
    TechnicianAttendancesCompanion update;
    update.breakMinutes = minutes;
    const TechnicianAttendancesTable t;
    QCoro::Task<int> updating = m_database->update(update, t.id.equals(attendanceId));
    // The number of changed rows is not used; if the shift is gone, the push finds no row to send.
    co_await std::move(updating);
    CloudSyncService::pushWithoutWaiting(_pushAttendanceToCloud(attendanceId));
}

QCoro::Task<void> AttendanceRepositoryImpl::addExpense(qint64 attendanceId, QString companyCode,
                                                       qint64 technicianId, double amount,
                                                       std::optional<QString> description)
{
    const auto self = shared_from_this();
    QCoro::Task<qint64> inserting = m_database->insert(TechnicianExpensesCompanion::insert(
        attendanceId, technicianId, amount, {.companyCode = companyCode, .description = description}));
    const qint64 id = co_await std::move(inserting);
    CloudSyncService::pushWithoutWaiting(_pushExpenseToCloud(id));
}

QCoro::Task<void> AttendanceRepositoryImpl::deleteShift(qint64 attendanceId, qint64 technicianId)
{
    const auto self = shared_from_this();
    const TechnicianAttendancesTable t;
    // Read first for two reasons: a shift of another technician or one already deleted ends the
    // call here, and the company code is needed after the row is gone.
    const std::optional<TechnicianAttendance> shift =
        co_await m_database->select(t)
            .where(t.id.equals(attendanceId) && t.technicianId.equals(technicianId))
            .getSingleOrNull();
    if (!shift) {
        co_return;
    }
    QCoro::Task<QList<TechnicianExpense>> deleting = m_database->transaction(
        [attendanceId](DatabaseOps &tx) { return deleteShiftRows(tx, attendanceId); });
    const QList<TechnicianExpense> expenses = co_await std::move(deleting);
    // The local rows are gone by now. With three expenses, three cloud deletions are awaited one
    // after the other; only then is the shift's own started, which the caller does not wait for.
    for (const TechnicianExpense &expense : expenses) {
        QCoro::Task<void> cloudDelete = m_cloud->deleteAndSync(m_database, expense.companyCode, expense.id,
                                                               TechnicianExpensesTable::entityName());
        co_await std::move(cloudDelete);
    }
    UncaughtErrors::runDetached(m_cloud->deleteAndSync(m_database, shift->companyCode, attendanceId,
                                                       TechnicianAttendancesTable::entityName()));
}

QCoro::Task<bool> AttendanceRepositoryImpl::_pushAttendanceToCloud(qint64 id)
{
    // Takes the id and not a row, so what is sent is the row as stored when the push reads it. The
    // lambda holds the cloud service itself, not the repository.
    return office_sync::pushStoredRow<TechnicianAttendancesTable>(
        m_database, id, [cloud = m_cloud](TechnicianAttendance row) {
            return cloud->pushTechnicianAttendance(std::move(row));
        });
}

QCoro::Task<bool> AttendanceRepositoryImpl::_pushExpenseToCloud(qint64 id)
{
    return office_sync::pushStoredRow<TechnicianExpensesTable>(
        m_database, id,
        [cloud = m_cloud](TechnicianExpense row) { return cloud->pushTechnicianExpense(std::move(row)); });
}

QCoro::Task<TechnicianAttendance> AttendanceRepositoryImpl::readShift(qint64 id)
{
    // getSingle, unlike the OrNull form used elsewhere, takes the row's existence as given:
    // callers pass the id of a shift expected to be stored.
    const TechnicianAttendancesTable t;
    co_return co_await m_database->select(t).where(t.id.equals(id)).getSingle();
}
