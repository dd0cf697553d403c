// The window in which the office's review sections (approvals, the archive
// of approved reports, the attendance review) are driven and rendered: one of
// the three screens (`section`) over the page, each with its view model over
// an office world, and a helper that fills the world with the rows the
// renders and the Qt Quick test show.
#pragma once

#include "office_screen_world.h"

#include "core/database/sync_id.h"
#include "features/office/presentation/screens/approvals_view_model.h"
#include "features/office/presentation/screens/intervention_reports_view_model.h"
#include "features/office/presentation/screens/office_attendance_view_model.h"

#include "support/render_support.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardPaths>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kOfficeReviewWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Office

ApplicationWindow {
    id: window
    required property ApprovalsViewModel approvals
    required property InterventionReportsViewModel reports
    required property OfficeAttendanceViewModel attendance
    property string section: "approvals"
    visible: true
    color: AppTheme.pageBackground

    ApprovalsScreen {
        objectName: "approvalsScreen"
        anchors.fill: parent
        visible: window.section === "approvals"
        viewModel: window.approvals
    }
    InterventionReportsScreen {
        objectName: "reportsScreen"
        anchors.fill: parent
        visible: window.section === "reports"
        viewModel: window.reports
    }
    OfficeAttendanceScreen {
        objectName: "attendanceScreen"
        anchors.fill: parent
        visible: window.section === "attendance"
        viewModel: window.attendance
    }
}
)";

// Owns the three view models and the engine whose window shows them. The window is given bare
// pointers to the view models, so they have to live until the engine, and the window with it, is
// gone. All three are built whichever section is shown.
struct OfficeReviewView {
    std::unique_ptr<ApprovalsViewModel> approvals;
    std::unique_ptr<InterventionReportsViewModel> reports;
    std::unique_ptr<OfficeAttendanceViewModel> attendance;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Borrowed: the engine owns the root object and deletes it. It stays null when the window's
    // text fails to load or its root is no QQuickWindow, so a test checks it before calling
    // openPopup, which uses it unchecked.
    QQuickWindow *window = nullptr;

    // `section` is matched by the window's text against "approvals", "reports" and "attendance";
    // with another value none of the three screens is visible.
    OfficeReviewView(OfficeScreenWorld &world, QSize size, const QString &section)
        : approvals(std::make_unique<ApprovalsViewModel>(*world.container, world.localizer)),
          reports(std::make_unique<InterventionReportsViewModel>(*world.container, world.localizer)),
          attendance(std::make_unique<OfficeAttendanceViewModel>(*world.container, world.localizer)),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        // The Vantoro modules come from plugins linked into the binary, so the engine has to
        // search the resource root for them when it resolves the window's imports.
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Has to come before loadData: the three view models are required properties, and the
        // window cannot be created without them. The section given here also replaces the window's
        // default of "approvals".
        engine->setInitialProperties({
            {QStringLiteral("approvals"), QVariant::fromValue(approvals.get())},
            {QStringLiteral("reports"), QVariant::fromValue(reports.get())},
            {QStringLiteral("attendance"), QVariant::fromValue(attendance.get())},
            {QStringLiteral("section"), section},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kOfficeReviewWindow);
        // After a failed load there is no root object, and first() on an empty list is not
        // allowed.
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~OfficeReviewView()
    {
        // The window goes before the view models it shows.
        engine.reset();
    }

    // A popup by its object name, once it is open.
    QObject *openPopup(const QString &name) const
    {
        // Kept outside the lambda so that the object found by the last poll is still at hand after
        // the wait. The search is repeated at each poll because the popup may be created only
        // after the wait has begun.
        QObject *found = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                found = window->findChild<QObject *>(name);
                // A popup is `opened` only once its enter transition has ended, so the caller does
                // not click or picture it halfway through the animation.
                return found && found->property("opened").toBool();
            },
            5000);
        // This records a failure but does not stop the test; the caller gets null after 5 seconds
        // and has to check for it.
        EXPECT_TRUE(opened) << name.toStdString();
        return opened ? found : nullptr;
    }
    // Waits for the popup to vanish, exit transition included. A popup destroyed meanwhile counts
    // as hidden. A timeout returns false without recording a failure, so the caller asserts the
    // result.
    static bool waitHidden(QObject *popup)
    {
        // Becomes null by itself if the popup is deleted during the wait, where the plain pointer
        // would dangle.
        const QPointer<QObject> watched(popup);
        return QTest::qWaitFor([&] { return !watched || !watched->property("visible").toBool(); }, 5000);
    }
    // The item of that name inside a popup.
    static QQuickItem *inPopup(QObject *popup, const QString &name)
    {
        // The search starts from the popup's own item, not from its content: a dialog's header and
        // footer are siblings of the content and would be missed below it. The climb stops at the
        // QQuickPopupItem so that items of other popups in the overlay are not found.
        QQuickItem *content = popup->property("contentItem").value<QQuickItem *>();
        QQuickItem *root = content ? content->parentItem() : nullptr;
        while (root && root->parentItem() && !root->inherits("QQuickPopupItem")) {
            root = root->parentItem();
        }
        return render_support::findItem(root, name);
    }
};

