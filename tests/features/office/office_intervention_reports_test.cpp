// The report document of an approval with a test builder: what the builder
// is given (language, the client or its stand-in from the intervention's
// copy, the rows of the intervention and of its company), the file written
// and queued, a failing builder's log line and the owed documents made at
// the next office start; and the approved-today list moving at midnight.
#include "office_intervention_fixture.h"
#include "support/fake_clock.h"

#include <QFile>

using namespace office_testing;

namespace {

// An approval leaves the document to work that goes on in the background. These helpers wait for
// that work, then look at what the builder received and at what was written and queued.
class OfficeInterventionReportsTest : public OfficeInterventionTest {
protected:
    // Approves the report and waits until its document is queued.
    InterventionReportInput approveAndWaitForDocument(qint64 id)
    {
        // Awaiting the approval covers the decision but not the document. The id leaving the owed
        // list is the sign that the document has been handled.
        awaitTask(repo->approve(id));
        EXPECT_TRUE(waitUntilNotOwed(id));
        // The recorded inputs pile up over the cases of a test, so the search goes by id and does
        // not take the last entry.
        for (const InterventionReportInput &input : builder->inputs) {
            if (input.intervention.id == id) {
                return input;
            }
        }
        ADD_FAILURE() << "the builder was not called for " << id;
        return {};
    }
    // Adds a settings row and does not replace an existing one, so a test that changes the country
    // has to delete the earlier row first.
    void setCountry(const QString &countryCode)
    {
        awaitTask(database->insert(CompanyAttendanceSettingsCompanion::insert(
            {.companyCode = kCompany, .holidayCountryCode = countryCode})));
    }
    // Returns nothing because the ASSERT macros leave the function with a plain return. A failed
    // one ends this helper but not the test that called it.
    void expectDocumentQueued(qint64 id)
    {
        const QString localPath = OfficeInterventionRepositoryImpl::reportLocalPath(documents, id);
        // The path is also spelled out, so a change in reportLocalPath is noticed here and does
        // not simply change both sides of the comparison.
        EXPECT_EQ(localPath, documents + QStringLiteral("/intervention_reports/%1.pdf").arg(id));
        QFile file(localPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), TestReportBuilder::documentOf(id));
        const QList<PendingUpload> queued = queuedTransfers(bucket::interventionPdfs);
        // Uploads of reports from earlier cases may still be queued, so the row is looked up by
        // its object path. For id 7 in this company that is ACME/intervention-pdfs/7.pdf.
        const auto upload = std::find_if(queued.begin(), queued.end(), [&](const PendingUpload &row) {
            return row.remotePath == QStringLiteral("ACME/intervention-pdfs/%1.pdf").arg(id);
        });
        ASSERT_NE(upload, queued.end());
        EXPECT_EQ(upload->localFilePath, localPath);
        EXPECT_EQ(upload->contentType, QStringLiteral("application/pdf"));
        EXPECT_EQ(upload->companyCode, kCompany);
        EXPECT_EQ(upload->direction, PendingUploadDirection::upload);
    }
};

} // namespace

TEST_F(OfficeInterventionReportsTest, TheDocumentIsInTheClientsLanguageElseInTheCountrysAndIsQueued)
{
    // The client's language goes first, then the company's country, then Italian. "pt-BR" gives
    // Portuguese although the country is DE; "xx" is not known and the country is empty, so
    // Italian is left. A country that is filled in but outside the table, such as JP, gives
    // English.
    const struct {
        const char *name;
        std::optional<QString> clientLanguage;
        std::optional<QString> companyCountry; // none: no settings row
        AppLanguage expected;
    } cases[] = {
        {"a language with a region", QStringLiteral("pt-BR"), QStringLiteral("DE"), AppLanguage::portuguese},
        {"no language and no settings", std::nullopt, std::nullopt, AppLanguage::italian},
        {"no language, a country", std::nullopt, QStringLiteral("fr"), AppLanguage::french},
        {"an unknown language, an empty country", QStringLiteral("xx"), QString(), AppLanguage::italian},
        {"no language, a country outside the table", std::nullopt, QStringLiteral("JP"),
         AppLanguage::english},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyAttendanceSettingsTable settings;
        // The empty expression sets no condition, so the whole table is cleared. A row left by the
        // previous case would otherwise supply a country to a case that is meant to have none.
        awaitTask(database->deleteWhere(settings, SqlExpr()));
        if (c.companyCountry) {
            setCountry(*c.companyCountry);
        }
        // Each case gets a client and a report of its own, so the input found by id cannot come
        // from an earlier case.
        const qint64 id = addPending(addClient({.language = c.clientLanguage}));
        const InterventionReportInput input = approveAndWaitForDocument(id);
        EXPECT_EQ(input.language, c.expected) << input.language.name().toStdString();
        expectDocumentQueued(id);
    }
}

