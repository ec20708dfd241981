import QtQuick

Rectangle {
    width: 6
    height: 6
    radius: 3
}
