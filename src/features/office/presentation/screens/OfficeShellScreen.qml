// The office shell, the page of "/office": the shown sections in the
// responsive frame (sidebar on wide windows, bottom bar on narrow ones) with
// the selected section's page, the user's name and company, and sign-out,
// which ends the session and lands on the login page; while legal documents
// wait for acceptance, the legal-update gate in place of the sections. A section may stack
// pages of its own over its first one (a ticket, the warehouse, a
// campaign's review): `innerStack` is that stack, which the window's ways
// back pop before the router's.

import QtQuick
import QtQuick.Controls
import Vantoro.Router
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property OfficeShellViewModel viewModel
    property RouterController controller
    // The selected section's page, and its own stack of pages when it has
    // one (its `stack`).
    property Item sectionPage: null
    readonly property StackView innerStack: root.sectionPage && root.sectionPage.stack
                                            ? root.sectionPage.stack : null

    ResponsiveAppShell {
        id: shell
        objectName: "officeShell"
        anchors.fill: parent
        visible: !root.viewModel.legalGate
        title: root.viewModel.title
        destinations: root.viewModel.destinations
        // One page per section: the host below loads the selected section.
        pages: Array.from({ length: root.viewModel.sectionCount }, () => sectionHost)
        selectedIndex: root.viewModel.selectedIndex
        userName: root.viewModel.userName
        userSecondLine: root.viewModel.companyCode
        signOutText: root.viewModel.signOutText
        moreText: root.viewModel.moreText
        onSelected: index => root.viewModel.select(index)
        onSignOut: if (root.controller) root.controller.signOut()
    }

    // While documents wait for acceptance, the gate in place of the sections.
    Loader {
        id: legalGate
        objectName: "legalGate"
        anchors.fill: parent
        active: root.viewModel.legalGate
        sourceComponent: LegalUpdateScreen {
            viewModel: root.viewModel.createLegalUpdateViewModel(legalGate)
            onSignOut: if (root.controller) root.controller.signOut()
        }
    }

    Component.onCompleted: root.viewModel.shown(root.Window.window)

    // The selected section's page with its own view model, made anew when
    // the selection changes. The page owns its view model, so the Loader's
    // release of the page frees both, once.
    Component {
        id: sectionHost

        Loader {
            id: host

            readonly property int index: root.viewModel.selectedIndex
            property QtObject sectionModel: null

            objectName: "officeSection"
            onItemChanged: root.sectionPage = host.item

            function load() {
                const model = root.viewModel.createSectionViewModel(host.index, host);
                host.setSource(Qt.resolvedUrl(root.viewModel.sectionPage(host.index)), { viewModel: model });
                host.sectionModel = model;
                root.viewModel.handOverSectionViewModel(model, host.item);
            }

            onIndexChanged: load()
            Component.onCompleted: load()
        }
    }
}
