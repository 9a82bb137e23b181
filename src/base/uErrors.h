#pragma once
// The general error class of the system: every failure the user may see carries a German message.

#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The German message of any error: an Exception's own message, otherwise what() read as UTF-8.
inline QString ExceptionText(const std::exception& AError) {
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Failures of file and folder operations (the operating system's message is included).
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A text that should hold a number or a date does not.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A broken internal promise (a programming error), with the source unit in the message.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// Raises EAssertionFailed with "<message> (<unit>)" when the condition does not hold.
#define TAVOLIND_ASSERT(cond, message)                                                                                 \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            throw EAssertionFailed(                                                                                    \
                QStringLiteral("%1 (%2, Zeile %3)").arg(QString(message), QStringLiteral(__FILE__)).arg(__LINE__));    \
    } while (false)
