// A test program whose functions throw: run by the test "testmain_exception"
// (tests/support/CMakeLists.txt), which reads its report. Each throwing
// function must fail on its own, and the program must go on to the next one
// and end normally.
#include "support/testmain.h"

#include <stdexcept>

class TestThrowingFunctions : public QObject
{
    Q_OBJECT

    int m_cleanups = 0;

private slots:
    void cleanup() { ++m_cleanups; }

    void failureEscapes() { throw Failure(QStringLiteral("Cannot open file x")); }

    void standardExceptionEscapes() { throw std::runtime_error("no such row"); }

    // cleanup() ran after each of the two functions above.
    void laterFunctionRuns() { QCOMPARE(m_cleanups, 2); }
};

TALVIR_GUILESS_TEST_MAIN(TestThrowingFunctions)
#include "throwingtests.moc"
