#pragma once

#include <QLoggingCategory>

// "zuno.trace": the shooting flow's step-by-step traces ("Is Continuous !!!",
// "Bulb shoot start"). Off by default, as they help only someone following a
// run; QT_LOGGING_RULES="zuno.trace.info=true" or zuno-cli --verbose turn
// them on.
Q_DECLARE_LOGGING_CATEGORY(lcTrace)
