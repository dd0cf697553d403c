// The confirmation of a release's deletion: releasesDeleteTitle, the text
// with the release's platform and version, Cancel and Delete in the accent
// colour. Only Delete deletes; Cancel, Escape and a tap outside keep the
// release. The dialog goes once it has closed.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

ConfirmationDialog {
    id: root

    required property ReleaseTilesViewModel viewModel
    required property var releaseId

    objectName: "releaseDeleteDialog"
    texts: viewModel.tr
    title: viewModel.tr.releasesDeleteTitle
    // Told again when the language changes (tr's change).
    message: viewModel.tr ? viewModel.deleteBody(releaseId) : ""
    destructive: true
    confirmColor: AppTheme.accentOrange

    onAccepted: viewModel.deleteRelease(releaseId)
    onClosed: destroy()
}