// The rows of the review sections, around "now" = 15 March 2026, 10:00.
struct OfficeReviewRows {
    // Ids of the inserted rows, for the tests to look them up by. Each stays 0 until the add
    // method that makes its row has run.
    qint64 withRequest = 0;
    qint64 bare = 0;
    qint64 clientA = 0;
    qint64 clientB = 0;
    qint64 clientC = 0;
    qint64 mario = 0;
    qint64 owedExpense = 0;

    // Month first, then day, always in 2026 and in local time: at(3, 14, 16, 40) is 14 March,
    // 16:40.
    static QDateTime at(int month, int day, int hour = 0, int minute = 0)
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute));
    }

    // Adds two reports awaiting approval: one with notes, signatures, activities and details, and
    // one with little more than a client name. Sets withRequest and bare.
    void addApprovals(OfficeScreenWorld &world)
    {
        Intervention request;
        request.clientName = QStringLiteral("Ristorante Da Mario S.r.l.");
        request.assignedTechnician = QStringLiteral("Luca Ferrari");
        request.approvalStatus = ReportApprovalStatus::pendingApproval;
        request.completedAt = at(3, 14, 16, 40);
        request.technicianNotes = QStringLiteral("Trappole nel magazzino sostituite; accesso al retro chiuso.");
        request.rejectionNote = QStringLiteral("Manca la firma del cliente sulla seconda pagina.");
        // The technician's signature is on this device, the client's is not
        // (not yet downloaded).
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Saving an image does not create missing folders, so this comes before drawSignature. The
        // location depends on the application name and test mode set by the world, whose
        // destructor removes the folder again.
        QDir().mkpath(folder);
        request.technicianSignaturePath = folder + QStringLiteral("/firma_tecnico.png");
        request.clientSignaturePath = folder + QStringLiteral("/firma_cliente.png");
        drawSignature(*request.technicianSignaturePath);
        // addIntervention works on a copy and gives that copy its id, so request.id is not
        // updated; the detail rows below need the returned id.
        withRequest = world.addIntervention(request);
        addReportDetails(world, withRequest);
        // Activity types 0 to 9 by their numeric value, of which 0 to 3 are completed. Reordering
        // the enum changes which ones appear as done.
        for (int i = 0; i < 10; ++i) {
            awaitTask(world.database()->insert(
                InterventionActivity{.id = SyncId::next(),
                                     .interventionId = withRequest,
                                     .activityType = TechnicianActivityType(i),
                                     .completed = i < 4}));
        }
        // Everything but the name and the status keeps its default, which shows the screen with
        // the optional parts absent.
        Intervention bareRow;
        bareRow.clientName = QStringLiteral("Panificio Bianchi");
        bareRow.approvalStatus = ReportApprovalStatus::pendingApproval;
        bare = world.addIntervention(bareRow);
    }

    // A signature-like stroke saved as a PNG.
    static void drawSignature(const QString &path)
    {
        QImage image(360, 120, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it is cleared first; transparent, so that
        // only the stroke shows over the page.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x10, 0x23, 0x47), 4));
        QPainterPath stroke(QPointF(20, 80));
        stroke.cubicTo(80, 10, 120, 110, 180, 60);
        stroke.cubicTo(220, 30, 260, 100, 340, 40);
        painter.drawPath(stroke);
        // Ends the painting before the image is written; otherwise the painter would stay active
        // on it until the function returns.
        painter.end();
        image.save(path);
    }

    // What the report preview shows of the report: stations (verified, a
    // 50 % chip, an anomaly) under the completed rodent-control activity,
    // custom activities beta, Alfa and gamma, and discharges of 2 and 2.5.
    static void addReportDetails(OfficeScreenWorld &world, qint64 id)
    {
        const auto station = [&](const QString &code, bool verified, std::optional<BaitConsumption> consumption,
                                 StationAnomaly anomaly) {
            awaitTask(world.database()->insert(
                InterventionStation{.id = SyncId::next(),
                                    .interventionId = id,
                                    .activityType = TechnicianActivityType::derattizzazione,
                                    .stationCode = code,
                                    .label = QStringLiteral("Erogatore ") + code + QStringLiteral(" – magazzino"),
                                    .verified = verified,
                                    .baitConsumption = consumption,
                                    .anomaly = anomaly}));
        };
        station(QStringLiteral("01"), true, BaitConsumption::p50, StationAnomaly::none);
        station(QStringLiteral("02"), true, std::nullopt, StationAnomaly::damaged);
        station(QStringLiteral("03"), false, std::nullopt, StationAnomaly::none);
        // Inserted out of alphabetical order, so a sorted list differs from the insertion order.
        // Only gamma is left uncompleted.
        for (const QString &name : {QStringLiteral("beta"), QStringLiteral("Alfa"), QStringLiteral("gamma")}) {
            awaitTask(world.database()->insert(InterventionCustomActivity{
                .id = SyncId::next(),
                .interventionId = id,
                .customActivityId = SyncId::next(),
                .name = name,
                .completed = name != QStringLiteral("gamma")}));
        }
        // Raised by 10 before each use: 2.0 is discharged at 16:10 and 2.5 at 16:20. Both are of
        // the same article, 4.5 in total.
        int minute = 0;
        for (const double quantity : {2.0, 2.5}) {
            awaitTask(world.database()->insert(WarehouseMovement{
                .id = SyncId::next(),
                .interventionId = id,
                .companyCode = OfficeScreenWorld::kCompany,
                .articleCode = QStringLiteral("ESC-RAT-01"),
                .quantity = quantity,
                .reason = QStringLiteral("Scarico: intervento"),
                .occurredAt = at(3, 14, 16, minute += 10)}));
        }
    }

    // Adds three clients, created out of name order, and six approved reports: three of clientA,
    // one each of clientB and clientC, and one without a client. The approval dates are out of
    // order too, so insertion order cannot pass for sorting by date.
    void addArchive(OfficeScreenWorld &world)
    {
        clientB = world.addClient(QStringLiteral("bar Centrale"));
        clientA = world.addClient(QStringLiteral("Azienda Agricola Rossi"));
        clientC = world.addClient(QStringLiteral("cantina Verdi"));
        const auto approved = [&](std::optional<qint64> clientId, const QString &name, QDateTime when,
                                  std::optional<QString> technician) {
            Intervention row;
            row.clientId = clientId;
            row.clientName = name;
            row.assignedTechnician = technician;
            row.approvalStatus = ReportApprovalStatus::approved;
            row.approvedAt = when;
            return world.addIntervention(row);
        };
        approved(clientB, QStringLiteral("bar Centrale"), at(3, 2, 11), QStringLiteral("Luca Ferrari"));
        approved(clientA, QStringLiteral("Azienda Agricola Rossi"), at(2, 20, 9), QStringLiteral("Mario Rossi"));
        approved(clientA, QStringLiteral("Azienda Agricola Rossi"), at(3, 10, 18), std::nullopt);
        // Midnight is the first moment of 11 March, so this report falls just outside a range that
        // ends with 10 March, while the one above falls inside it.
        approved(clientA, QStringLiteral("Azienda Agricola Rossi"), at(3, 11, 0), QStringLiteral("Mario Rossi"));
        approved(clientC, QStringLiteral("cantina Verdi"), at(1, 5, 8), QStringLiteral("Luca Ferrari"));
        // No client id, only the name kept on the report itself: it can be found by name but
        // belongs to none of the three clients.
        approved(std::nullopt, QStringLiteral("Cliente cancellato S.p.A."), at(3, 1, 15), std::nullopt);
    }

    // Adds two technicians, a payroll setting, four shifts and two expenses. Sets mario and
    // owedExpense.
    void addAttendance(OfficeScreenWorld &world)
    {
        mario = world.addTechnician(QStringLiteral("Mario Rossi"));
        const qint64 anna = world.addTechnician(QStringLiteral("anna Bianchi"));
        CompanyPayrollSetting payroll;
        payroll.id = SyncId::next();
        payroll.companyCode = OfficeScreenWorld::kCompany;
        payroll.nightPercent = 25;
        payroll.updatedAt = at(3, 1);
        awaitTask(world.database()->insert(payroll));
        // The rounded times equal the real ones, so both give the same hours. Without `out` the
        // shift stays open, with both clock-out fields empty.
        const auto addShift = [&](qint64 technician, const QString &name, QDateTime in, std::optional<QDateTime> out,
                                  int breakMinutes) {
            TechnicianAttendance shift;
            shift.id = SyncId::next();
            shift.companyCode = OfficeScreenWorld::kCompany;
            shift.technicianId = technician;
            shift.technicianName = name;
            shift.clockInAt = in;
            shift.clockInRounded = in;
            shift.clockOutAt = out;
            shift.clockOutRounded = out;
            shift.breakMinutes = breakMinutes;
            shift.createdAt = in;
            awaitTask(world.database()->insert(shift));
            return shift.id;
        };
        // Crosses midnight: 22:00 to 06:00 is 8 hours, less the 30-minute break 7.5. Its id is
        // kept because both expenses belong to it.
        const qint64 night = addShift(mario, QStringLiteral("Mario Rossi"), at(3, 9, 22), at(3, 10, 6), 30);
        // 08:00 to 17:30 is 9.5 hours, less a 60-minute break 8.5.
        addShift(mario, QStringLiteral("Mario Rossi"), at(3, 11, 8), at(3, 11, 17, 30), 60);
        // Still open: at 10:00 on 15 March it has run for 2 hours, or 1 hour 45 minutes without
        // the break.
        addShift(mario, QStringLiteral("Mario Rossi"), at(3, 15, 8), std::nullopt, 15);
        addShift(anna, QStringLiteral("anna Bianchi"), at(3, 12, 7, 30), at(3, 12, 16), 30);
        const auto addExpense = [&](qint64 technician, qint64 shift, double amount, const QString &what,
                                    bool reimbursed, QDateTime when) {
            TechnicianExpense expense;
            expense.id = SyncId::next();
            expense.companyCode = OfficeScreenWorld::kCompany;
            expense.attendanceId = shift;
            expense.technicianId = technician;
            expense.amount = amount;
            expense.description = what;
            expense.reimbursed = reimbursed;
            expense.createdAt = when;
            awaitTask(world.database()->insert(expense));
            return expense.id;
        };
        // The expense still to be paid back, 18.40 of the shift's 60.40. The reimbursed one
        // follows a minute later, so ordering by creation time has no tie.
        owedExpense = addExpense(mario, night, 18.4, QStringLiteral("Pranzo"), false, at(3, 10, 6));
        addExpense(mario, night, 42, QStringLiteral("Carburante"), true, at(3, 10, 6, 1));
    }
};
