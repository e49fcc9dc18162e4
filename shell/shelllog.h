#pragma once

#include <QLoggingCategory>

namespace orvanta {

// What the shell writes to stderr, named by its layer as the program's other layers would name
// theirs ("orvanta.clock", "orvanta.about"); Qt's default output reads "orvanta.shell: ...".
// Warnings and worse are on by default, so a failure that cannot have its box is still seen.
Q_DECLARE_LOGGING_CATEGORY(lcShell)

} // namespace orvanta
