/*
 * Builds a message dialog from a layout, hands one answer back to whoever asked and keeps track of
 * which dialogs are up. present() has create() build the layer and adds it to the running scene;
 * onEnter() then puts it on a shared list, which getTopmost() reads from its newest end. A tap
 * goes through press(), which dismisses the dialog and calls the request's answered function. The
 * list holds plain pointers, so onEnter() and onExit() must stay paired.
 */
#include "engine/ui/DialogLayer.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

constexpr std::string_view kRootName = "MessageDialog";
constexpr std::size_t kMostButtons = 3;

/// Dialogs on show, oldest first.
std::vector<DialogLayer*>& dialogsOnShow() {
    static std::vector<DialogLayer*> dialogs;
    return dialogs;
}

void setText(Node* view, std::string_view path, const std::string& text) {
    if (auto* label = find<Text>(view, path)) label->setString(text);
}

} // namespace

DialogLayer* DialogLayer::create(std::string_view layoutName, MessageBoxRequest request) {
    auto* layer = new DialogLayer(std::move(request));
    // autorelease() has to wait until the build succeeds: a layer deleted here must not also be
    // waiting in the pool for its release.
    if (!layer->initWithDialogLayout(layoutName)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool DialogLayer::initWithDialogLayout(std::string_view layoutName) {
    if (!initWithLayout(layoutName, kRootName)) return false;
    // The count must end up between 1 and 3, because the loop below shows a group on an exact
    // match: five buttons are cut to three and show Buttons3, none becomes a single OK and shows
    // Buttons1.
    if (request_.buttons.size() > kMostButtons) {
        logWarning("dialog: " + std::to_string(request_.buttons.size()) + " buttons asked for, " +
                   std::to_string(kMostButtons) + " shown");
        request_.buttons.resize(kMostButtons);
    }
    if (request_.buttons.empty()) request_.buttons.emplace_back("OK");
    Node* view = getMainView();
    setText(view, "Panel/TitleLabel", request_.title);
    setText(view, "Panel/MessageLabel", request_.message);
    for (std::size_t count = 1; count <= kMostButtons; ++count) {
        const std::string group = "Panel/Buttons" + std::to_string(count);
        Node* buttons = view->findNode(group);
        if (!buttons) continue;
        const bool shown = count == request_.buttons.size();
        buttons->setVisible(shown);
        for (std::size_t index = 0; index < count; ++index) {
            auto* button = find<Button>(buttons, "Btn" + std::to_string(index + 1));
            if (!button) continue;
            // Buttons of hidden groups lose their touch and stay out of buttons_, so getButton()
            // looks within the shown group.
            button->setTouchEnabled(shown);
            if (!shown) continue;
            setText(button, "Label", request_.buttons[index]);
            addButtonFeedback(button, [this, index] { press(index); });
            buttons_.push_back(button);
        }
    }
    return true;
}

void DialogLayer::present(std::string_view layoutName, int zOrder, MessageBoxRequest request) {
    // Without a scene or a layout the box stays in the log (MessageBox logs every box): nobody can answer.
    Scene* scene = Director::getInstance().getRunningScene();
    if (!scene) {
        logWarning("dialog: no scene to show \"" + request.title + "\" on");
        return;
    }
    DialogLayer* dialog = create(layoutName, std::move(request));
    if (!dialog) {
        logWarning("dialog: the layout " + std::string(layoutName) + " cannot be built");
        return;
    }
    scene->addChild(dialog, zOrder);
}

DialogLayer* DialogLayer::getTopmost() {
    const auto& dialogs = dialogsOnShow();
    // A leaving dialog stays listed until onExit(), hence the check: with A below and B on its way
    // out, A is returned.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (!(*it)->isDismissing()) return *it;
    return nullptr;
}

Button* DialogLayer::getButton(std::size_t button) const {
    return button < buttons_.size() ? buttons_[button] : nullptr;
}

void DialogLayer::press(std::size_t button) {
    if (answered_ || button >= request_.buttons.size()) return;
    // Set before dismiss(), so a second tap or key while the dialog leaves cannot answer again.
    answered_ = true;
    // dismiss() or the answer may drop the last other reference, while request_ is still needed
    // below.
    RefPtr<DialogLayer> keepAlive(this);
    // The dialog leaves first: an answer that opens another dialog puts it on top.
    dismiss();
    if (request_.answered) request_.answered(button);
}

void DialogLayer::onEnter() {
    ModalLayer::onEnter();
    dialogsOnShow().push_back(this);
    // The dialog takes the keyboard: typing must not go on in a box hidden behind it.
    if (EditBox* box = EditBox::getFocused()) box->endEditing();
}

void DialogLayer::onExit() {
    auto& dialogs = dialogsOnShow();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
    ModalLayer::onExit();
}

} // namespace engine
