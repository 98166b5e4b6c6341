pragma Singleton
import QtQuick
import QtQuick.Controls

// Every colour of every page comes from here: the Material 3 dark scheme generated from the seed
// #10C9F4 (surface set to #0B1728), and the product's own fixed colours. The scheme's "onX" roles
// are named textOnX here: QML reads a property named onX as a signal handler.
QtObject {
    readonly property color primary: "#87D1EB"
    readonly property color textOnPrimary: "#003543"
    readonly property color primaryContainer: "#004E60"
    readonly property color textOnPrimaryContainer: "#B6EBFF"
    readonly property color secondary: "#B3CAD4"
    readonly property color textOnSecondary: "#1E333B"
    readonly property color secondaryContainer: "#344A52"
    readonly property color textOnSecondaryContainer: "#CFE6F0"
    readonly property color tertiary: "#C2C3EB"
    readonly property color textOnTertiary: "#2B2E4D"
    readonly property color error: "#FFB4AB"
    readonly property color textOnError: "#690005"
    readonly property color surface: "#0B1728"
    readonly property color textOnSurface: "#DEE3E6"
    readonly property color surfaceVariant: "#40484C"
    readonly property color textOnSurfaceVariant: "#BFC8CC"
    readonly property color outline: "#8A9296"
    readonly property color outlineVariant: "#40484C"
    readonly property color surfaceContainerLow: "#171C1F"
    readonly property color surfaceContainer: "#1B2023"
    readonly property color surfaceContainerHigh: "#252B2D"
    readonly property color surfaceContainerHighest: "#303638"
    readonly property color inverseSurface: "#DEE3E6"
    readonly property color inversePrimary: "#05677E"

    readonly property color pageBackground: "#030C1C"
    readonly property color card: "#101F33"
    readonly property color input: "#111F32"
    readonly property color focusStroke: "#10C9F4"
    readonly property real focusStrokeWidth: 1.5
    readonly property real inputRadius: 14
    readonly property color errorText: "#FF7188"
    readonly property color liveBadge: "#FF425C"
    // A recording running: white on it reads at 4.5:1.
    readonly property color recording: "#C62828"
    readonly property color favorite: "#FF4D72"

    // Material 3 type scale
    readonly property int headlineMedium: 28
    readonly property int headlineSmall: 24
    readonly property int bodyLarge: 16
    readonly property int bodyMedium: 14
    readonly property int bodySmall: 12

    readonly property string iconFont: "Material Icons"

    // A text field's hint starts where its text does, after an icon the field puts in its left
    // padding. Qt 6.5 and later (Windows, Debian 13) place the Material style's hint at the
    // style's own padding, under such an icon; Qt 6.4 places it at the field's.
    function startHintAtText(field: TextField) {
        for (let i = 0; i < field.children.length; ++i) {
            const child = field.children[i]
            if (child.controlHasActiveFocus !== undefined)
                child.x = Qt.binding(() => field.leftPadding)
        }
    }
}
