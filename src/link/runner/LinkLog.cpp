#include "link/runner/LinkLog.h"

Q_LOGGING_CATEGORY(lcLink, "zuno.link", QtWarningMsg)
