#pragma once

#include <QString>

#include <exception>
#include <string>

namespace orvanta {

// The program's own failures. Each carries its message and the kind name and code address shown
// by the start-up failure box.
class Failure : public std::exception
{
public:
    explicit Failure(QString message);

    const char *what() const noexcept override { return m_utf8.c_str(); }
    const QString &message() const { return m_message; }
    virtual const char *kindName() const { return "Failure"; }
    // Where the failure was raised, as an offset into the executable where that can be found.
    quintptr address() const { return m_address; }

private:
    QString m_message;
    std::string m_utf8;
    quintptr m_address;
};

// The window system could not grant a resource (a timer, a drawing surface).
class EOutOfResources : public Failure
{
public:
    using Failure::Failure;
    const char *kindName() const override { return "EOutOfResources"; }
};

// A picture the program is built with cannot be read.
class EInvalidGraphic : public Failure
{
public:
    using Failure::Failure;
    const char *kindName() const override { return "EInvalidGraphic"; }
};

// The message box of the event loop appends a full stop unless the message is empty or its last
// character is "." or codes below it (compared as an unsigned byte, the first byte of a
// multi-byte character).
QString withEventLoopFullStop(const QString &message);

// The start-up box appends a full stop unless the message is empty or already ends in ".".
QString withStartupFullStop(const QString &message);

// The two lines of the "Erreur de l'application" box.
QString startupFailureText(const QString &kindName, const QString &moduleName, quintptr address,
                           const QString &message);

// Message, kind name and address of whatever was thrown; for foreign exceptions the kind is the
// exception's type name and the address that of the catch site's module.
struct FailureDescription
{
    QString message;
    QString kindName;
    quintptr address = 0;
};
FailureDescription describeFailure(std::exception_ptr failure);

} // namespace orvanta
