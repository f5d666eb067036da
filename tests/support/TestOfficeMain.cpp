// The main of the test programs that run against the test LibreOffice.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "TestOffice.h"

int main(int argc, char** argv) {
    setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc", 0);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Before the UNO runtime's own ending, which a connection left open outlives.
    tintwick::test::TestOffice::instance().stop();
    return result;
}
