// The steps of authenticate: the operator's sign-in, the local pass over the
// company row, the technicians and the clients, the backend verification
// with its outcomes, and the pass after the pull.
//
// Stored passwords are hashes ("pbkdf2$...") or legacy plain text. A plain
// text that equals the typed password signs in once more and is replaced by
// its hash at once: the hash is written locally first (only while the row
// still holds that plain text) and only then pushed, so the push queue can
// hold the hash but never the plain text.
#include "features/auth/data/sign_in_service.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"
#include "core/session/operator_account.h"
#include "core/utils/password_hash.h"
#include "features/auth/domain/sign_in_exceptions.h"

#include <functional>

namespace {

// Signs one user in by running a single SignIn object through its steps in a fixed order. The
// operator's e-mail takes a branch of its own; everyone else goes through the device's rows, the
// backend's verdict, a pull, the rows again, and last a session based on the verdict alone. A step
// hands on an empty optional to mean "not here, go on", while an exception ends the attempt. The
// steps share the normalised e-mail and the typed password, which stay fixed for the whole
// attempt, and the later steps rely on the rows that the pull has written.
const QString kSuperAdminSlug = QStringLiteral("SUPERADMIN");

// Writes a password hash into a row; awaited before the sign-in goes on.
using Migration = std::function<QCoro::Task<void>(QString hash)>;

// "lower(login_email) = ?": the database's lower-casing, no trimming.
template <typename Table> SqlExpr loginEmailIs(const Table &table, const QString &email)
{
    // Only the column is lower-cased here, so the e-mail must already be in lower case. It is
    // bound as a value and never becomes part of the SQL text.
    return SqlExpr(QStringLiteral("lower(%1) = ?").arg(table.loginEmail.qualifiedSql()), {SqlValue(email)});
}

std::optional<QString> normalisedEmail(const std::optional<QString> &email)
{
    // An absent e-mail stays absent instead of turning into an empty string.
    if (!email) {
        return std::nullopt;
    }
    return email->trimmed().toLower();
}

bool isAdministrator(const CompanyLicense &company, const QString &email)
{
    // Expects email trimmed and lower-cased already. A company without an administrator e-mail
    // matches nobody.
    return company.adminEmail && company.adminEmail->trimmed().toLower() == email;
}

AppSession _officeSession(const QString &companyCode, const CompanyLicense &company, const QString &email)
{
    AppSession session;
    session.role = AppRole::office;
    session.companyCode = companyCode;
    session.displayName = company.companyName;
    // The typed e-mail can stand for the stored one: isAdministrator has found them equal after
    // normalising.
    session.email = email;
    return session;
}

AppSession _technicianSession(const QString &companyCode, const Technician &technician)
{
    AppSession session;
    session.role = AppRole::technician;
    session.companyCode = companyCode;
    session.displayName = technician.fullName;
    session.technicianId = technician.id;
    session.technicianName = technician.fullName;
    // Taken from the row and normalised again, because the query lower-cases only for its
    // comparison and the row keeps its own spelling.
    session.email = normalisedEmail(technician.loginEmail);
    return session;
}

AppSession _clientSession(const QString &companyCode, const Client &client)
{
    AppSession session;
    session.role = AppRole::client;
    session.companyCode = companyCode;
    session.displayName = client.name;
    session.clientId = client.id;
    session.email = normalisedEmail(client.loginEmail);
    return session;
}

AppSession operatorSession()
{
    AppSession session;
    session.role = AppRole::superAdmin;
    session.companyCode = OperatorAccount::kCompanyCode;
    session.displayName = OperatorAccount::kDisplayName;
    session.email = OperatorAccount::email();
    return session;
}

void _throwUnlessVerified(ProvisionOutcome outcome, bool existsLocally)
{
    // Returning normally means "verified". A new outcome therefore needs its own case: one that
    // fell out of the switch would pass as ok does. existsLocally matters for unavailable alone:
    // true gives InvalidCredentialsException, false gives CloudVerificationUnavailableException.
    switch (outcome) {
    case ProvisionOutcome::ok:
        return;
    case ProvisionOutcome::rejected:
        throw InvalidCredentialsException();
    case ProvisionOutcome::rateLimited:
        throw TooManyLoginAttemptsException();
    case ProvisionOutcome::unavailable:
        // On the device, the password was tested there and did not match.
        if (existsLocally) {
            throw InvalidCredentialsException();
        }
        throw CloudVerificationUnavailableException();
    }
}

// migrate is awaited before the answer; it must outlive the task.
QCoro::Task<bool> _verifyAndMigrate(QString password, std::optional<QString> stored, const Migration &migrate)
{
    // An account without a password cannot be entered. Without this test an empty stored text
    // would equal an empty typed password further down.
    if (!stored || stored->isEmpty()) {
        co_return false;
    }
    // Has to come before the plain comparison, otherwise typing the stored hash itself would count
    // as the right password.
    if (PasswordHash::looksHashed(*stored)) {
        co_return co_await PasswordHash::verifyAsync(password, *stored);
    }
    // Exact comparison: case and surrounding spaces count.
    if (*stored != password) {
        co_return false;
    }
    const QString hash = co_await PasswordHash::hashAsync(password);
    // A failure while storing the hash leaves through this await, so true is answered only after
    // the migration has ended.
    co_await migrate(hash);
    co_return true;
}

// One sign-in attempt: what it was asked and the services it works with.
// Lives in authenticate's frame, so its steps may use it across suspensions.
class SignIn {
public:
    // Expects email trimmed and lower-cased; every comparison in the class relies on it.
    SignIn(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloud, QString email,
           QString password)
        : _database(std::move(database)), _cloud(std::move(cloud)), _email(std::move(email)),
          _password(std::move(password))
    {
    }

