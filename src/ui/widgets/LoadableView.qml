import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A fetched value's states: the progress view with a caption that follows the catalog's load
// progress while nothing is there yet, the content (also while a refresh runs), or the failure
// with "Try again", which loads again with a forced refresh. A screen with something worth showing
// before the value is there (what the last visit kept) sets `previewing`: the content shows with a
// thin progress bar above it instead of the waiting view.
Item {
    id: view
    required property Loadable loadable
    // Builds the content; it reads the value through the screen's own model.
    required property Component content
    // The screen's own loading label, e.g. "Loading channels".
    property string waitingText
    // The catalog's CatalogLoadProgress, or null.
    property var progress: null
    property bool previewing: false
    readonly property alias contentItem: contentLoader.item

    LoadableStatus {
        id: status
        loadable: view.loadable
        progress: view.progress
    }

    readonly property bool waiting: status.mode === LoadableStatus.Waiting || status.mode === LoadableStatus.Idle
    property bool previewed: false
    onPreviewingChanged: if (previewing) previewed = true
    Component.onCompleted: if (previewing) previewed = true

    LoadingView {
        objectName: "loadableWaiting"
        anchors.fill: parent
        visible: view.waiting && !view.previewing
        label: {
            if (status.mode !== LoadableStatus.Waiting)
                return ""
            Texts.code
            return status.captionKey.length > 0 ? Texts.t(status.captionKey, status.captionValues) : view.waitingText
        }
        fraction: status.fraction
    }

    Loader {
        id: contentLoader
        objectName: "loadableContent"
        anchors.fill: parent
        // Content shown early stays made until the value comes: the screen may stop previewing a
        // moment before this view learns the value is there, and making it again would lose its place.
        active: status.mode === LoadableStatus.Content || (view.waiting && view.previewed)
        visible: status.mode === LoadableStatus.Content || (view.waiting && view.previewing)
        sourceComponent: view.content
    }

    ProgressBar {
        objectName: "loadablePreviewProgress"
        width: parent.width
        visible: view.waiting && view.previewing
        // Never the endless kind: its animation would redraw the window while the load needs the time.
        value: Math.max(0, status.fraction)
    }

    FailureView {
        objectName: "loadableFailure"
        anchors.fill: parent
        visible: status.mode === LoadableStatus.Failed
        failure: visible && view.loadable ? view.loadable.failure : null
        onRetry: view.loadable.reload(true)
    }
}
