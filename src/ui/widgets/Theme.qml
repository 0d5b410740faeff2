pragma Singleton
import QtQuick
import Ondril.Ui

// The current look for every screen. The frame sets `dark` from the settings and may hand in an
// `animated` item whose colours follow the chosen theme with a cross-fade (a singleton cannot
// hold Behaviors itself on Qt 6.4).
QtObject {
    property bool dark: true
    property QtObject animated: null
    readonly property AppTheme current: dark ? Themes.dark : Themes.light

    readonly property color primary: animated ? animated.primary : current.primary
    readonly property color primaryForeground: current.primaryForeground
    readonly property color error: animated ? animated.error : current.error
    readonly property color errorForeground: current.errorForeground
    readonly property color surface: animated ? animated.surface : current.surface
    readonly property color foreground: animated ? animated.foreground : current.foreground
    readonly property color muted: animated ? animated.muted : current.mutedForeground
    readonly property color cardFill: animated ? animated.cardFill : current.cardFill
    readonly property color inputFill: animated ? animated.inputFill : current.inputFill
    readonly property color divider: animated ? animated.divider : current.divider
    // Dialogs and sheets.
    readonly property color containerHigh: current.surfaceContainerHigh
    readonly property color inverseSurface: current.inverseSurface
    readonly property color inverseForeground: current.inverseForeground
    readonly property color inversePrimary: current.inversePrimary
    readonly property color containerHighest: animated ? animated.containerHighest : current.surfaceContainerHighest

    readonly property int changeMs: current.themeChangeMs
    readonly property int focusMs: current.focusMs
    readonly property int radius: current.cornerRadius
    readonly property int buttonHeight: current.buttonHeight
    readonly property int titleSize: current.titleSize
    // Font.DemiBold is weight 600.
    readonly property int titleWeight: Font.DemiBold
    readonly property int inputPaddingH: current.inputPaddingH
    readonly property int inputPaddingV: current.inputPaddingV
    readonly property string iconFont: "Material Icons"
}
