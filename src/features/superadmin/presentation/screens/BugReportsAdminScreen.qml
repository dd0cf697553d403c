import QtQuick

// A section of the operator's console.
Item {
    id: root

    required property var viewModel
}
