// A screen's bindings to a view model's ProviderProperty: the busy indicator
// follows `loading`, the label `value`, the error line `hasError` and `error`.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest

Item {
    id: screen
    width: 320
    height: 200
    Material.theme: Material.Light

    Column {
        BusyIndicator {
            id: busy
            running: viewModel.greeting.loading
        }
        Label {
            id: greeting
            text: viewModel.greeting.hasValue ? viewModel.greeting.value : ""
        }
        Label {
            id: problem
            visible: viewModel.greeting.hasError
            text: viewModel.greeting.error
        }
    }

    TestCase {
        name: "ProviderProperty"
        when: windowShown

        function test_bindingsFollowTheProvider() {
            compare(styleName, "Material")
            verify(busy.running)
            compare(greeting.text, "")
            verify(!problem.visible)

            viewModel.deliver("Buongiorno")
            verify(!busy.running)
            compare(greeting.text, "Buongiorno")

            viewModel.fail("offline")
            verify(problem.visible)
            compare(problem.text, "offline")
            compare(greeting.text, "Buongiorno") // the last value stays on screen

            viewModel.deliver("Buonasera")
            verify(!problem.visible)
            compare(greeting.text, "Buonasera")

            waitForRendering(screen)
            const image = grabImage(greeting)
            verify(image.width > 0 && image.height > 0)
        }
    }
}
