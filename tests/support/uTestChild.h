#pragma once
// Child<T>(parent, "name"): how tests and benchmarks reach a view's controls. Views keep their controls
// private and give each an object name; a test asks for the one child of that name and type. None, or more
// than one, is a broken fixture and stops the test at the caller's line: in a QtTest function the failure is
// recorded with the message before the exception ends the run; elsewhere the exception carries it with the place. (The
// caller's place comes from the compiler builtins: clang-tidy's clang lacks std::source_location with this
// standard library.)

#include <QList>
#include <QObject>
#include <QString>

#include <stdexcept>

#ifdef QT_TESTLIB_LIB
#include <QTest>
#endif

class ETestChildNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void FailTestChild(const QString& AMessage, const char* AFile, int ALine) {
#ifdef QT_TESTLIB_LIB
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(AMessage), AFile, ALine);
#endif
    throw ETestChildNotFound(
        QStringLiteral("%1:%2: %3").arg(QString::fromUtf8(AFile)).arg(ALine).arg(AMessage).toStdString());
}

template <typename T>
T* Child(const QObject& AParent, const char* AName, const char* AFile = __builtin_FILE(),
         int ALine = __builtin_LINE()) {
    const QList<T*> found = AParent.findChildren<T*>(QString::fromLatin1(AName));
    if (found.size() == 1)
        return found.front();
    FailTestChild(QStringLiteral("%1 \"%2\" has %3 children of type %4 named \"%5\" (one expected)")
                      .arg(QString::fromLatin1(AParent.metaObject()->className()), AParent.objectName())
                      .arg(found.size())
                      .arg(QString::fromLatin1(T::staticMetaObject.className()), QString::fromLatin1(AName)),
                  AFile, ALine);
}
