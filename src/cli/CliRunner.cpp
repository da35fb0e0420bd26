#include "CliRunner.h"

#include "BoxAddress.h"
#include "CameraSummarySocketClient.h"
#include "DemoBox.h"
#include "GetCameraModeSocketClient.h"
#include "GetCameraPropertySocketClient.h"
#include "SetCameraPropertySocketClient.h"
#include "ZUNODefaults.h"

#include <QJsonArray>
#include <QTimer>

CliRunner::CliRunner(CliOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_output(m_options.json) {}

CliRunner::~CliRunner() = default;

void CliRunner::onMain(std::function<void()> step) {
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void CliRunner::start() {
    QTimer::singleShot(0, this, [this] {
        if (prepareBox())
            runCommand();
    });
}

bool CliRunner::prepareBox() {
    QString address;
    if (m_options.demoPersonality) {
        m_demo = std::make_unique<DemoBox>();
        QString error;
        if (!m_demo->start(*m_options.demoPersonality, &error)) {
            finish(m_output.printError(ZunoError{0, error}, CliOutput::Failure));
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

void CliRunner::runCommand() {
    const QString& command = m_options.command;
    if (command == QLatin1String("detect"))
        runDetect();
    else if (command == QLatin1String("summary"))
        runSummary();
    else if (command == QLatin1String("mode"))
        withCamera([this] { runMode(); });
    else if (command == QLatin1String("get"))
        withCamera([this] { runGet(m_options.args[0].toLong()); });
    else if (command == QLatin1String("set"))
        withCamera([this] { runSet(m_options.args[0].toLong(), m_options.args[1].toLong()); });
}

void CliRunner::runDetect() {
    CameraIdentifier::identify(0, [this](const CameraIdentifier::Result& result) {
        onMain([this, result] {
            if (result.error) {
                finishWithLinkError(*result.error);
                return;
            }
            printIdentification(result);
            finish(CliOutput::Success);
        });
    });
}

void CliRunner::printIdentification(const CameraIdentifier::Result& result) {
    const qint64 propertyStatus = ZUNODefaults::propertyStatus();
    const qint64 functionStatus = ZUNODefaults::functionStatus();
    const QJsonObject object{
        {QStringLiteral("status"), qint64(result.status)},
        {QStringLiteral("cameraName"), result.cameraName},
        {QStringLiteral("cameraModel"), result.cameraModel},
        {QStringLiteral("propertyStatus"), propertyStatus},
        {QStringLiteral("functionStatus"), functionStatus},
        {QStringLiteral("modeSettable"), result.modeSettable},
    };
    const QString text =
        QStringLiteral("status: %1\ncameraName: %2\ncameraModel: %3\n"
                       "propertyStatus: %4\nfunctionStatus: %5\n"
                       "modeSettable: %6\n")
            .arg(result.status)
            .arg(result.cameraName, result.cameraModel)
            .arg(propertyStatus)
            .arg(functionStatus)
            .arg(result.modeSettable ? QStringLiteral("true") : QStringLiteral("false"));
    m_output.printResult(object, text);
}

void CliRunner::runSummary() {
    CameraSummarySocketClient::sharedClient().cameraSummary(
        [this](std::optional<QString> summary, OptionalError error) {
            onMain([this, summary, error] {
                if (error) {
                    finishWithLinkError(*error);
                    return;
                }
                m_output.printResult(QJsonObject{{QStringLiteral("summary"), *summary}}, *summary);
                finish(CliOutput::Success);
            });
        });
}

void CliRunner::withCamera(std::function<void()> next) {
    CameraIdentifier::identify(0, [this,
                                   next = std::move(next)](const CameraIdentifier::Result& result) {
        onMain([this, result, next] {
            if (result.error) {
                finishWithLinkError(*result.error);
            } else if (result.status != CameraIdentifier::CameraReady) {
                finish(m_output.printError(
                    ZunoError{0,
                              QStringLiteral("No Canon or Nikon camera identified behind the box")},
                    CliOutput::Failure));
            } else {
                next();
            }
        });
    });
}

void CliRunner::runMode() {
    GetCameraModeSocketClient::sharedClient().getCameraMode(
        [this](std::optional<ModelProperty> mode, OptionalError error) {
            onMain([this, mode, error] {
                if (error) {
                    finishWithLinkError(*error);
                    return;
                }
                m_output.printResult(
                    QJsonObject{{QStringLiteral("expprogram"), mode->expprogram()},
                                {QStringLiteral("shutterspeed"), mode->shutterspeed()},
                                {QStringLiteral("drivemode"), mode->drivemode()}},
                    QStringLiteral("expprogram: %1\nshutterspeed: %2\ndrivemode: %3\n")
                        .arg(mode->expprogram(), mode->shutterspeed(), mode->drivemode()));
                finish(CliOutput::Success);
            });
        });
}

void CliRunner::runGet(long number) {
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
        number, [this](std::optional<PropertyModel> property, OptionalError error) {
            onMain([this, property, error] {
                if (error) {
                    finishWithLinkError(*error);
                    return;
                }
                QString text = QStringLiteral("label: %1\ntype: %2\ncurrent: %3\nchoice:\n")
                                   .arg(property->label(), property->type(), property->current());
                for (const QString& choice : property->choice())
                    text += QStringLiteral("  %1\n").arg(choice);
                m_output.printResult(QJsonObject{{QStringLiteral("label"), property->label()},
                                                 {QStringLiteral("type"), property->type()},
                                                 {QStringLiteral("current"), property->current()},
                                                 {QStringLiteral("choice"),
                                                  QJsonArray::fromStringList(property->choice())}},
                                     text);
                finish(CliOutput::Success);
            });
        });
}

void CliRunner::runSet(long number, long index) {
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
        number, index, [this](std::optional<QString> reply, OptionalError error) {
            onMain([this, reply, error] {
                if (error) {
                    finishWithLinkError(*error);
                    return;
                }
                m_output.printResult(QJsonObject{{QStringLiteral("reply"), *reply}}, *reply);
                finish(CliOutput::Success);
            });
        });
}

void CliRunner::finishWithLinkError(const ZunoError& error) {
    // A number the brand table lacks is neither a box answer nor a lost box.
    if (error.description == QLatin1String("Not Suppert"))
        finish(m_output.printError(error, CliOutput::Failure));
    else
        finish(m_output.printLinkError(error));
}

void CliRunner::finish(int exitCode) {
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(exitCode);
}
