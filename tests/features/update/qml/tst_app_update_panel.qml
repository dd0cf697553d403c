// The panel's buttons: what's new opens and closes the notes, later hides
// the panel until a newer build, the install button downloads, a damaged
// file offers a retry, and a good one reaches the installer.
import QtQuick
import QtQuick.Controls
import QtTest
import Vantoro.Update

Item {
    id: page

    width: 900
    height: 640

    AppUpdateOverlay {
        id: overlay

        anchors.fill: parent
        viewModel: updateViewModel

        Rectangle {
            anchors.fill: parent
            color: "#f4f6f9"
        }
    }

    TestCase {
        name: "AppUpdatePanel"
        when: windowShown

        function find(item, name) {
            if (!item)
                return null;
            if (item.objectName === name)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function panel() {
            return find(overlay, "appUpdatePanelLoader").item;
        }

        function click(name) {
            const button = find(panel(), name);
            verify(button, name);
            verify(button.visible, name + " is shown");
            mouseClick(button);
        }

        function test_buttons() {
            // The check at creation offers build 9 at the bottom right.
            tryVerify(() => panel() !== null, 5000, "the offer shows");
            const loader = find(overlay, "appUpdatePanelLoader");
            compare(loader.width, 380);
            compare(loader.x + loader.width, page.width - 16);
            compare(loader.y + loader.height, page.height - 16);
            compare(find(panel(), "updateTitle").text, "New version available");
            compare(find(panel(), "updateVersion").text, "Version 1.3.0 (build 9)");
            verify(!find(panel(), "updateProgress").visible);

            // What's new opens the notes and closes them again.
            const notes = find(panel(), "updateNotesArea");
            verify(!notes.visible);
            click("updateWhatsNewButton");
            verify(notes.visible);
            compare(find(panel(), "updateNotes").text, "Bug fixes");
            click("updateWhatsNewButton");
            verify(!notes.visible);

            // Later hides the panel; the same build checked again keeps it
            // hidden, a newer one shows it.
            click("updateLaterButton");
            tryVerify(() => panel() === null);
            harness.check();
            wait(300);
            verify(panel() === null, "build 9 stays put off");
            harness.publish(10);
            harness.check();
            tryVerify(() => panel() !== null, 5000, "build 10 is offered");
            compare(find(panel(), "updateVersion").text, "Version 1.4.0 (build 10)");

            // A damaged download: the warning and a retry, no installer.
            compare(find(panel(), "updateInstallLabel").text, "Update now");
            click("updateInstallButton");
            tryCompare(find(panel(), "updateStatus"), "text",
                       "The downloaded file is damaged: update cancelled. Try again.", 5000);
            compare(find(panel(), "updateInstallLabel").text, "Retry");
            compare(harness.launches, 0);

            // The retry downloads the good file and hands over to its installer.
            harness.repairFile();
            click("updateInstallButton");
            tryVerify(() => harness.launches === 1, 5000, "the installer was launched");
            compare(harness.launchedName(), "Vantoro-Setup-1.4.0.exe");
            compare(find(panel(), "updateStatus").text, "Starting the installation…");
            const progress = find(panel(), "updateProgress");
            verify(progress.visible);
            verify(progress.indeterminate);
            verify(!find(panel(), "updateLaterButton").visible);
            verify(!find(panel(), "updateInstallButton").visible);
        }
    }
}
