#pragma once

#include <QLoggingCategory>

namespace orvanta {

// What the shell writes to stderr. Named so that Qt's default output reads "orvanta: ...".
Q_DECLARE_LOGGING_CATEGORY(lcShell)

} // namespace orvanta
