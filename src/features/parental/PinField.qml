import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A masked PIN box that takes digits only, at most 8, with a number pad on touch devices.
InputField {
    id: field
    echoMode: TextInput.Password
    passwordCharacter: "\u2022"
    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
    maximumLength: 8
    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,8}/ }
    font.pixelSize: 24
    font.letterSpacing: 8
}
