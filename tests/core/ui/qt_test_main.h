#pragma once
// main() of a widget test: the offscreen platform unless a display was chosen, so the binary
// runs on machines without one.
#include <QApplication>
#include <QTest>
#include <cstdlib>

#define WZ_QTEST_MAIN(TestClass)                                                                   \
    int main(int argc, char** argv) {                                                              \
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);          \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
