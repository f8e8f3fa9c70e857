/*
 * Routes the engine's message boxes to the in-game dialog layer; this holds only for requests made
 * after installMessageDialogs() has run.
 */
#include "game/app/MessageDialogs.h"

#include "engine/render/MessageBox.h"
#include "engine/ui/DialogLayer.h"
#include "game/app/AppConfig.h"

void installMessageDialogs() {
    engine::MessageBox::setBackend([](engine::MessageBoxRequest request) {
        engine::DialogLayer::present(app_config::kMessageDialogLayout, app_config::kMessageDialogZOrder,
                                     std::move(request));
    });
}
