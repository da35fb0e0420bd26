#pragma once

#include <QLoggingCategory>

// "zuno.link": one line per request ("-=-sent:...") and the link's diagnostics.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
