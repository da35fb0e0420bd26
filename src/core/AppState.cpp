#include "AppState.h"

AppState& AppState::sharedInstance() {
    static AppState state;
    return state;
}
