import QtQuick

// A text that tells the user something. A screen reader is given its words
// as static text, or as a heading with `heading` set; an empty one is left
// out. Words that only show a control's name stay a plain Text inside the
// control, which carries them as its accessible name.
Text {
    property bool heading: false

    // Plain unless a use says otherwise: shown words are never read as markup.
    textFormat: Text.PlainText
    Accessible.role: heading ? Accessible.Heading : Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: text.length === 0
}
