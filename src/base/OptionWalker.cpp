/*
 * Builds a table of command-line options through chained calls, then reads the arguments against
 * it from left to right. Each adding call appends one entry and the modifiers after it change the
 * last entry, so a modifier needs an option added before it. The walk looks each argument up,
 * gathers its value in the way its form asks, and hands that to the entry's callback, where a
 * non-empty text stops everything. Pointers given as targets are written during the walk and must
 * still be valid then.
 */
#include "base/OptionWalker.h"

OptionWalker& OptionWalker::flag(const QString& name, std::function<QString()> on) {
    return add(name, Form::Flag,
               [on = std::move(on)](const std::optional<QString>&) { return on(); });
}

OptionWalker& OptionWalker::flag(const QString& name, bool* set) {
    return flag(name, [set] {
        *set = true;
        return QString();
    });
}

// The dereference relies on the walk, which reports a missing value before it would call a Value
// option without one.
OptionWalker& OptionWalker::value(const QString& name, Take take) {
    return add(name, Form::Value, [take = std::move(take)](const std::optional<QString>& value) {
        return take(*value);
    });
}

OptionWalker& OptionWalker::value(const QString& name, QString* into) {
    return value(name, [into](const QString& value) {
        *into = value;
        return QString();
    });
}

OptionWalker& OptionWalker::optionalValue(const QString& name, TakeOptional take) {
    return add(name, Form::OptionalValue, std::move(take));
}

OptionWalker& OptionWalker::joinedValue(const QString& name, TakeOptional take) {
    add(name, Form::JoinedValue, std::move(take));
    return joined();
}

// The ordinary callback stays empty because the walk calls takeGroup for this form and moves on
// before reaching take.
OptionWalker& OptionWalker::group(const QString& name,
                                  std::function<QString(const QStringList&)> take) {
    add(name, Form::Group, {});
    m_options.last().takeGroup = std::move(take);
    return *this;
}

OptionWalker& OptionWalker::joined() {
    m_options.last().joined = true;
    return *this;
}

OptionWalker& OptionWalker::needs(const QString& text) {
    m_options.last().missing = text;
    return *this;
}

OptionWalker& OptionWalker::once() {
    m_options.last().once = true;
    return *this;
}

OptionWalker& OptionWalker::ends() {
    m_options.last().ends = true;
    return *this;
}

OptionWalker& OptionWalker::words(QStringList* into) {
    m_words = into;
    return *this;
}

OptionWalker& OptionWalker::stopAtWord() {
    m_stopAtWord = true;
    return *this;
}

OptionWalker& OptionWalker::unknown(std::function<QString(const QString&)> text) {
    m_unknown = std::move(text);
    return *this;
}

// The initialiser is positional, so its order must follow the fields of Option.
OptionWalker& OptionWalker::add(const QString& name, Form form, TakeOptional take) {
    m_options.append({name, form, std::move(take), {}, false, false, false, {}});
    return *this;
}

// The first matching entry wins. With joined set on "-o", "-o=a=b" yields "a=b" and "-o=" yields
// an empty but present value, which is not a missing one.
const OptionWalker::Option* OptionWalker::find(const QString& argument,
                                               std::optional<QString>* joinedValue) const {
    for (const Option& option : m_options) {
        if (argument == option.name)
            return &option;
        if (option.joined && argument.size() > option.name.size() &&
            argument.startsWith(option.name) && argument[option.name.size()] == u'=') {
            *joinedValue = argument.mid(option.name.size() + 1);
            return &option;
        }
    }
    return nullptr;
}

QString OptionWalker::missingText(const Option& option) const {
    return option.missing.isEmpty() ? QStringLiteral("%1 needs a value").arg(option.name)
                                    : option.missing;
}

QString OptionWalker::walk(const QStringList& args, qsizetype first, qsizetype* end) const {
    qsizetype i = first;
    QList<const Option*> used;
    // Captures i by reference, so *end gets the position reached at the moment of return.
    const auto finish = [&](QString error) {
        if (end)
            *end = i;
        return error;
    };
    for (; i < args.size(); ++i) {
        const QString& argument = args[i];
        std::optional<QString> value;
        const Option* option = find(argument, &value);
        if (!option) {
            // Tested before words(), so with both set the first plain word ends the walk instead
            // of being collected.
            if (m_stopAtWord && !argument.startsWith(QLatin1String("--")))
                return finish({});
            if (m_words && (!argument.startsWith(u'-') || argument.size() == 1)) {
                *m_words << argument;
                continue;
            }
            return finish(m_unknown ? m_unknown(argument)
                                    : QStringLiteral("unknown argument %1").arg(argument));
        }
        if (option->once && used.contains(option))
            return finish(QStringLiteral("%1 given twice").arg(option->name));
        used << option;
        if (option->form == Form::Group) {
            QStringList words;
            // For "--run ls -l -- x", where "--run" is the group, this gathers "ls" and "-l"; the
            // walk resumes at "x".
            while (i + 1 < args.size() && args[i + 1] != u"--")
                words << args[++i];
            if (words.isEmpty())
                return finish(missingText(*option));
            if (i + 1 < args.size())
                ++i; // the "--" that closes the group
            if (QString error = option->takeGroup(words); !error.isEmpty())
                return finish(error);
            continue;
        }
        if (!value) {
            const bool hasNext = i + 1 < args.size();
            if (option->form == Form::Value) {
                if (!hasNext)
                    return finish(missingText(*option));
                value = args[++i];
            } else if (option->form == Form::OptionalValue && hasNext &&
                       !args[i + 1].startsWith(u'-')) {
                value = args[++i];
            }
        }
        if (QString error = option->take(value); !error.isEmpty())
            return finish(error);
        if (option->ends) {
            // Returning skips the loop's own increment, so this step puts *end past the option and
            // its value.
            ++i;
            return finish({});
        }
    }
    return finish({});
}
