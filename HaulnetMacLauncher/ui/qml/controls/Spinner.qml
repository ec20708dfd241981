import QtQuick
import Haulnet

// A small progress spinner in one colour: a three-quarter arc that turns.
Icon {
    id: spinner
    symbol: "spinner.arc"
    size: 14

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.visible
    }
}