    QCoro::Task<AppSession> authenticate(std::optional<QString> typedCompanyCode)
    {
        // Tested before the company code is looked at, so the operator needs none and a typed one
        // has no effect.
        if (OperatorAccount::isOperatorEmail(_email)) {
            co_await _authenticateMaster();
            co_return operatorSession();
        }
        // Absent and blank codes both end up empty and are refused below. " ab12 " becomes "AB12",
        // the form in which the rows are then compared.
        const QString companyCode = typedCompanyCode ? typedCompanyCode->trimmed().toUpper() : QString();
        if (companyCode.isEmpty()) {
            throw InvalidCredentialsException();
        }
        const std::optional<AppSession> local = co_await _authenticateLocally(companyCode);
        if (local) {
            co_return *local;
        }
        const std::optional<QString> code = companyCode;
        const ProvisionOutcome outcome =
            co_await _cloud->provisionSupabaseAuthAccount(code, _email, _password);
        // Asked before the pull, so it tells what the device held by itself. Inactive technicians
        // count here too.
        const bool exists = co_await _accountExistsLocally(companyCode);
        _throwUnlessVerified(outcome, exists);
        // Reached only with the outcome ok; the other outcomes have thrown one line above.
        co_await _cloud->fullInitialSync(_database, companyCode);
        // The same pass once more, now over the pulled rows. It also replaces a plain-text
        // password that has just come with them.
        const std::optional<AppSession> pulled = co_await _authenticateLocally(companyCode);
        if (pulled) {
            co_return *pulled;
        }
        // Still no match, although the backend accepted the password: the stored one differs or is
        // missing, and the backend's answer decides.
        const std::optional<AppSession> verified = co_await _sessionForServerVerifiedAccount(companyCode);
        if (verified) {
            co_return *verified;
        }
        // Example: the e-mail belongs only to an inactive technician. The backend may say ok, but
        // neither pass nor the fallback takes inactive rows, so the sign-in is refused.
        throw InvalidCredentialsException();
    }

private:
    // ---- the operator

