#pragma once

#include "platform/core/MemoryUserDefaults.h"

#include <QApplication>
#include <memory>

namespace hn::test {

// The one application object of a UI test program, made on first use. The
// standard user defaults become an in-memory store, so no test reads or
// writes the real user's settings (the text lookup reads the language there).
inline QApplication& uiTestApp() {
    static QApplication* app = [] {
        static int argc = 1;
        static char name[] = "hn_ui_tests";
        static char* argv[] = {name, nullptr};
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace hn::test