TEST_F(OfficeInterventionReportsTest, TheBuilderGetsTheRowsOfTheInterventionAndOfItsCompany)
{
    setCountry(QStringLiteral("IT"));
    awaitTask(database->insert(CompanyLicensesCompanion::insert(
        kCompany, QStringLiteral("Acme Disinfestazioni"), QDateTime::currentDateTime())));
    awaitTask(database->insert(CompanyBrandingSettingsCompanion::insert(
        {.companyCode = kCompany, .displayName = QStringLiteral("ACME")})));
    awaitTask(database->insert(CompanyCertificationsCompanion::insert(QStringLiteral("ISO 9001"), QString(),
                                                                      {.companyCode = kCompany})));
    awaitTask(database->insert(ArticleCatalogItemsCompanion::insert(
        QStringLiteral("ART-1"), QStringLiteral("Esca"), {.companyCode = kCompany})));
    // An article of another company, which must not appear among the articles the builder
    // receives.
    awaitTask(database->insert(ArticleCatalogItemsCompanion::insert(
        QStringLiteral("ART-X"), QStringLiteral("Altro"), {.companyCode = QStringLiteral("OTHER")})));
    // The name differs from the "Rossi Srl" that addPending writes into the intervention, so the
    // name in the input tells whether it came from the client's row or from the copy.
    const qint64 clientId = addClient({.language = QStringLiteral("de")}, QStringLiteral("Rossi Srl (oggi)"));
    const qint64 id = addPending(clientId);
    const qint64 other = addPending(clientId);
    // Both interventions get the same four kinds of rows. A query that forgot to filter by
    // intervention would return at least 2 where the check at the end expects 1.
    for (const qint64 intervention : {id, other}) {
        awaitTask(database->insert(
            InterventionStationsCompanion::insert(intervention, TechnicianActivityType::derattizzazione,
                                                  QStringLiteral("P1"), QStringLiteral("Esca 1"))));
        awaitTask(database->insert(WarehouseMovementsCompanion::insert(kCompany, QStringLiteral("ART-1"), 2,
                                                                       QStringLiteral("Derattizzazione"),
                                                                       {.interventionId = intervention})));
        awaitTask(database->insert(
            InterventionCustomActivitiesCompanion::insert(intervention, 77, QStringLiteral("Sopralluogo"))));
        awaitTask(database->insert(
            InterventionActivitiesCompanion::insert(intervention, TechnicianActivityType::adulticida)));
    }

    const InterventionReportInput input = approveAndWaitForDocument(id);
    EXPECT_EQ(input.intervention.id, id);
    // The builder sees the row as it stands after the decision, not as it was when the approval
    // was asked for.
    EXPECT_EQ(input.intervention.approvalStatus, ReportApprovalStatus::approved);
    EXPECT_EQ(input.client.id, clientId);
    EXPECT_EQ(input.client.name, QStringLiteral("Rossi Srl (oggi)")) << "the client row, not the copy";
    EXPECT_EQ(input.language, AppLanguage::german);
    // The company name comes from the licence row and the display name from the branding row. They
    // are spelled differently here, so a mix-up would show.
    EXPECT_EQ(input.companyName, QStringLiteral("Acme Disinfestazioni"));
    EXPECT_EQ(input.countryCode, QStringLiteral("IT"));
    ASSERT_TRUE(input.branding);
    EXPECT_EQ(input.branding->displayName, QStringLiteral("ACME"));
    EXPECT_EQ(input.certifications.size(), 1);
    EXPECT_EQ(input.articlesByCode.keys(), QList<QString>{QStringLiteral("ART-1")});
    for (const qsizetype count : {input.activities.size(), input.stations.size(), input.movements.size(),
                                  input.customActivities.size()}) {
        EXPECT_EQ(count, 1) << "the rows of this intervention only";
    }
}

