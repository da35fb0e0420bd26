/*
 * Takes one command from start to exit code: it settles the box address, clears the remembered
 * camera, identifies the camera if the command asks for it, and runs the command. Each way out
 * goes through finish(), which reports only the first code.
 */
#include "cli/CliRunner.h"

#include "base/ZUNODefaults.h"
#include "cli/CliCommand.h"
#include "core/BoxAddress.h"
#include "sim/DemoBox.h"

#include <QTimer>

// m_output reads the member, as the parameter has been moved from; m_options must therefore stay
// declared before it.
CliRunner::CliRunner(CliOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_output(m_options.json) {}

CliRunner::~CliRunner() = default;

void CliRunner::start() {
    // Waits for the event loop, since QCoreApplication::exit() has no effect before exec() runs.
    QTimer::singleShot(0, this, [this] {
        CliCommand* command = findCliCommand(m_options.command);
        if (!command) {
            finish(CliOutput::Usage);
            return;
        }
        if (prepareBox())
            runCommand(*command);
    });
}

bool CliRunner::prepareBox() {
    QString address;
    if (m_options.demoPersonality) {
        // A member, so the demo box outlives this call and is there while the command runs.
        m_demo = std::make_unique<DemoBox>();
        QString error;
        if (!m_demo->start(*m_options.demoPersonality, &error)) {
            finish(m_output.printLocalError(error));
            // finish() has already been called here, so the caller only has to stop.
            return false;
        }
        address = m_demo->address();
    } else if (m_options.box) {
        address = *m_options.box;
    } else {
        address = BoxAddress::startupAddress();
    }
    // As at application start: the identity is found afresh on every run.
    ZUNODefaults::setIPAddress(address);
    ZUNODefaults::setCameraName(QVariant());
    ZUNODefaults::setCameraModel(QVariant());
    ZUNODefaults::setModeSettable(false);
    return true;
}

void CliRunner::runCommand(CliCommand& command) {
    // The context refers to m_options and m_output, so copies of it depend on this runner staying
    // alive.
    const CliContext context{m_options, m_output, this, ThreadHop::toThreadOf(this)};
    const auto done = [this](int exitCode) { finish(exitCode); };
    if (!command.needsCamera()) {
        command.run(context, done);
        return;
    }
    identifyCamera(
        context, [context, done, &command] { command.run(context, done); }, done);
}

void CliRunner::finish(int exitCode) {
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(exitCode);
}
