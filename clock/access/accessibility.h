#pragma once

class TFmontre1;

namespace orvanta {

// What assistive technology gets of the clock, through Qt's accessibility bridge:
// - the clock window as a window named by its caption, with one child, the face: an image whose
//   name is the time it shows to the minute, in the user's locale, and whose description is the
//   date its date windows show (weekday and day of the month);
// - the face's "show menu" action, which opens the context menu at the dial's centre, whose items
//   are pressed as a click chooses them: the menu closes, then the item's command runs;
// - news of each new minute (a name change), and of each new date (a description change).
// Nothing of it runs while no assistive technology listens: Qt asks for the interfaces only
// then, and the news of a minute stops at QAccessible::isActive().
//
// Call once per clock window, before the event loop runs.
void makeAccessible(TFmontre1 &window);

} // namespace orvanta
