import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A fetched value's states: the progress view with a caption that follows the catalog's load
// progress while nothing is there yet, the content (also while a refresh runs), or the failure
// with "Try again", which loads again with a forced refresh.
Item {
    id: view
    required property Loadable loadable
    // Builds the content; it reads the value through the screen's own model.
    required property Component content
    // The screen's own loading label, e.g. "Loading channels".
    property string waitingText
    // The catalog's CatalogLoadProgress, or null.
    property var progress: null
    readonly property alias contentItem: contentLoader.item

    LoadableStatus {
        id: status
        loadable: view.loadable
        progress: view.progress
    }

    LoadingView {
        objectName: "loadableWaiting"
        anchors.fill: parent
        visible: status.mode === LoadableStatus.Waiting || status.mode === LoadableStatus.Idle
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
        active: status.mode === LoadableStatus.Content
        sourceComponent: view.content
    }

    FailureView {
        objectName: "loadableFailure"
        anchors.fill: parent
        visible: status.mode === LoadableStatus.Failed
        failure: visible && view.loadable ? view.loadable.failure : null
        onRetry: view.loadable.reload(true)
    }
}
