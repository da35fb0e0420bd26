/*
 * Defines the category; QtWarningMsg keeps warnings and above enabled by default.
 */
#include "base/TraceLog.h"

Q_LOGGING_CATEGORY(lcTrace, "zuno.trace", QtWarningMsg)
