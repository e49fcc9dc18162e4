#include "shell/testhooks.h"

// The installed clock: no test can reach into it.
namespace orvanta::testhooks {

bool faultRequested(const char *)
{
    return false;
}

void dateWritten(const QDateTime &) {}

void widthRuleRests(const QSize &) {}

void widthRuleAsks(const QSize &, int) {}

void widthRuleWaits() {}

void widthRuleWaitsForStep() {}

void widthRuleUnanswered() {}

void widthRulePhase(const QByteArray &) {}

void handsDrawn(const QSize &) {}

void menuWaitsForFocus() {}

void menuShown() {}

void menuHidden(bool) {}

} // namespace orvanta::testhooks
