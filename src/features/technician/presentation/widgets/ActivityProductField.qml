// The product of a tile with its discharge line: a thin progress bar while
// the stock loads, warehouseError on a failure, else the product search
// field (the company's stock, the tile's product, the activity's targeted
// products first when an activity is given) and, when the article is known,
// the italic grey line of what one discharge takes.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Technician

ColumnLayout {
    id: root

    required property InterventionScreenViewModel screen
    required property ActivityProduct product
    // The activity by name; "" for a custom activity (no targets).
    property string activity
    property bool showDischarge: true
    signal selected(string articleCode)

    spacing: 6

    ProgressBar {
        Layout.fillWidth: true
        visible: !root.screen.stockItems.hasValue && !root.screen.stockItems.hasError
        indeterminate: true
        Material.accent: AppTheme.navy
    }
    Label {
        Layout.fillWidth: true
        visible: root.screen.stockItems.hasError && !root.screen.stockItems.hasValue
        text: root.screen.stockItems.error
        color: AppTheme.error
        wrapMode: Text.WordWrap
    }
    Loader {
        objectName: "productFieldLoader"
        Layout.fillWidth: true
        active: root.screen.stockItems.hasValue && root.product.loaded
        visible: active
        sourceComponent: ProductSearchField {
            texts: root.screen.tr
            items: root.screen.stockItems.value
            targets: root.activity !== "" && root.screen.articleTargets.hasValue ? root.screen.articleTargets.value : ({})
            activity: root.activity
            selectedArticleCode: root.product.articleCode
            initialText: root.product.articleName
            onSelected: code => root.selected(code)
        }
    }
    Label {
        objectName: "dischargeLine"
        Layout.fillWidth: true
        visible: root.showDischarge && root.product.known
        text: root.product.dischargeText
        wrapMode: Text.WordWrap
        font.italic: true
        font.pixelSize: 12
        color: AppTheme.onSurfaceVariant
    }
}
