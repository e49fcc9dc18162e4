/*
 * Turns whatever was thrown into text for an error box or stderr. A Failure stores its message and
 * the module offset of the code constructing it; describeFailure later rethrows the exception to
 * read them back, or derives substitutes for other types. The start-up text combines all of these,
 * while the event loop's uses the message alone.
 */
#include "shell/failure.h"

#include <QByteArray>

#include <cstdint>
#include <typeinfo>

#if defined(__GNUC__)
#include <cxxabi.h>
#include <cstdlib>
#endif
#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace orvanta {

namespace {

// Offset of a code address within the module that holds it, so the value is stable from run to
// run despite address-space randomisation.
quintptr moduleOffset(const void *code)
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    if (dladdr(code, &info) != 0 && info.dli_fbase)
        return reinterpret_cast<quintptr>(code) - reinterpret_cast<quintptr>(info.dli_fbase);
#endif
    return reinterpret_cast<quintptr>(code);
}

QString typeName(const std::type_info &type)
{
#if defined(__GNUC__)
    int status = 0;
    // The returned buffer is malloc'ed and belongs to the caller, hence std::free.
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && demangled) {
        QString name = QString::fromUtf8(demangled);
        std::free(demangled);
        return name;
    }
#endif
    return QString::fromUtf8(type.name());
}

} // namespace

#if defined(__GNUC__)
// Inlined, the constructor would read the return address of the function constructing the Failure,
// not an address inside it.
__attribute__((noinline))
#endif
Failure::Failure(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toStdString())
#if defined(__GNUC__)
    , m_address(moduleOffset(__builtin_return_address(0)))
#else
    , m_address(0)
#endif
{
}

QString withEventLoopFullStop(const QString &message)
{
    if (message.isEmpty())
        return message;
    // A surrogate pair is taken whole so that it converts to valid UTF-8. "?" (0x3F) and "é"
    // (first byte 0xC3) gain a stop; "!" (0x21) does not.
    const QByteArray lastCharacter =
        message.right(message.back().isLowSurrogate() ? 2 : 1).toUtf8();
    return static_cast<unsigned char>(lastCharacter.front()) > '.' ? message + u'.' : message;
}

QString withStartupFullStop(const QString &message)
{
    if (message.isEmpty() || message.endsWith(u'.'))
        return message;
    return message + u'.';
}

QString startupFailureText(const QString &kindName, const QString &moduleName, quintptr address,
                           const QString &message)
{
    // Keeps the low 32 bits, zero-padded: 0x1a2b gives "00001A2B".
    const QString where = QStringLiteral("%1").arg(quint32(address), 8, 16, QChar(u'0')).toUpper();
    // One arg() call fills all four places, so a "%1" inside the message stays literal.
    return QStringLiteral("Exception %1 dans le module %2 à %3.\n%4")
        .arg(kindName, moduleName, where, withStartupFullStop(message));
}

// The pointer must not be null, as std::rethrow_exception requires. Failure is caught before its
// base std::exception, which would otherwise take it.
FailureDescription describeFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Failure &e) {
        return {e.message(), QString::fromLatin1(e.kindName()), e.address()};
    } catch (const std::exception &e) {
        return {QString::fromUtf8(e.what()), typeName(typeid(e)),
                moduleOffset(reinterpret_cast<const void *>(&describeFailure))};
    } catch (...) {
        return {QString(), QStringLiteral("Exception"),
                moduleOffset(reinterpret_cast<const void *>(&describeFailure))};
    }
}

} // namespace orvanta
