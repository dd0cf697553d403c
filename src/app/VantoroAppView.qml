// The routed application: the page the router shows, with the deletion
// banner standing above it while the company is read-only (the banner takes
// the top of the window), all inside the update overlay. Taps on the window
// are logged from here on.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.App
import Vantoro.Auth
import Vantoro.Campaigns
import Vantoro.Client
import Vantoro.Office
import Vantoro.Router
import Vantoro.Technician
import Vantoro.Theme
import Vantoro.Update
import Vantoro.Widgets

Item {
    id: root

    required property VantoroApp app

    AppUpdateOverlay {
        anchors.fill: parent
        viewModel: root.app.updateViewModel

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                objectName: "deletionBanner"
                visible: root.app.readOnly
                Layout.fillWidth: true
                implicitHeight: bannerRow.implicitHeight + 20
                // Dark orange on light amber.
                color: "#FFF8E1"

                RowLayout {
                    id: bannerRow

                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 10

                    AppIcon {
                        name: "lock_clock"
                        size: 20
                        color: "#E65100"
                        Layout.alignment: Qt.AlignVCenter
                    }

                    Label {
                        objectName: "deletionBannerText"
                        text: root.app.deletionBannerText
                        color: "#E65100"
                        font: AppTheme.fontOfSize(12.5, Font.DemiBold)
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                    }
                }
            }

            RoutedPages {
                objectName: "routedPages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                controller: root.app.router
                pages: ({
                    "/": loginPage,
                    "/office": officePage,
                    "/technician": technicianHomePage,
                    "/technician/:id": interventionPage,
                    "/technician/adulticide/:id": adulticidePage,
                    "/technician/larvicide/:id": larvicidePage,
                    "/client/:id": clientPortalPage
                })
            }
        }
    }

    // The pages of the routes, each with the properties RoutedPages gives.
    Component {
        id: loginPage

        Item {
            id: loginItem

            property var page
            property RouterController controller

            LoginScreen {
                anchors.fill: parent
                viewModel: root.app.createLoginViewModel(loginItem)
            }
        }
    }

    Component {
        id: interventionPage

        Item {
            id: interventionItem

            property var page
            property RouterController controller

            InterventionScreen {
                anchors.fill: parent
                controller: interventionItem.controller
                viewModel: root.app.createInterventionViewModel(interventionItem, interventionItem.page.id)
            }
        }
    }

    Component {
        id: adulticidePage

        Item {
            id: adulticideItem

            property var page
            property RouterController controller

            TechnicianAdulticideTrackerScreen {
                anchors.fill: parent
                controller: adulticideItem.controller
                viewModel: root.app.createAdulticideTrackerViewModel(adulticideItem, adulticideItem.page.id)
            }
        }
    }

    Component {
        id: larvicidePage

        Item {
            id: larvicideItem

            property var page
            property RouterController controller

            TechnicianLarvicideScreen {
                anchors.fill: parent
                controller: larvicideItem.controller
                viewModel: root.app.createLarvicideViewModel(larvicideItem, larvicideItem.page.id)
            }
        }
    }

    Component {
        id: officePage

        Item {
            id: officeItem

            property var page
            property RouterController controller
            readonly property StackView innerStack: officeShell.innerStack

            OfficeShellScreen {
                id: officeShell
                anchors.fill: parent
                viewModel: root.app.createOfficeShellViewModel(officeItem)
                controller: officeItem.controller
            }
        }
    }

    Component {
        id: technicianHomePage

        Item {
            id: technicianHomeItem

            property var page
            property RouterController controller

            TechnicianHomeScreen {
                anchors.fill: parent
                viewModel: root.app.createTechnicianHomeViewModel(technicianHomeItem)
                controller: technicianHomeItem.controller
            }
        }
    }

    Component {
        id: clientPortalPage

        Item {
            id: clientPortalItem

            property var page
            property RouterController controller
            readonly property StackView innerStack: clientPortalShell.innerStack

            ClientPortalShellScreen {
                id: clientPortalShell
                anchors.fill: parent
                controller: clientPortalItem.controller
                viewModel: root.app.createClientPortalShellViewModel(clientPortalItem, clientPortalItem.page.id)
            }
        }
    }

    Component.onCompleted: root.app.attachWindow(root.Window.window)
}
