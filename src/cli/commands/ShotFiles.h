#pragma once

#include "base/OptionWalker.h"
#include "cli/CliCommand.h"
#include "programs/ShootingProgram.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The card files of a program's own shots, for its --download. What the box
// announced up to the series' first release belongs to something else (a
// job that had just ended, an earlier capture) and is set aside; the
// pictures announced after it are the shots', matched to them in order (a
// JPEG and its RAW file, same name, are one picture).
class ShotFiles : public std::enable_shared_from_this<ShotFiles> {
public:
    static constexpr int kDefaultWaitSeconds = 60;

    struct Shot {
        int number = 0;
        // The card entries matched to the shot; empty when none came.
        QStringList entries;
        // No picture came within the wait: a failed shot.
        bool missing = false;
        QStringList saved;
        QStringList notSaved;
        // The first failure's exit code (each failure printed).
        int exitCode = CliOutput::Success;
    };
    using Saved = std::function<void(const Shot& shot)>;

    // The value of "--wait S" (whole seconds, at least one) into `seconds`;
    // what is wrong with it, or nothing.
    static QString readWait(const QString& value, int& seconds);
    // A program's "--download DIR" and "--wait S" (which goes with it; the
    // caller checks that) into `folder`, `seconds` and `waitGiven`.
    static void addDownloadOptions(OptionWalker& walker, QString* folder, int* seconds,
                                   bool* waitGiven);

    static std::shared_ptr<ShotFiles> create(const CliContext& context, const QString& folder,
                                             int waitSeconds);

    // Called as the first release is asked for, before it is: the link
    // serves in order, so this fetch of the announcements comes before it.
    void setAside();
    // Waits (up to the wait; once a wait has run out, for one fetch only) for
    // the next shot's picture, then saves its files.
    void saveNext(Saved saved);

    int waitSeconds() const { return m_waitSeconds; }
    // The end as the report tells it: a shot whose picture never came is
    // not taken, and a completed series with one has failed.
    ProgramEnd endWithout(ProgramEnd end, const QList<int>& missing, const QString& noun) const;

private:
    ShotFiles(const CliContext& context, const QString& folder, int waitSeconds);

    void poll();
    void announced(const QStringList& entries);
    void save();

    enum class Aside { NotAsked, Asking, Done };

    CliContext m_context;
    QString m_folder;
    int m_waitSeconds;
    Aside m_aside = Aside::NotAsked;
    // The setting aside failed: its exit code; the series' files cannot be
    // told from others.
    int m_asideFailure = CliOutput::Success;
    // Pictures announced since the first release, in order: their entries
    // and the name they share without the extension.
    QList<std::pair<QString, QStringList>> m_pictures;
    qsizetype m_next = 0;
    bool m_waitOver = false;
    Saved m_saved;
    Shot m_shot;
    QElapsedTimer m_clock;
};
