import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ondril.Ui
import Ondril.App

// The language-and-look frame: the theme of the settings' mode, mirrored for right-to-left
// languages, with the root view inside.
Item {
    id: frame
    objectName: "localised"

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.foreground
    LayoutMirroring.enabled: Texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    Binding {
        target: Theme
        property: "dark"
        value: App.dark
    }
    AnimatedLook {
        id: look
        dark: App.dark
        Component.onCompleted: Theme.animated = look
        Component.onDestruction: Theme.animated = null
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    Root {
        anchors.fill: parent
        focus: true
        session: App.session
    }
}
