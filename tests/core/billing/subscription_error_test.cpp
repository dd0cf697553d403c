// The code a refused procedure call gives, and the users' texts of the codes
// in Italian and German.
#include "core/billing/subscription_error.h"

#include "core/billing/invoice_problem.h"

#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include <gtest/gtest.h>

namespace {

// The code is looked for in the message first: the first VANTORO_ followed by capitals, wherever
// it stands, loses its prefix and is put in lower case. VANTORO_DUPLICATE_NUMBER: number 7 thus
// ends at the colon and gives duplicate_number. Without such a name, state 42501 reads as
// forbidden and the other states shown as server.
TEST(SubscriptionErrorTest, ProcedureRefusalsReadAsCodes)
{
    const struct {
        const char *sqlState;
        const char *message;
        const char *code;
    } cases[] = {
        {"P0001", "VANTORO_DUPLICATE_NUMBER: number 7 is already used in 2026", "duplicate_number"},
        {"42501", "VANTORO_STALE_PROGRESSIVE: the next progressive is 4", "stale_progressive"},
        {"P0001", "failed: VANTORO_A then VANTORO_B", "a"},
        {"42501", "permission denied for table invoices", "forbidden"},
        {"42501", "vantoro_duplicate_number", "forbidden"}, // the prefix is case-sensitive
        {"P0001", "VANTORO_", "server"},
        {"P0001", "VANTORO_lower", "server"},
        {"23505", "duplicate key", "server"},
        {"", "", "server"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(errorCodeOf(c.sqlState, c.message), c.code) << c.message;
    }
    // The text form leaves the HTTP status out, and an error made without a status reports none
    // instead of zero.
    EXPECT_EQ(SubscriptionError("email_taken", 409).toString(), "SubscriptionError(email_taken)");
    EXPECT_EQ(SubscriptionError("offline").status(), std::nullopt);
}

TEST(SubscriptionErrorTest, EveryCodeHasItsTextInItalianAndGerman)
{
    const auto it = localizationsFor("it");
    const auto de = localizationsFor("de");
    // The order of the rows matters: the checks after the loop pick offline, password and the
    // final row by position. The final row must also stay the one that repeats the server text,
    // because it is removed before the texts are counted.
    const struct {
        const char *code;
        QString italian;
    } table[] = {
        {"offline", "Server non raggiungibile: controlla la connessione e riprova."},
        {"rate_limited", "Troppi tentativi da questa connessione. Riprova tra un'ora."},
        {"vat_already_used", it->signupErrorVatUsed()},
        {"email_taken",
         "Questa email è già usata da un'altra ditta: scegline un'altra, oppure accedi con quella."},
        {"vat_not_found", "La Partita IVA non risulta nel registro europeo VIES: controlla numero e paese."},
        {"vat_format", "Partita IVA non valida: controlla il numero."},
        {"email", "Indirizzo email non valido."},
        {"company_name", "Inserisci la ragione sociale."},
        {"country", "Scegli il paese della ditta."},
        {"password", "Almeno 6 caratteri."},
        {"code", "Codice non corretto."},
        {"code_expired", "Codice scaduto o troppi tentativi: ricomincia la registrazione."},
        {"email_not_sent", "Non è stato possibile inviare l'email di conferma. Riprova tra qualche minuto."},
        {"legal_required", "Per creare la ditta devi accettare le Condizioni del servizio e il DPA."},
        {"clauses_required",
         "Per creare la ditta devi approvare anche le clausole indicate (artt. 1341 e 1342 c.c.)."},
        {"legal_outdated",
         "I documenti sono stati aggiornati mentre compilavi: rileggili e accetta di nuovo."},
        {"server", "Qualcosa è andato storto sul server. Riprova tra qualche minuto."},
        {"stale_progressive", "Qualcosa è andato storto sul server. Riprova tra qualche minuto."},
    };
    QStringList german;
    for (const auto &row : table) {
        EXPECT_EQ(subscriptionErrorText(*it, row.code), row.italian) << row.code;
        german << subscriptionErrorText(*de, row.code);
        // A German text equal to the Italian one would mean that a translation is missing.
        EXPECT_NE(german.last(), row.italian) << row.code;
        EXPECT_EQ(changeErrorText(*de, row.code), german.last()) << row.code;
    }
    EXPECT_EQ(german.at(0), de->signupErrorOffline());
    // Row 9, counted from zero, is password; its text is made with the minimum length, here 6.
    EXPECT_EQ(german.at(9), de->passwordMinLength(6));
    EXPECT_EQ(german.last(), de->signupErrorServer());
    // Each code of the table has a text of its own.
    german.removeLast();
    // 18 rows less the repeated last one leave 17 texts, and 17 must remain after duplicates are
    // removed.
    german.removeDuplicates();
    EXPECT_EQ(german.size(), static_cast<qsizetype>(std::size(table)) - 1);

    EXPECT_EQ(changeErrorText(*it, "reference_required"),
              "Inserisci un riferimento (es. il numero di fattura).");
    EXPECT_EQ(changeErrorText(*it, "forbidden"), "Operazione non consentita.");
    EXPECT_EQ(changeErrorText(*de, "forbidden"), de->changeErrorForbidden());
    EXPECT_EQ(changeErrorText(*it, "offline"), it->signupErrorOffline());
    // The sign-up texts don't know this code and fall back to the server text, while the change
    // texts above have one of their own.
    EXPECT_EQ(subscriptionErrorText(*it, "forbidden"), it->signupErrorServer());
}

// The billing calls' own codes have texts of their own in every language;
// every other code reads as the change's text.
TEST(SubscriptionErrorTest, BillingCodesHaveTheirOwnTextsElseTheChangeText)
{
    const auto it = localizationsFor("it");
    EXPECT_EQ(billingErrorText(*it, "stale_progressive"),
              "Un'altra fattura è stata appena emessa: riapri questa finestra e riprova.");
    EXPECT_EQ(billingErrorText(*it, "duplicate_number"), "Questo numero è già stato usato quest'anno.");
    EXPECT_EQ(billingErrorText(*it, "offline"), "Serve la connessione per la fatturazione.");
    for (const char *language : {"it", "en", "de", "fr", "es", "pt", "nl", "pl", "ro"}) {
        SCOPED_TRACE(language);
        const auto texts = localizationsFor(QLatin1String(language));
        QStringList own;
        for (const char *code : {"stale_progressive", "duplicate_number", "offline"}) {
            own << billingErrorText(*texts, code);
            // These codes also have a change text, so a billing text that fell through to it would
            // go unnoticed without this comparison.
            EXPECT_NE(own.last(), changeErrorText(*texts, code)) << code;
        }
        own.removeDuplicates();
        EXPECT_EQ(own.size(), 3);
        for (const char *code : {"forbidden", "reference_required", "server", "items_not_invoiceable"}) {
            // The fallback is tested by equality with the change text, so rewording a translation
            // does not break it.
            EXPECT_EQ(billingErrorText(*texts, code), changeErrorText(*texts, code)) << code;
        }
    }
}

} // namespace
