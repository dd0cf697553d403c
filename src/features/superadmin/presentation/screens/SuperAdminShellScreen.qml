// The operator's shell, the page of "/superadmin": the four sections in the
// responsive frame (sidebar on wide windows, bottom bar on narrow ones) with
// the selected section's page, and sign-out, which ends the session and
// lands on the login page. Layout only: the sections, the selection and the
// tour's start are the SuperAdminShellViewModel's.
import QtQuick
import QtQuick.Controls
import Vantoro.Router
import Vantoro.Widgets
import Vantoro.SuperAdmin

Item {
    id: root

    required property SuperAdminShellViewModel viewModel
    property RouterController controller
    property Item sectionPage: null
    readonly property StackView innerStack: root.sectionPage && root.sectionPage.stack
                                            ? root.sectionPage.stack : null

    ResponsiveAppShell {
        id: shell
        objectName: "superAdminShell"
        anchors.fill: parent
        title: root.viewModel.title
        destinations: root.viewModel.destinations
        // One page per section: the host below loads the selected section.
        pages: Array.from({ length: root.viewModel.sectionCount }, () => sectionHost)
        selectedIndex: root.viewModel.selectedIndex
        userName: root.viewModel.userName
        signOutText: root.viewModel.signOutText
        moreText: root.viewModel.moreText
        onSelected: index => root.viewModel.select(index)
        onSignOut: if (root.controller) root.controller.signOut()
    }

    Component.onCompleted: root.viewModel.shown(root.Window.window)

    // The selected section's page with its own view model, made anew when
    // the selection changes; the page owns its view model.
    Component {
        id: sectionHost

        Loader {
            id: host

            readonly property int index: root.viewModel.selectedIndex

            objectName: "superAdminSection"
            onItemChanged: root.sectionPage = host.item

            function load() {
                const page = root.viewModel.sectionPage(host.index);
                if (page === "") {
                    host.source = "";
                    return;
                }
                const model = root.viewModel.createSectionViewModel(host.index, host);
                host.setSource(Qt.resolvedUrl(page), { viewModel: model });
                root.viewModel.handOverSectionViewModel(model, host.item);
            }

            onIndexChanged: load()
            Component.onCompleted: load()
        }
    }
}