    QCoro::Task<void> _authenticateMaster()
    {
        // row is used three times: for the local check, for the question whether the device could
        // have verified the password, and, read again after the pull, for the choice between
        // insert and update.
        std::optional<SuperAdminSetting> row = co_await _superAdminRow();
        const bool matchesLocally = co_await _verifiesHashed(row);
        if (matchesLocally) {
            co_return;
        }
        const std::optional<QString> noCompany;
        const ProvisionOutcome outcome =
            co_await _cloud->provisionSupabaseAuthAccount(noCompany, _email, _password);
        // A row whose password is not a hash counts as "not on the device". With "unset" stored
        // and the backend unavailable, the operator is told that verification was impossible, not
        // that the password is wrong.
        _throwUnlessVerified(outcome, row && PasswordHash::looksHashed(row->passwordHash));
        // The pull comes before the write, so that a row arriving from the cloud is updated below
        // instead of a second one being inserted.
        co_await _cloud->pullSuperAdminSettings(_database);
        row = co_await _superAdminRow();
        const bool matchesPulled = co_await _verifiesHashed(row);
        if (matchesPulled) {
            co_return;
        }
        // The backend verified the password: it becomes the stored one.
        SuperAdminSettingsCompanion change;
        const QString hash = co_await PasswordHash::hashAsync(_password);
        change.passwordHash = hash;
        const auto settings = _database->superAdminSettings();
        if (!row) {
            const SuperAdminSettingsCompanion inserted = SuperAdminSettingsCompanion::insert(hash);
            co_await _database->insert(inserted);
        } else {
            const SqlExpr where = settings.id.equals(row->id);
            co_await _database->update(change, where);
        }
        // Read back after the write, so that the push sends the row as the database now holds it,
        // whether it was inserted or updated.
        const std::optional<SuperAdminSetting> stored = co_await _superAdminRow();
        if (stored) {
            co_await _cloud->pushSuperAdminSetting(*stored);
        }
    }

    QCoro::Task<std::optional<SuperAdminSetting>> _superAdminRow()
    {
        const auto settings = _database->superAdminSettings();
        co_return co_await _database->select(settings)
            .where(settings.slug.equals(kSuperAdminSlug))
            .getSingleOrNull();
    }

    // Only a stored hash can match the operator's password ("unset" and
    // other placeholders never do).
    QCoro::Task<bool> _verifiesHashed(std::optional<SuperAdminSetting> row)
    {
        if (!row || !PasswordHash::looksHashed(row->passwordHash)) {
            co_return false;
        }
        co_return co_await PasswordHash::verifyAsync(_password, row->passwordHash);
    }

    // ---- company accounts on the device

    QCoro::Task<std::optional<AppSession>> _authenticateLocally(QString companyCode)
    {
        // Tries the administrator, then the technicians, then the clients; the first account whose
        // password matches decides the role. An e-mail used by several accounts with different
        // passwords therefore reaches each of them by its own password.
        const std::optional<CompanyLicense> company = co_await _administeredCompany(companyCode);
        if (company) {
            const auto licenses = _database->companyLicenses();
            // The push lambdas hold their own reference to the cloud service, and the migration
            // copies them along with it.
            const auto push = [cloud = _cloud](CompanyLicense row, ChangedColumns changed) {
                return cloud->pushLicense(std::move(row), true, std::move(changed));
            };
            // The column and the companion field must name the same column: the first is compared
            // with the old plain text, the second receives the hash.
            const bool verified = co_await _verifyAccount(licenses, licenses.adminPassword,
                                                          &CompanyLicensesCompanion::adminPassword,
                                                          company->id, company->adminPassword, push);
            if (verified) {
                co_return _officeSession(companyCode, *company, _email);
            }
            // The same e-mail may also be a technician's or a client's login.
        }
        const auto technicians = _database->technicians();
        const auto pushTechnician = [cloud = _cloud](Technician row, ChangedColumns changed) {
            return cloud->pushTechnician(std::move(row), true, std::move(changed));
        };
        // Inactive technicians are left out, so their password is not even tested.
        const QList<Technician> technicianRows = co_await _techniciansWithLogin(companyCode, true);
        // The rows come in id order. If two technicians share both e-mail and password, the one
        // with the lower id is signed in.
        for (const Technician &technician : technicianRows) {
            const bool verified = co_await _verifyAccount(technicians, technicians.loginPassword,
                                                          &TechniciansCompanion::loginPassword, technician.id,
                                                          technician.loginPassword, pushTechnician);
            if (verified) {
                // The row was read before a possible migration, which changes only the password,
                // and the session does not carry that.
                co_return _technicianSession(companyCode, technician);
            }
        }
        const auto clients = _database->clients();
        const auto pushClient = [cloud = _cloud](Client row, ChangedColumns changed) {
            return cloud->pushClient(std::move(row), true, std::move(changed));
        };
        const QList<Client> clientRows = co_await _clientsWithLogin(companyCode);
        for (const Client &client : clientRows) {
            const bool verified =
                co_await _verifyAccount(clients, clients.loginPassword, &ClientsCompanion::loginPassword,
                                        client.id, client.loginPassword, pushClient);
            if (verified) {
                co_return _clientSession(companyCode, client);
            }
        }
        // No match is not yet a refusal: after the first pass authenticate asks the backend, after
        // the second it falls back on the backend's verdict.
        co_return std::nullopt;
    }

