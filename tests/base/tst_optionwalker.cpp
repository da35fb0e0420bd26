#include "base/OptionWalker.h"

#include <QObject>
#include <QTest>

// The one walker every command line is read with: each form of option, the
// error texts, words among options and the two early ends.
class TestOptionWalker : public QObject {
    Q_OBJECT
private slots:
    void walks_data();
    void walks();
};

void TestOptionWalker::walks_data() {
    QTest::addColumn<QString>("mode"); // strict, words or stop
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("taken"); // what the table's callbacks saw, in order
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("end");

    QTest::newRow("flag and values in order")
        << "strict" << QStringList{"-v", "1", "--flag", "-v", "2"} << ""
        << QStringList{"-v=1", "--flag", "-v=2"} << QStringList{} << 5;
    // A focus step is a value that begins with "-".
    QTest::newRow("value beginning with a dash")
        << "strict" << QStringList{"-v", "-3"} << "" << QStringList{"-v=-3"} << QStringList{} << 2;
    QTest::newRow("value missing") << "strict" << QStringList{"--flag", "-v"} << "-v needs a value"
                                   << QStringList{"--flag"} << QStringList{} << 1;
    QTest::newRow("value missing, own text")
        << "strict" << QStringList{"--box"} << "--box needs an address" << QStringList{}
        << QStringList{} << 0;
    QTest::newRow("unknown option")
        << "strict" << QStringList{"--flag", "--nope", "--flag"} << "unknown argument --nope"
        << QStringList{"--flag"} << QStringList{} << 1;
    QTest::newRow("word where only options go")
        << "strict" << QStringList{"entry"} << "unknown argument entry" << QStringList{}
        << QStringList{} << 0;
    QTest::newRow("value's own error ends the walk")
        << "strict" << QStringList{"--check", "bad", "--flag"} << "bad value bad"
        << QStringList{"--check=bad"} << QStringList{} << 1;

    QTest::newRow("once-only option given twice")
        << "strict" << QStringList{"--opt", "a", "--flag", "--opt"} << "--opt given twice"
        << QStringList{"--opt=a", "--flag"} << QStringList{} << 3;
    QTest::newRow("joined value") << "strict" << QStringList{"--box=10.0.0.1:11001", "--box", "h"}
                                  << "" << QStringList{"--box=10.0.0.1:11001", "--box=h"}
                                  << QStringList{} << 3;
    QTest::newRow("joined value, empty")
        << "strict" << QStringList{"--box="} << "" << QStringList{"--box="} << QStringList{} << 1;
    QTest::newRow("name that only begins like an option")
        << "strict" << QStringList{"--boxes"} << "unknown argument --boxes" << QStringList{}
        << QStringList{} << 0;
    QTest::newRow("joined-only value")
        << "strict" << QStringList{"--demo", "--demo=nikon"} << ""
        << QStringList{"--demo", "--demo=nikon"} << QStringList{} << 2;
    QTest::newRow("joined-only value never takes the next word")
        << "words" << QStringList{"--demo", "nikon"} << "" << QStringList{"--demo"}
        << QStringList{"nikon"} << 2;

    QTest::newRow("optional value taken") << "strict" << QStringList{"--opt", "dir"} << ""
                                          << QStringList{"--opt=dir"} << QStringList{} << 2;
    QTest::newRow("optional value before an option")
        << "strict" << QStringList{"--opt", "--flag"} << "" << QStringList{"--opt", "--flag"}
        << QStringList{} << 2;
    QTest::newRow("optional value at the end")
        << "strict" << QStringList{"--flag", "--opt"} << "" << QStringList{"--flag", "--opt"}
        << QStringList{} << 2;

    QTest::newRow("words among options")
        << "words" << QStringList{"a", "--flag", "-", "-v", "x", "b"} << ""
        << QStringList{"--flag", "-v=x"} << QStringList{"a", "-", "b"} << 6;
    QTest::newRow("dash word is an unknown option")
        << "words" << QStringList{"a", "-x", "b"} << "unknown argument -x" << QStringList{}
        << QStringList{"a"} << 1;

    QTest::newRow("stop at the command") << "stop" << QStringList{"--flag", "ls", "--nope"} << ""
                                         << QStringList{"--flag"} << QStringList{} << 1;
    QTest::newRow("stop at a single-dash word")
        << "stop" << QStringList{"-x", "--flag"} << "" << QStringList{} << QStringList{} << 0;
    QTest::newRow("stop mode still refuses unknown options")
        << "stop" << QStringList{"--nope", "ls"} << "unknown argument --nope" << QStringList{}
        << QStringList{} << 0;
    // A command and its arguments: options of the table among them are its.
    QTest::newRow("group up to its end mark")
        << "strict" << QStringList{"--run", "cp", "-v", "--flag", "--", "--flag"} << ""
        << QStringList{"--run=cp -v --flag", "--flag"} << QStringList{} << 6;
    QTest::newRow("group last on the line")
        << "strict" << QStringList{"--flag", "--run", "sh", "-c"} << ""
        << QStringList{"--flag", "--run=sh -c"} << QStringList{} << 4;
    QTest::newRow("empty group") << "strict" << QStringList{"--run", "--", "--flag"}
                                 << "--run needs a value" << QStringList{} << QStringList{} << 0;
    QTest::newRow("nothing to walk")
        << "stop" << QStringList{} << "" << QStringList{} << QStringList{} << 0;

    QTest::newRow("ending option leaves the rest unread")
        << "strict" << QStringList{"--flag", "--help", "--nope", "-v"} << ""
        << QStringList{"--flag", "--help"} << QStringList{} << 2;
    QTest::newRow("error before the ending option")
        << "strict" << QStringList{"--nope", "--help"} << "unknown argument --nope" << QStringList{}
        << QStringList{} << 0;
}

