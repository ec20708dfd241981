import QtQuick

// A block of text the user reads and selects, or edits unless `readOnly`:
// a screen reader is given it as editable text named by `label`, with its
// content as the value, read-only where it cannot be changed. It has the
// accessible focus whenever it has the keyboard.
TextEdit {
    property string label

    Accessible.role: Accessible.EditableText
    Accessible.name: label
    Accessible.readOnly: readOnly
    Accessible.multiLine: lineCount > 1
}
