#pragma once

class QByteArray;
class QDateTime;
class QSize;

// Where the real-program tests make the clock fail or hear what it does. The program is linked
// with one of two implementations: the tested clock with the hooks (testhooks.cpp), which act on
// environment variables, and the installed clock with hooks that do nothing (nohooks.cpp). The
// rest of the program is the same objects in both.
//
// What the clock does is appended, a line each, to the file named by ORVANTA_TEST_TRACE, so that
// the tests wait for the clock's own news instead of waiting for its window to stay still a while:
//   date 2026-03-14T23:30:00    the date was written into the date windows, for this local time
//   width rests W H             the width rule looked at this outer size and asks for nothing
//   width asks W H NEW_W        it asked for another outer width
//   width waits                 it put off looking while a pointer button is held
//   width waits for a step      it put off looking for the next step of an interactive resize
//   width unanswered            the window manager sent nothing within the answer limit; the rule
//                               asks again later, four times, then takes the size it has as
//                               imposed, though an answer may still come
//   phase NAME                  the width rule went into this phase ("at rest", "awaiting an
//                               answer", "unanswered 2 times": widthrule::phaseName)
//   hands W H                   a tick drew the hands for this client size
//   menu waits for the focus    a right click came while another window had the keyboard focus
//   menu shown                  the context menu was asked to open
//   menu hidden                 it closed
//   menu hidden, reopens        it closed as the application went inactive, and opens again
namespace orvanta::testhooks {

// Whether ORVANTA_TEST_FAULT names this place ("startup", "tick").
bool faultRequested(const char *where);

void dateWritten(const QDateTime &now);
void widthRuleRests(const QSize &outer);
void widthRuleAsks(const QSize &outer, int width);
void widthRuleWaits();
void widthRuleWaitsForStep();
void widthRuleUnanswered();
void widthRulePhase(const QByteArray &phase);
void handsDrawn(const QSize &client);
void menuWaitsForFocus();
void menuShown();
void menuHidden(bool reopens);

} // namespace orvanta::testhooks
