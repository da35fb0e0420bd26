/*
 * Turns command-line texts into faults and hands out those that apply to a request. parse() checks
 * the kind and its argument, add() keeps at most one fault per group for a code, and take()
 * collects one per group and uses up those marked once. Arguments stay text until take() or
 * outageTimes() converts them, so a fault added without parse() has not had its argument checked.
 * Nothing here locks, so threads sharing a plan must take turns.
 */
#include "sim/FaultPlan.h"

#include "wire/WireFormat.h"

#include <limits>

namespace {

struct KindName {
    FaultPlan::Kind kind;
    const char* name;
};

// Read in both directions, by kindName() and kindFromName(). A kind left out could not be parsed
// and would have an empty name.
constexpr KindName kKindNames[] = {
    {FaultPlan::Kind::Error, "error"},
    {FaultPlan::Kind::Unsupported, "unsupported"},
    {FaultPlan::Kind::Unknown, "unknown"},
    {FaultPlan::Kind::Silence, "silence"},
    {FaultPlan::Kind::CloseBeforeHeader, "close-header"},
    {FaultPlan::Kind::ResetMidBody, "reset"},
    {FaultPlan::Kind::BlankPadding, "blank-padding"},
    {FaultPlan::Kind::Drip, "drip"},
    {FaultPlan::Kind::ShortBody, "short-body"},
    {FaultPlan::Kind::Flood, "flood"},
    {FaultPlan::Kind::Event, "event"},
    {FaultPlan::Kind::Hold, "hold"},
    {FaultPlan::Kind::Restart, "restart"},
    {FaultPlan::Kind::WifiDrop, "wifi-drop"},
    {FaultPlan::Kind::Pause, "pause"},
};

// Applies to each outage time by itself; the error texts in argumentFits() repeat the number.
constexpr int kMaxOutageMs = 600000;

// Returns false whatever happens, so a check can report and fail in one statement; a null error
// drops the text.
bool setError(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// A non-negative decimal no larger than `maximum`.
bool isCount(const QString& text, qint64 maximum) {
    // Text that is empty, not a number or too large for 64 bits clears ok. toLongLong() would
    // accept "+5", so the sign is refused separately.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= 0 && value <= maximum && !text.startsWith(u'+');
}

// An empty argument passes for every kind and leaves the default to whoever reads it. Error takes
// any text, since its argument is a message.
bool argumentFits(FaultPlan::Kind kind, const QString& argument, QString* error) {
    using Kind = FaultPlan::Kind;
    switch (kind) {
    case Kind::Error:
        return true;
    case Kind::CloseBeforeHeader:
        // One less than the header size, so that at least one header byte is always held back.
        if (argument.isEmpty() || isCount(argument, WireFormat::kHeaderSize - 1))
            return true;
        return setError(error, QStringLiteral("close-header takes a byte count from 0 to 19"));
    case Kind::ResetMidBody:
    case Kind::ShortBody:
        if (argument.isEmpty() || isCount(argument, std::numeric_limits<int>::max()))
            return true;
        return setError(error,
                        QStringLiteral("%1 takes a byte count").arg(FaultPlan::kindName(kind)));
    case Kind::Pause:
        if (argument.isEmpty() || isCount(argument, std::numeric_limits<qint64>::max()))
            return true;
        return setError(error, QStringLiteral("pause takes a byte count"));
    case Kind::Flood:
        if (argument.isEmpty() || isCount(argument, std::numeric_limits<qint64>::max()))
            return true;
        return setError(error, QStringLiteral("flood takes a byte count"));
    case Kind::Drip:
        if (argument.isEmpty() || isCount(argument, 60000))
            return true;
        return setError(error, QStringLiteral("drip takes a delay from 0 to 60000 ms"));
    case Kind::Restart:
    case Kind::WifiDrop:
        // Uses the conversion itself as the check, so what parse() accepts is what outageTimes()
        // can read later.
        if (FaultPlan::outageTimes(FaultPlan::Fault{kind, argument, false}))
            return true;
        return setError(error, kind == Kind::Restart
                                   ? QStringLiteral("restart takes a time away from 0 to 600000 ms")
                                   : QStringLiteral("wifi-drop takes SILENT_MS,AWAY_MS, each from "
                                                    "0 to 600000"));
    case Kind::Unsupported:
    case Kind::Unknown:
    case Kind::Silence:
    case Kind::BlankPadding:
    case Kind::Event:
    case Kind::Hold:
        if (argument.isEmpty())
            return true;
        return setError(error,
                        QStringLiteral("%1 takes no argument").arg(FaultPlan::kindName(kind)));
    }
    return true;
}

} // namespace

QString FaultPlan::kindName(Kind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

// Gives nullopt both for a kind that is no outage and for an argument it cannot read.
std::optional<FaultPlan::OutageTimes> FaultPlan::outageTimes(const Fault& fault) {
    const auto time = [](const QString& text, int& into) {
        if (!isCount(text, kMaxOutageMs))
            return false;
        // Fits an int because isCount() has already limited it to 600000.
        into = text.toInt();
        return true;
    };
    OutageTimes times;
    if (fault.kind == Kind::Restart) {
        // An empty argument skips the conversion and keeps the 3000 ms default; "500" gives 0 ms
        // silent and 500 ms away.
        if (!fault.argument.isEmpty() && !time(fault.argument, times.awayMs))
            return std::nullopt;
        return times;
    }
    if (fault.kind != Kind::WifiDrop)
        return std::nullopt;
    // Replaces the struct's 0, which suits Restart. "100,5000" gives 100 ms silent and 5000 away,
    // while "100" or "1,2,3" is refused.
    times.silentMs = 2000;
    if (fault.argument.isEmpty())
        return times;
    const QStringList parts = fault.argument.split(u',');
    if (parts.size() != 2 || !time(parts.at(0), times.silentMs) || !time(parts.at(1), times.awayMs))
        return std::nullopt;
    return times;
}

std::optional<FaultPlan::Kind> FaultPlan::kindFromName(QStringView name) {
    for (const KindName& entry : kKindNames) {
        if (name == QLatin1String(entry.name))
            return entry.kind;
    }
    return std::nullopt;
}

std::optional<FaultPlan::Spec> FaultPlan::parse(QStringView text, bool once, QString* error) {
    const qsizetype equals = text.indexOf(u'=');
    // Catches both a missing equals sign, -1, and an empty code, 0.
    if (equals <= 0) {
        setError(error, QStringLiteral("expected CODE=KIND[:ARG], got \"%1\"").arg(text));
        return std::nullopt;
    }
    Spec spec;
    spec.code = text.left(equals).toString();
    const QStringView rest = text.mid(equals + 1);
    // Only the first colon splits, so a message may contain more: "*=error:a:b" has the argument
    // "a:b".
    const qsizetype colon = rest.indexOf(u':');
    const QStringView name = colon < 0 ? rest : rest.left(colon);
    const std::optional<Kind> kind = kindFromName(name);
    if (!kind) {
        setError(error, QStringLiteral("unknown fault kind \"%1\"").arg(name));
        return std::nullopt;
    }
    spec.fault.kind = *kind;
    spec.fault.once = once;
    if (colon >= 0)
        spec.fault.argument = rest.mid(colon + 1).toString();
    if (!argumentFits(*kind, spec.fault.argument, error))
        return std::nullopt;
    return spec;
}

// Two kinds in one group replace each other and kinds of different groups combine: Drip after
// Silence leaves only Drip, but Drip and Error both apply.
FaultPlan::Group FaultPlan::groupOf(Kind kind) {
    switch (kind) {
    case Kind::Error:
    case Kind::Unsupported:
    case Kind::Unknown:
        return Group::Reply;
    case Kind::BlankPadding:
        return Group::Padding;
    case Kind::Event:
        return Group::Event;
    case Kind::Hold:
    case Kind::Pause:
        return Group::Hold;
    case Kind::Restart:
    case Kind::WifiDrop:
        return Group::Outage;
    case Kind::Silence:
    case Kind::CloseBeforeHeader:
    case Kind::ResetMidBody:
    case Kind::Drip:
    case Kind::ShortBody:
    case Kind::Flood:
        return Group::Delivery;
    }
    return Group::Delivery;
}

void FaultPlan::add(const QString& code, const Fault& fault) {
    QList<Fault>& faults = m_faults[code];
    // Faults marked once and lasting ones replace each other too; other groups and other codes are
    // untouched.
    faults.removeIf([&](const Fault& f) { return groupOf(f.kind) == groupOf(fault.kind); });
    faults.append(fault);
}

void FaultPlan::clear() {
    m_faults.clear();
}

std::optional<FaultPlan::Fault> FaultPlan::takeGroup(const QString& code, Group group) {
    // The code's own faults are searched first. When one is found, a "*" fault of that group is
    // not used up, even if marked once.
    for (const QString& key : {code, QStringLiteral("*")}) {
        auto it = m_faults.find(key);
        if (it == m_faults.end())
            continue;
        QList<Fault>& faults = it.value();
        for (qsizetype i = 0; i < faults.size(); ++i) {
            if (groupOf(faults[i].kind) != group)
                continue;
            // A copy, since removeAt() would leave a reference dangling.
            const Fault fault = faults[i];
            if (fault.once) {
                faults.removeAt(i);
                // Dropping the empty list lets isEmpty() report true once all faults are used.
                // Neither the iterator nor faults may be touched after this.
                if (faults.isEmpty())
                    m_faults.erase(it);
            }
            return fault;
        }
    }
    return std::nullopt;
}

// Every group is asked on each call, so one request can use up several once faults, such as an
// error and a drip.
FaultPlan::Active FaultPlan::take(const QString& code) {
    Active active;
    active.reply = takeGroup(code, Group::Reply);
    active.delivery = takeGroup(code, Group::Delivery);
    active.blankPadding = takeGroup(code, Group::Padding).has_value();
    active.event = takeGroup(code, Group::Event).has_value();
    if (const auto hold = takeGroup(code, Group::Hold)) {
        // An empty argument converts to 0, which pauses straight after the header; -1 remains the
        // sign of no pause.
        if (hold->kind == Kind::Pause)
            active.pauseAfter = hold->argument.toLongLong();
        else
            active.hold = true;
    }
    active.outage = takeGroup(code, Group::Outage);
    return active;
}
