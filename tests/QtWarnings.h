// Every test program fails a test that makes Qt print a warning. A test that provokes one on purpose
// declares it for a scope: the warning is then taken, and the test fails if none was printed.

#pragma once

#include <QString>

class TExpectQtWarning {
public:
    // Takes every warning whose text contains `pattern`.
    explicit TExpectQtWarning(QString pattern);
    ~TExpectQtWarning();
    TExpectQtWarning(const TExpectQtWarning&) = delete;
    TExpectQtWarning& operator=(const TExpectQtWarning&) = delete;

    const QString Pattern;
    int Seen = 0;
};
