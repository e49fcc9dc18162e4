#pragma once

class QDateTime;

// Hooks by which the real-program tests make the clock fail or report what it does. They exist
// only in the test build (ORVANTA_TEST_SEAMS); in the program they compile to nothing.
namespace orvanta::testseams {

#ifdef ORVANTA_TEST_SEAMS
// Whether ORVANTA_TEST_FAULT names this place ("startup", "tick").
bool faultRequested(const char *where);
// Appends a line to the file named by ORVANTA_TEST_TRACE, so tests of long runs can count the
// writes of the date from outside.
void dateWritten(const QDateTime &now);
#else
constexpr bool faultRequested(const char *)
{
    return false;
}
inline void dateWritten(const QDateTime &) {}
#endif

} // namespace orvanta::testseams