    // _verifyAndMigrate for one account row; the migration writes the hash
    // into field and pushes the row with push.
    template <typename Table, typename Push>
    QCoro::Task<bool> _verifyAccount(Table table, Column<QString> column,
                                     Value<std::optional<QString>> Table::Companion::*field, qint64 id,
                                     std::optional<QString> stored, const Push &push)
    {
        // Captures by value and is not a coroutine itself: it returns the task of
        // _storeMigratedPassword, which keeps its own copies of the arguments. migrate lives in
        // this frame until _verifyAndMigrate has finished, as that function requires.
        const Migration migrate = [this, table, column, field, id, stored, push](QString hash) {
            typename Table::Companion migrated;
            // Only this field is set, which limits both the update and the push to the password
            // column.
            migrated.*field = std::optional(hash);
            // The empty fallback is never used: _verifyAndMigrate calls the migration only for a
            // non-empty stored text.
            return _storeMigratedPassword(table, migrated, column, id, stored.value_or(QString()), push);
        };
        co_return co_await _verifyAndMigrate(_password, stored, migrate);
    }

    // Replaces the plain text by the hash while the row still holds that
    // plain text (a row changed meanwhile keeps its new password), then
    // pushes the password column of the row as it now is (the office's
    // columns stay as the cloud holds them).
    template <typename Table, typename Push>
    QCoro::Task<void> _storeMigratedPassword(Table table, typename Table::Companion change,
                                             Column<QString> column, qint64 id, QString plainText, Push push)
    {
        // Example: the row held "abc" when it was read, and a sync stores "xyz" before this
        // update. The condition then matches no row, changed is 0, and "xyz" stays.
        const SqlExpr stillPlainText = table.id.equals(id) && column.equals(plainText);
        const int changed = co_await _database->update(change, stillPlainText);
        // Nothing was written, so nothing is pushed. The sign-in still succeeds, because the
        // password matched the row as it was read.
        if (changed == 0) {
            co_return;
        }
        // Read again because the row loaded earlier still holds the plain text, which must not
        // reach the push queue. It can be gone by now, hence the test below.
        const std::optional<typename Table::Row> row = co_await _rowById(table, id);
        if (row) {
            const ChangedColumns changed = changedColumnsOf(change);
            co_await push(*row, changed);
        }
    }

    QCoro::Task<bool> _accountExistsLocally(QString companyCode)
    {
        // Looks for the e-mail under the company code without testing a password; the answer only
        // chooses between two refusals.
        const std::optional<CompanyLicense> company = co_await _administeredCompany(companyCode);
        if (company) {
            co_return true;
        }
        // Includes inactive technicians: their account is on the device, so an unreachable backend
        // must not be reported as "not on this device". One row is enough for the answer.
        const QList<Technician> technicians = co_await _techniciansWithLogin(companyCode, false, 1);
        if (!technicians.isEmpty()) {
            co_return true;
        }
        const QList<Client> clients = co_await _clientsWithLogin(companyCode, 1);
        co_return !clients.isEmpty();
    }

    // After the backend verified the typed password: the first account of
    // the e-mail gets the password's hash locally (not pushed: the cloud
    // already holds the password it verified).
    QCoro::Task<std::optional<AppSession>> _sessionForServerVerifiedAccount(QString companyCode)
    {
        // Same order of roles as the local pass, but without a password to tell accounts apart: an
        // e-mail that is both administrator and technician gets the office session.
        const std::optional<CompanyLicense> company = co_await _administeredCompany(companyCode);
        if (company) {
            CompanyLicensesCompanion change;
            const QString hash = co_await PasswordHash::hashAsync(_password);
            change.adminPassword = std::optional(hash);
            // Written whatever the row holds now, unlike in _storeMigratedPassword, because the
            // backend has just confirmed this password. The next sign-in can then match on the
            // device.
            co_await _updateById(_database->companyLicenses(), change, company->id);
            co_return _officeSession(companyCode, *company, _email);
        }
        // Active technicians only, so a positive answer from the backend does not let an inactive
        // one in.
        const QList<Technician> technicians = co_await _techniciansWithLogin(companyCode, true, 1);
        if (!technicians.isEmpty()) {
            TechniciansCompanion change;
            const QString hash = co_await PasswordHash::hashAsync(_password);
            change.loginPassword = std::optional(hash);
            co_await _updateById(_database->technicians(), change, technicians.first().id);
            co_return _technicianSession(companyCode, technicians.first());
        }
        const QList<Client> clients = co_await _clientsWithLogin(companyCode, 1);
        if (!clients.isEmpty()) {
            ClientsCompanion change;
            const QString hash = co_await PasswordHash::hashAsync(_password);
            change.loginPassword = std::optional(hash);
            co_await _updateById(_database->clients(), change, clients.first().id);
            co_return _clientSession(companyCode, clients.first());
        }
        // The backend knows the account, but no usable row exists here; the caller turns this into
        // a refusal.
        co_return std::nullopt;
    }

