#pragma once

#include "cli/CliCommand.h"
#include "session/HookRunner.h"
#include "session/SessionSettings.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class OptionWalker;
class SessionDelivery;

// The session options of the downloading commands (capture, sync,
// download): --session NAME, --name TEMPLATE, --hook CMD [ARG...] -- and
// --hook-limit SECONDS.
struct SessionOptions {
    QString session;
    std::optional<QString> nameTemplate;
    QStringList hook;
    int hookLimitSeconds = HookRunner::kDefaultLimitMs / 1000;

    bool any() const { return !session.isEmpty() || nameTemplate || !hook.isEmpty(); }
    // The four options in a command's table.
    void addTo(OptionWalker& walker);
    // The usage text's lines for them.
    static QString usage();
    // What is wrong with them (a template that does not parse), or empty.
    QString check() const;
};

// A downloading command's session for one run: the named session's settings
// (a new one starts with none) with the command line's template and hook,
// the run's folder (-o DIR, --download DIR) before the session's own, put
// on the file manager as its placement until the run ends. The command's end
// waits for the hooks of its files; a failed one, or a picture that could not
// be named or given its metadata, makes the exit status 1.
class SessionRun {
public:
    SessionRun(const SessionOptions& options, const QString& runFolder);
    ~SessionRun();
    SessionRun(const SessionRun&) = delete;
    SessionRun& operator=(const SessionRun&) = delete;

    SessionDelivery& delivery() { return *m_delivery; }

    // Starts `work` with `done` wrapped by finishing() when `options` ask for
    // a session, after identifying the camera ({camera}); else `work` as it is.
    static void around(const SessionOptions& options, const QString& runFolder,
                       const CliContext& context, CliCommand::Done done,
                       std::function<void(CliCommand::Done)> work);

    // `done` with `exitCode`, once every hook of the run has ended, or 1
    // (after a line on stderr per failure) when a hook or a filing failed.
    static CliCommand::Done finishing(std::shared_ptr<SessionRun> run, const CliContext& context,
                                      CliCommand::Done done);

private:
    std::shared_ptr<SessionDelivery> m_delivery;
    QStringList m_failures;
};
