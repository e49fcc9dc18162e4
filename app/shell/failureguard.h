#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace orvanta {

// The application title: caption of every error box the event loop shows, and the name desktops
// list the program under. The clock window has a caption of its own.
QString applicationTitle();

// Shows a failure raised inside an event handler in an application-modal error box captioned with
// the application title; the program then goes on with its next event. While one box is open, a
// further failure is written to stderr instead of stacking another box on top of it.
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

// The box for a failure while the main window is created: caption "Erreur de l'application", no
// owner, modal for the whole program. Returns when the user has pressed OK.
void reportStartupFailure(std::exception_ptr failure) noexcept;

} // namespace orvanta
