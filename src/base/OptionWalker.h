#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Reads a command line by a table of its options, built before the walk:
//
//     bool force = false;
//     QString output;
//     QStringList entries;
//     const QString error = OptionWalker()
//                               .flag(u"--force"_qs, &force)
//                               .value(u"-o"_qs, &output)
//                               .words(&entries) // ENTRY... among the options
//                               .walk(args);
//
// A new option is one more line in its command's table; `take` callbacks
// check a value and return what is wrong with it (empty when it is fine), and
// the first such text ends the walk. Without words() every argument must be
// an option; a subcommand's options are walked from after it (walk(args, 1)).
// The forms:
//   flag           NAME
//   value          NAME VALUE   the word after NAME, whatever it is (a focus
//                               step may begin with "-"); with joined() also
//                               NAME=VALUE
//   optionalValue  NAME [VALUE] the next word when it is not an option
//   joinedValue    NAME[=VALUE] the value only ever joined to the name
//   group          NAME WORD... [--]  every word up to "--" (dropped) or the
//                               end, options of the table included: a
//                               command and its arguments
// Error texts: "unknown argument NAME" (see unknown()), "NAME needs a value"
// (see needs()) and "NAME given twice" (see once()).
class OptionWalker {
public:
    using Take = std::function<QString(const QString& value)>;
    using TakeOptional = std::function<QString(const std::optional<QString>& value)>;

    OptionWalker& flag(const QString& name, std::function<QString()> on);
    OptionWalker& flag(const QString& name, bool* set);
    OptionWalker& value(const QString& name, Take take);
    OptionWalker& value(const QString& name, QString* into);
    OptionWalker& optionalValue(const QString& name, TakeOptional take);
    OptionWalker& joinedValue(const QString& name, TakeOptional take);
    OptionWalker& group(const QString& name, std::function<QString(const QStringList&)> take);

    // For the option added last: also NAME=VALUE (value options).
    OptionWalker& joined();
    // For the option added last: the error when its value is missing.
    OptionWalker& needs(const QString& text);
    // For the option added last: a second use is an error ("NAME given twice").
    OptionWalker& once();
    // For the option added last: the walk ends after it, as it does at
    // --help; what follows is not read.
    OptionWalker& ends();

    // Words that are not options (not beginning with "-", or "-" alone) are
    // collected in order instead of being unknown arguments.
    OptionWalker& words(QStringList* into);
    // The walk ends at the first argument that is not an option and does not
    // begin with "--": a command name, for the options before it.
    OptionWalker& stopAtWord();
    // The error for an argument that is no option, from the argument.
    OptionWalker& unknown(std::function<QString(const QString& argument)> text);

    // Walks args from `first`; returns the first error, or an empty text.
    // *end (when given) is where the walk ended: args.size(), the word
    // stopAtWord() stopped at, the one after an ends() option, or on an error
    // the argument at fault.
    QString walk(const QStringList& args, qsizetype first = 0, qsizetype* end = nullptr) const;

private:
    enum class Form { Flag, Value, OptionalValue, JoinedValue, Group };
    struct Option {
        QString name;
        Form form;
        TakeOptional take; // a flag gets no value
        std::function<QString(const QStringList&)> takeGroup;
        bool joined = false;
        bool ends = false;
        bool once = false;
        QString missing;
    };

    OptionWalker& add(const QString& name, Form form, TakeOptional take);
    // The option `argument` names, with the value joined to it if any.
    const Option* find(const QString& argument, std::optional<QString>* joinedValue) const;
    QString missingText(const Option& option) const;

    QList<Option> m_options;
    QStringList* m_words = nullptr;
    bool m_stopAtWord = false;
    std::function<QString(const QString&)> m_unknown;
};
