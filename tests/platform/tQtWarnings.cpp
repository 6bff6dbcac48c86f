// The rule every test program runs under: a Qt warning fails the test that printed it, unless the test
// declared it. Checked here once, through gtest's own failure capture.

#include "QtWarnings.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtGlobal>

TEST(QtWarningsTest, AnUndeclaredWarningFailsTheTestAndADeclaredOneIsTaken)
{
    EXPECT_NONFATAL_FAILURE(qWarning("stray warning"), "Qt printed: stray warning");
    EXPECT_NONFATAL_FAILURE(qCritical("stray critical"), "Qt printed: stray critical");

    TExpectQtWarning expected(QStringLiteral("provoked"));
    qWarning("a provoked warning");
    EXPECT_EQ(expected.Seen, 1);
    EXPECT_NONFATAL_FAILURE(qWarning("another one"), "Qt printed: another one");
}

TEST(QtWarningsTest, ADeclaredWarningThatNeverCameFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE({ TExpectQtWarning expected(QStringLiteral("never")); },
                            "Qt printed no warning containing \"never\"");
}