void TestOptionWalker::walks() {
    QFETCH(QString, mode);
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, words);
    QFETCH(int, end);
    const QStringList expectedWords = words;
    words.clear();

    QStringList seen;
    const auto record = [&seen](const QString& name) {
        return [&seen, name](const std::optional<QString>& value) {
            seen << (value ? name + u'=' + *value : name);
            return QString();
        };
    };
    OptionWalker walker;
    walker
        .flag(u"--flag"_qs,
              [&seen] {
                  seen << u"--flag"_qs;
                  return QString();
              })
        .value(u"-v"_qs, [record](const QString& value) { return record(u"-v"_qs)(value); })
        .value(u"--box"_qs, [record](const QString& value) { return record(u"--box"_qs)(value); })
        .joined()
        .needs(u"--box needs an address"_qs)
        .joinedValue(u"--demo"_qs, record(u"--demo"_qs))
        .optionalValue(u"--opt"_qs, record(u"--opt"_qs))
        .once()
        .value(u"--check"_qs,
               [&seen](const QString& value) {
                   seen << u"--check="_qs + value;
                   return value == u"bad" ? u"bad value "_qs + value : QString();
               })
        .group(u"--run"_qs,
               [&seen](const QStringList& words) {
                   seen << u"--run="_qs + words.join(u' ');
                   return QString();
               })
        .flag(u"--help"_qs,
              [&seen] {
                  seen << u"--help"_qs;
                  return QString();
              })
        .ends();
    if (mode == u"words")
        walker.words(&words);
    else if (mode == u"stop")
        walker.stopAtWord();

    qsizetype at = -1;
    QCOMPARE(walker.walk(args, 0, &at), error);
    QCOMPARE(seen, taken);
    QCOMPARE(words, expectedWords);
    QCOMPARE(at, qsizetype(end));
}

QTEST_GUILESS_MAIN(TestOptionWalker)
#include "tst_optionwalker.moc"
