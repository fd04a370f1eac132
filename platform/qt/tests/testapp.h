#pragma once

#include <QApplication>

namespace kv::test {

// The one application object of a test program, whichever test needs it
// first (inline, so every source file shares the same one).
inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "kv_platform_qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace kv::test
