/*
 * Guards the camera model text with a mutex, since a QString cannot be atomic like the flags.
 */
#include "core/AppState.h"

AppState& AppState::sharedInstance() {
    static AppState state;
    return state;
}

QString AppState::currentCameraModel() const {
    QMutexLocker lock(&m_modelMutex);
    return m_currentCameraModel;
}

void AppState::setCurrentCameraModel(const QString& model) {
    QMutexLocker lock(&m_modelMutex);
    m_currentCameraModel = model;
}

void AppState::noteConnectedCameraModel(const QString& model) {
    QMutexLocker lock(&m_modelMutex);
    // An empty stored model means none was seen yet, so the first is no change.
    const bool changed = !m_currentCameraModel.isEmpty() && m_currentCameraModel != model;
    m_currentCameraModel = model;
    m_cameraChanged.store(changed);
}
