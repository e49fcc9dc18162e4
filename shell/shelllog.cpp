/*
 * Holds the one definition of the category the header declares.
 */
#include "shell/shelllog.h"

namespace orvanta {

Q_LOGGING_CATEGORY(lcShell, "orvanta.shell", QtWarningMsg)

} // namespace orvanta
