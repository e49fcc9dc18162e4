#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace orvanta {

// The application title: caption of every error box the event loop shows, and the name desktops
// list the program under. The clock window has a caption of its own.
QString applicationTitle();

// Reports a failure raised inside an event handler: once control is back in the event loop, an
// application-modal error box captioned with the application title shows it, and the program then
// goes on with its next event. The box is never opened inside the handler, which may be painting
// or resizing and must not run an event loop of its own. From the failure until its box is
// answered, further failures are written to stderr instead of opening more boxes.
void reportHandlerFailure(std::exception_ptr failure) noexcept;

// The one exception boundary between our handlers and Qt: no exception may travel through Qt code,
// so every handler Qt calls runs inside this.
template<typename Handler>
void guarded(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportHandlerFailure(std::current_exception());
    }
}

// A handler for connect() or a direct call: the receiver's member function, run inside guarded().
// Whatever the member returns is dropped; a signal's arguments are passed on.
template<typename Receiver, typename Owner, typename Result, typename... Args>
auto guard(Receiver *receiver, Result (Owner::*handler)(Args...))
{
    return [receiver, handler](Args... args) {
        guarded([&] { (receiver->*handler)(std::forward<Args>(args)...); });
    };
}

// The same for a callable of no arguments, which may keep state of its own between calls.
template<typename Handler>
auto guard(Handler handler)
{
    return [handler = std::move(handler)]() mutable { guarded(handler); };
}

// The box for a failure while the main window is created: caption "Erreur de l'application", no
// owner, modal for the whole program. Returns when the user has pressed OK.
void reportStartupFailure(std::exception_ptr failure) noexcept;

} // namespace orvanta
