#pragma once

#include "CameraIdentifier.h"
#include "CliOptions.h"
#include "CliOutput.h"

#include <QObject>
#include <functional>
#include <memory>

class DemoBox;

// Runs one zuno-cli command against the box: sets the box address, identifies
// the camera where the command needs the brand table, sends the command and
// prints its result. Every step starts from the previous completion.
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
    void runCommand();
    void runDetect();
    void runSummary();
    void withCamera(std::function<void()> next);
    void runMode();
    void runGet(long number);
    void runSet(long number, long index);
    void printIdentification(const CameraIdentifier::Result& result);
    void finish(int exitCode);
    void finishWithLinkError(const ZunoError& error);
    // Runs `step` on this object's thread; completions arrive on the link's.
    void onMain(std::function<void()> step);

    CliOptions m_options;
    CliOutput m_output;
    std::unique_ptr<DemoBox> m_demo;
    bool m_finished = false;
};
