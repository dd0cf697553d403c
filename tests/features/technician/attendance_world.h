// The field-work device of field_work_world.h with the attendance repository
// over a network time the test controls.
#pragma once

#include "features/technician/data/repositories/attendance_repository_impl.h"
#include "field_work_world.h"
#include "support/fake_network_time_service.h"

namespace field_work_testing {

inline constexpr qint64 kTechnicianId = 4242;
inline constexpr qint64 kOtherTechnicianId = 5151;

class AttendanceWorld : public FieldWorkWorld {
public:
    ~AttendanceWorld()
    {
        // The pushes and deletions the repository started end first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return attendance.use_count() == 1; }, 10000));
        attendance.reset();
    }

    // A shift written as another device would have, closed unless out is none.
    qint64 addShift(qint64 technicianId, QDateTime in, std::optional<QDateTime> out = std::nullopt)
    {
        return awaitTask(db->insert(TechnicianAttendancesCompanion::insert(
            technicianId, QStringLiteral("Tecnico %1").arg(technicianId), in, in,
            {.companyCode = companyCode(), .clockOutAt = out, .clockOutRounded = out})));
    }
    QList<TechnicianAttendance> shifts() { return allRows<TechnicianAttendancesTable>(); }
    QList<TechnicianExpense> expenses() { return allRows<TechnicianExpensesTable>(); }

    std::shared_ptr<FakeNetworkTimeService> time = std::make_shared<FakeNetworkTimeService>();
    std::shared_ptr<AttendanceRepositoryImpl> attendance =
        std::make_shared<AttendanceRepositoryImpl>(db, cloud, time);
};

} // namespace field_work_testing
