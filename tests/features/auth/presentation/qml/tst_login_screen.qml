// The login page as a user meets it: typing into the inputs, clicking the
// eye, the remember row, the sign-in button and the language menu, and
// pressing enter in the inputs.
import QtQuick
import QtQuick.Controls
import QtTest
import Vantoro.Auth

Item {
    id: testRoot
    width: 390
    height: 844

    Component {
        id: pageComponent
        LoginScreen {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "LoginScreen"
        when: windowShown

        readonly property string italianInvalid: "Credenziali non valide. Verifica Email, Password e Codice Azienda."
        readonly property string germanInvalid: "Ungültige Zugangsdaten. Prüfen Sie E-Mail, Passwort und Firmencode."

        function init() {
            harness.reset();
        }

        function openPage() {
            const page = createTemporaryObject(pageComponent, testRoot, { viewModel: harness.newViewModel() });
            verify(page);
            wait(50); // the prefill
            return page;
        }

        function field(page, name) {
            const found = findChild(page, name);
            verify(found, name);
            return found;
        }

        function typeInto(input, text) {
            mouseClick(input);
            verify(input.activeFocus);
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function test_operatorEmailWithCapitalsHidesTheCompanyCode() {
            const page = openPage();
            const companyBox = field(page, "companyBox");
            verify(companyBox.visible);
            typeInto(field(page, "emailField"), " OPERATOR@Vantoro.TEST ");
            tryCompare(companyBox, "visible", false, 1000);
            // The row toggles remember credentials; the operator's are never kept.
            mouseClick(field(page, "rememberRow"));
            verify(page.viewModel.remember);
            harness.answerOperator();
            typeInto(field(page, "passwordField"), "master");
            keyClick(Qt.Key_Return); // signs in for the operator's e-mail
            tryVerify(() => harness.sessionRole() === "superAdmin", 2000);
            compare(harness.lastCompanyCode(), "<none>");
            compare(harness.lastEmail(), "OPERATOR@Vantoro.TEST");
            compare(harness.rememberCount(), 0);
            compare(harness.forgetCount(), 1);
        }

        function test_enterMovesOnAndTheLastInputSignsIn() {
            const page = openPage();
            typeInto(field(page, "emailField"), "anna@acme.it");
            keyClick(Qt.Key_Return);
            verify(field(page, "passwordField").activeFocus);
            for (const c of "secret")
                keyClick(c);
            keyClick(Qt.Key_Return);
            verify(field(page, "companyField").activeFocus);
            compare(harness.signInCount(), 0);
            for (const c of "acme")
                keyClick(c);
            keyClick(Qt.Key_Enter);
            tryVerify(() => harness.sessionRole() === "office", 2000);
            compare(harness.lastCompanyCode(), "acme");
            compare(harness.forgetCount(), 1);
        }

        function test_emptyPasswordWhateverTheOtherInputs() {
            const page = openPage();
            typeInto(field(page, "emailField"), "anna@acme.it");
            typeInto(field(page, "companyField"), "ACME");
            keyClick(Qt.Key_Return);
            compare(field(page, "errorLabel").text, "Inserisci email e password.");
            compare(harness.signInCount(), 0);
        }

        function test_rememberedCredentialsWinOverTheSetupFile() {
            harness.setRemembered("anna@acme.it", "secret", "ACME");
            harness.setInstallerSetup("setup@acme.it", "SETUP");
            const page = openPage();
            compare(field(page, "emailField").text, "anna@acme.it");
            compare(field(page, "passwordField").text, "secret");
            compare(field(page, "companyField").text, "ACME");
            verify(field(page, "rememberBox").checked);
        }

        function test_setupFileLeavesWhatWasTyped() {
            harness.setInstallerSetup("setup@acme.it", "SETUP");
            harness.holdPrefill();
            const page = openPage();
            typeInto(field(page, "emailField"), "me@acme.it");
            harness.release();
            tryCompare(field(page, "companyField"), "text", "SETUP", 1000);
            compare(field(page, "emailField").text, "me@acme.it");
            compare(field(page, "passwordField").text, "");
            verify(!field(page, "rememberBox").checked);
        }

        function test_revokedSessionMessageOnlyOnTheNextPage() {
            harness.forceLogout();
            const first = openPage();
            compare(field(first, "errorLabel").text,
                    "La sessione è stata chiusa: la password è stata cambiata oppure l'account è stato disattivato. Accedi di nuovo.");
            first.destroy();
            wait(0);
            const next = openPage();
            verify(!field(next, "errorLabel").visible);
        }

        function test_errorShownAgainInGermanAfterSwitchingLanguage() {
            harness.answerFailure("invalidCredentials");
            const page = openPage();
            typeInto(field(page, "emailField"), "anna@acme.it");
            typeInto(field(page, "passwordField"), "wrong");
            typeInto(field(page, "companyField"), "ACME");
            mouseClick(field(page, "signInButton"));
            tryCompare(field(page, "errorLabel"), "text", italianInvalid, 2000);

            const menuButton = field(page, "languageMenu");
            mouseClick(menuButton);
            const menu = menuButton.menu;
            tryCompare(menu, "opened", true, 2000);
            let german = null;
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i) && menu.itemAt(i).text === "Deutsch")
                    german = menu.itemAt(i);
            }
            verify(german);
            mouseClick(german);
            tryCompare(field(page, "errorLabel"), "text", germanInvalid, 2000);
            compare(harness.signInCount(), 1); // no new submission
            compare(field(page, "signInLabel").text, "Anmelden");
        }

        function test_busyWhileSigningIn() {
            harness.holdSignIn();
            const page = openPage();
            typeInto(field(page, "emailField"), "anna@acme.it");
            typeInto(field(page, "passwordField"), "secret");
            typeInto(field(page, "companyField"), "ACME");
            const button = field(page, "signInButton");
            mouseClick(button);
            verify(!button.enabled);
            verify(field(page, "signInBusy").visible);
            mouseClick(button); // pressing again does nothing while busy
            compare(harness.signInCount(), 1);
            harness.release();
            tryCompare(button, "enabled", true, 2000);
            verify(!field(page, "signInBusy").visible);
        }

        function test_eyeShowsAndHidesThePassword() {
            const page = openPage();
            const password = field(page, "passwordField");
            compare(password.echoMode, TextInput.Password);
            mouseClick(password.trailingButton);
            compare(password.echoMode, TextInput.Normal);
            mouseClick(password.trailingButton);
            compare(password.echoMode, TextInput.Password);
        }
    }
}
