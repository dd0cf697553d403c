// Notes, signatures and completion: what is stored, and what the push sends.
#include "field_work_world.h"

#include "support/fake_clock.h"

using namespace field_work_testing;

TEST(NotesCompletionTest, StoresNotesSignaturesAndCompletionAsGiven)
{
    FakeClock clock(QDateTime(QDate(2025, 3, 14), QTime(11, 0)));
    FieldWorkWorld w;
    const qint64 id = w.addIntervention({.assignedTechnician = kTechnician,
                                         .approvedAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0)),
                                         .rejectionNote = QStringLiteral("manca la firma del cliente")});
    const auto row = [&] { return w.rowById<InterventionsTable>(id); };
    const auto pushed = [&](const char *key) {
        w.settle();
        return w.queuedPushes("interventions").value(id).value(key);
    };

    const struct {
        const char *name;
        QString notes;
    } notes[] = {{"text kept as typed", QStringLiteral("  esche ok \n")}, {"an empty text stays empty", ""}};
    for (const auto &n : notes) {
        SCOPED_TRACE(n.name);
        awaitTask(w.repo->setTechnicianNotes(id, n.notes));
        EXPECT_EQ(row().technicianNotes, n.notes);
        EXPECT_EQ(pushed("technician_notes"), n.notes);
    }

    // A signature travels as its remote path; a cleared one is "" here and null there.
    const QString localPath = w.documentsDir + "/signatures/" + QString::number(id) + "_technician.png";
    awaitTask(w.repo->setSignature(id, localPath, true));
    EXPECT_EQ(row().technicianSignaturePath, localPath);
    EXPECT_EQ(row().clientSignaturePath, std::nullopt);
    EXPECT_EQ(pushed("technician_signature_path"),
              "ACME/signatures/" + QString::number(id) + "_technician.png");
    awaitTask(w.repo->setSignature(id, "", true));
    EXPECT_EQ(row().technicianSignaturePath, QString());
    EXPECT_TRUE(pushed("technician_signature_path").isNull());
    awaitTask(w.repo->setSignature(id, "/x/client.png", false));
    EXPECT_EQ(row().clientSignaturePath, "/x/client.png");
    EXPECT_EQ(pushed("client_signature_path"), "ACME/signatures/" + QString::number(id) + "_client.png");

    // Completion: completed, pending approval, now; the office's note and
    // approval time stay, here and in the cloud. A second completion writes
    // the time again.
    const QDateTime before = row().approvedAt.value();
    for (int i = 0; i < 2; ++i) {
        clock.advanceSecs(90);
        awaitTask(w.repo->completeIntervention(id));
        const Intervention done = row();
        EXPECT_EQ(done.status, InterventionStatus::completed);
        EXPECT_EQ(done.approvalStatus, ReportApprovalStatus::pendingApproval);
        EXPECT_EQ(done.completedAt, clock.now());
        EXPECT_EQ(done.rejectionNote, QStringLiteral("manca la firma del cliente"));
        EXPECT_EQ(done.approvedAt, before);
        EXPECT_EQ(pushed("status"), "completed");
        // The office's note is not sent back: the cloud keeps whatever the
        // office wrote there meanwhile.
        EXPECT_TRUE(pushed("rejection_note").isUndefined());
    }
    EXPECT_EQ(w.uncaughtErrors, QStringList());

    // An unknown intervention changes nothing; its push fails on its own.
    EXPECT_NO_THROW(awaitTask(w.repo->completeIntervention(424242)));
    w.settle();
    EXPECT_EQ(w.uncaughtErrors.size(), 1);
}
