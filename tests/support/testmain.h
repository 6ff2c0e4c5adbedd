#pragma once

#include "common/failure.h"

#include <QMetaObject>
#include <QtTest>

#include <exception>

// QtTest's own main runs a test function straight from the class's meta-object;
// an exception that leaves the function ends the whole program (abort, exit
// 134) and the other functions never report. The test mains below run every
// function through a guard instead: an escaped exception fails that function,
// with what it carried, and the run goes on with cleanup() and the next one.
//
//   TALVIR_TEST_MAIN(TestLineList)            instead of QTEST_MAIN
//   TALVIR_GUILESS_TEST_MAIN(TestLineList)    instead of QTEST_GUILESS_MAIN
namespace TestSupport {

// The test object as QtTest sees it: the same class, whose meta-object calls
// each slot through the guard.
template<typename Test>
class ExceptionsFailTheFunction : public Test
{
public:
    const QMetaObject *metaObject() const override { return &guardedMetaObject(); }

private:
    static const QMetaObject &guardedMetaObject()
    {
        static const QMetaObject guarded = [] {
            QMetaObject copy = Test::staticMetaObject;
            copy.d.static_metacall = &callGuarded;
            return copy;
        }();
        return guarded;
    }

    static void callGuarded(QObject *object, QMetaObject::Call call, int id, void **arguments)
    {
        try {
            Test::staticMetaObject.d.static_metacall(object, call, id, arguments);
        } catch (const Failure &failure) {
            fail(QStringLiteral("Failure \"%1\"").arg(failure.message()));
        } catch (const std::exception &exception) {
            fail(QString::fromLocal8Bit(exception.what()));
        } catch (...) {
            fail(QStringLiteral("of an unknown type"));
        }
    }

    static void fail(const QString &what)
    {
        const QByteArray message = "Unexpected exception: " + what.toUtf8();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    }
};

} // namespace TestSupport

#define TALVIR_TEST_MAIN(TestObject) QTEST_MAIN(TestSupport::ExceptionsFailTheFunction<TestObject>)
#define TALVIR_GUILESS_TEST_MAIN(TestObject) \
    QTEST_GUILESS_MAIN(TestSupport::ExceptionsFailTheFunction<TestObject>)