TEST_F(OfficeInterventionReportsTest, AReportWhoseClientIsMissingGetsItsDocumentFromTheInterventionsCopy)
{
    // The French language disappears with the client's row. The intervention holds no copy of it,
    // so the document must not come out in French.
    const qint64 deletedClient = addClient({.language = QStringLiteral("fr")});
    const ClientsTable clients;
    awaitTask(database->deleteWhere(clients, clients.id.equals(deletedClient)));
    for (const std::optional<qint64> clientId :
         {std::optional<qint64>(deletedClient), std::optional<qint64>()}) {
        SCOPED_TRACE(clientId ? "a deleted client" : "no client");
        const qint64 id = addPending(clientId);
        // Read before the approval, so the expected client details are those the intervention
        // already carried.
        const Intervention stored = *row<InterventionsTable>(id);
        const InterventionReportInput input = approveAndWaitForDocument(id);
        EXPECT_EQ(input.client.id, -1);
        EXPECT_EQ(input.client.companyCode, kCompany);
        EXPECT_EQ(input.client.name, stored.clientName);
        EXPECT_EQ(input.client.address, stored.clientAddress);
        EXPECT_EQ(input.client.contactName, stored.clientContactName);
        EXPECT_EQ(input.client.contactPhone, stored.clientContactPhone);
        EXPECT_EQ(input.client.qrCodeRequired, stored.qrCodeRequired);
        EXPECT_EQ(input.client.noticeHours, 24);
        EXPECT_EQ(input.client.createdAt, stored.createdAt);
        EXPECT_EQ(input.client.language, std::nullopt);
        EXPECT_EQ(input.client.city, std::nullopt);
        EXPECT_EQ(input.language, AppLanguage::italian);
        expectDocumentQueued(id);
    }
}

