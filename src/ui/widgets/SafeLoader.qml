import QtQuick

// A Loader that shows the BuildErrorBox in place of a part that fails to build, so the rest of
// the screen keeps working.
Loader {
    id: loader
    property bool failed: status === Loader.Error

    BuildErrorBox {
        anchors.fill: parent
        visible: loader.failed
    }
}
