import QtQuick

// A loader that makes a view of this module from its file (`view`, as
// "SettingsPage.qml"), with `properties` as the view's first values; a value
// made with Qt.binding stays a binding. A view named inline in a file has
// its types, and those of all it holds, read and compiled when that file
// loads; named by file, they are read when the view is first made, so the
// window's start reads only what its first frame shows. The values are
// kept, so the view is made alike each time the loader becomes active.
Loader {
    property string view
    property var properties: ({})

    Component.onCompleted: {
        if (view.length > 0)
            setSource(Qt.resolvedUrl(view), properties);
    }
}