TEST_F(OfficeInterventionReportsTest, AFailedDocumentIsLoggedAndMadeAtTheNextOfficeStart)
{
    // Four reports, each with its own fate after the failure: one is made at the next start, one
    // is sent back, one is deleted and one belongs to another company.
    const qint64 id = addPending(addClient({}));
    const qint64 sentBack = addPending(std::nullopt);
    const qint64 deleted = addPending(std::nullopt);
    const qint64 otherCompany = addPending(std::nullopt, QStringLiteral("OTHER"));
    builder->failing = true;
    {
        MessageCapture log;
        // This order matters, because the owed list is later expected to hold the ids in the order
        // of the approvals.
        for (const qint64 approved : {sentBack, deleted, otherCompany, id}) {
            awaitTask(repo->approve(approved));
        }
        const QString prefix =
            QStringLiteral("[OfficeInterventionRepository] Generazione/upload PDF fallita: ");
        // Waits for one line per approval and accepts more, so the test does not depend on how
        // often an owed document is tried.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines().filter(prefix).size() >= 4; }));
        const QString line = log.lines().filter(prefix).first();
        EXPECT_TRUE(line.contains(QStringLiteral("the test builder refuses"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1Char('\n'))) << "the stack follows on the next lines";
        // Every pass the approvals started has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return repo.use_count() == 1; }));
    }
    EXPECT_EQ(row<InterventionsTable>(id)->approvalStatus, ReportApprovalStatus::approved)
        << "the approval stays";
    // A failed build must leave neither a file on disk nor an upload in the queue.
    EXPECT_FALSE(QFile::exists(OfficeInterventionRepositoryImpl::reportLocalPath(documents, id)));
    EXPECT_TRUE(queuedTransfers(bucket::interventionPdfs).isEmpty());
    EXPECT_EQ(OwedInterventionReports::ids(), (QList<qint64>{sentBack, deleted, otherCompany, id}));

    // Meanwhile one is sent back for changes and one deleted.
    awaitTask(repo->requestChanges(sentBack, QStringLiteral("rifare")));
    // Both ids are still in the owed list or were when the builder failed, yet neither report may
    // get a document later: one is no longer approved and the other no longer exists.
    awaitTask(repo->deleteIntervention(deleted));

    // The next office session: a new repository over the same device.
    builder->failing = false;
    // It shares the database, the storage and the builder with the first repository, but no state
    // of its own. Whatever it knows about owed documents must come from what was kept outside the
    // repository.
    auto restarted =
        std::make_shared<OfficeInterventionRepositoryImpl>(database, cloud, storage, builderOf(builder));
    awaitTask(restarted->generateOwedReports(kCompany));
    expectDocumentQueued(id);
    // Of the four owed ids, one got its document, two were dropped without one and the other
    // company's remains. The single upload counted below confirms that the dropped ones were not
    // built.
    EXPECT_EQ(OwedInterventionReports::ids(), QList<qint64>{otherCompany})
        << "another company's document waits for its own session";
    EXPECT_EQ(queuedTransfers(bucket::interventionPdfs).size(), 1);
}

TEST_F(OfficeInterventionReportsTest, ApprovedTodayMovesToTheNewDayAtLocalMidnight)
{
    // The zone is set before the first date is made, because the local times below, and the
    // midnight between them, depend on it.
    const ScopedTimeZone rome("Europe/Rome");
    const QDate day(2025, 10, 26); // 25 hours long
    FakeClock clock(QDateTime(day, QTime(12, 0)));
    const auto approvedAt = [&](const QDateTime &at, const QString &company = kCompany) {
        return addIntervention(
            {.companyCode = company, .approvalStatus = ReportApprovalStatus::approved, .approvedAt = at});
    };
    // This one is stored before the late evening one but expected after it, so the list has to be
    // ordered by approval time, latest first.
    const qint64 morning = approvedAt(QDateTime(day, QTime(8, 0)));
    // Checks the end of the long day. Start of day plus 24 hours would be 23:00 local time, and a
    // limit placed there would lose this approval at 23:30.
    const qint64 lateEvening = approvedAt(QDateTime(day, QTime(23, 30)));
    approvedAt(QDateTime(day.addDays(-1), QTime(23, 59)));
    approvedAt(QDateTime(day, QTime(9, 0)), QStringLiteral("OTHER"));
    // Has an approval time of today but waits for approval again, as after a request for changes.
    // The time alone must not bring it into the list.
    addIntervention({.approvalStatus = ReportApprovalStatus::pendingApproval,
                     .approvedAt = QDateTime(day, QTime(10, 0))});
    // Already stored while the clock shows noon. It must stay out of the first list and come in
    // later without any further write to the database.
    const qint64 nextMorning = approvedAt(QDateTime(day.addDays(1), QTime(0, 30)));

    StreamRecorder<QList<Intervention>> today(repo->watchApprovedToday(kCompany));
    const auto idsNow = [&] {
        QList<qint64> ids;
        // Takes the latest list received. Before the first one arrives the index is -1, for which
        // value() answers an empty list, so the lambda can be polled at any time.
        for (const Intervention &row : today.values.value(today.values.size() - 1)) {
            ids << row.id;
        }
        return ids;
    };
    ASSERT_TRUE(today.waitForCount(1));
    EXPECT_EQ(idsNow(), (QList<qint64>{lateEvening, morning}));

    // Moves from noon to the next local midnight, which is 12 hours or 43,200,000 ms. As no row
    // changes, the new list can only come from the repository following the clock.
    clock.advanceMs(clock.now().msecsTo(day.addDays(1).startOfDay()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idsNow() == QList<qint64>{nextMorning}; }));
}