    // ---- reads and writes

    // The company row of the code, when the e-mail is its administrator's.
    QCoro::Task<std::optional<CompanyLicense>> _administeredCompany(QString companyCode)
    {
        // An unknown code and a company run by someone else give the same empty answer.
        const std::optional<CompanyLicense> company = co_await _companyRow(companyCode);
        if (company && isAdministrator(*company, _email)) {
            co_return company;
        }
        co_return std::nullopt;
    }

    template <typename Table> QCoro::Task<std::optional<typename Table::Row>> _rowById(Table table, qint64 id)
    {
        const SqlExpr where = table.id.equals(id);
        co_return co_await _database->select(table).where(where).getSingleOrNull();
    }

    template <typename Table>
    QCoro::Task<void> _updateById(Table table, typename Table::Companion change, qint64 id)
    {
        // If the row has been deleted meanwhile, the update matches nothing and goes unnoticed.
        const SqlExpr where = table.id.equals(id);
        co_await _database->update(change, where);
    }

    QCoro::Task<std::optional<CompanyLicense>> _companyRow(QString companyCode)
    {
        const auto licenses = _database->companyLicenses();
        // Compared as it stands, so the code must already be trimmed and upper-cased, as
        // authenticate does.
        co_return co_await _database->select(licenses)
            .where(licenses.companyCode.equals(companyCode))
            .getSingleOrNull();
    }

    QCoro::Task<QList<Technician>> _techniciansWithLogin(QString companyCode, bool activeOnly,
                                                         std::optional<qint64> limit = std::nullopt)
    {
        const auto t = _database->technicians();
        auto query = _database->select(t);
        query.where(t.companyCode.equals(companyCode) && loginEmailIs(t, _email));
        if (activeOnly) {
            query.where(t.isActive.equals(true));
        }
        // Makes "the first" definite: with a limit of 1 the lowest id is taken.
        query.orderBy({t.id.asc()});
        // Without a limit all matching rows come back, which the local pass needs to test each
        // password.
        if (limit) {
            query.limit(*limit);
        }
        co_return co_await query.get();
    }

    QCoro::Task<QList<Client>> _clientsWithLogin(QString companyCode,
                                                 std::optional<qint64> limit = std::nullopt)
    {
        const auto c = _database->clients();
        auto query = _database->select(c);
        // No filter on activity here, unlike for technicians.
        query.where(c.companyCode.equals(companyCode) && loginEmailIs(c, _email));
        query.orderBy({c.id.asc()});
        if (limit) {
            query.limit(*limit);
        }
        co_return co_await query.get();
    }

    const std::shared_ptr<AppDatabase> _database;
    const std::shared_ptr<CloudSyncService> _cloud;
    // Trimmed and lower-cased.
    const QString _email;
    // Kept exactly as typed, since spaces and case belong to a password.
    const QString _password;
};

} // namespace

QCoro::Task<AppSession> authenticate(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<CloudSyncService> cloud,
                                     std::optional<QString> companyCode, QString email, QString password)
{
    // signIn lives in this coroutine's frame, and its steps and migrations use it through this.
    // The task must therefore be awaited here; handing it back unawaited would destroy signIn
    // while steps still run.
    SignIn signIn(std::move(database), std::move(cloud), email.trimmed().toLower(), std::move(password));
    co_return co_await signIn.authenticate(std::move(companyCode));
}
