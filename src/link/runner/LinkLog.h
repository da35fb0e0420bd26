#pragma once

#include <QLoggingCategory>

// "zuno.link": one line per request ("-=-sent:...") and the link's
// diagnostics. Only its warnings print by default: live view alone sends
// hundreds of requests a second. QT_LOGGING_RULES="zuno.link.info=true" or
// zuno-cli --verbose turn the rest on.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
