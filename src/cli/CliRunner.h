#pragma once

#include "cli/CliOptions.h"
#include "cli/CliOutput.h"

#include <QObject>
#include <memory>

class CliCommand;
class DemoBox;

// Runs one zuno-cli command against the box: sets the box address, identifies
// the camera where the command needs the brand table, then runs the command.
class CliRunner : public QObject {
    Q_OBJECT
public:
    explicit CliRunner(CliOptions options, QObject* parent = nullptr);
    ~CliRunner() override;

    // Starts the command; finished() follows once, on this object's thread.
    void start();

Q_SIGNALS:
    void finished(int exitCode);

private:
    bool prepareBox();
    void runCommand(CliCommand& command);
    void finish(int exitCode);

    CliOptions m_options;
    CliOutput m_output;
    std::unique_ptr<DemoBox> m_demo;
    bool m_finished = false;
};
