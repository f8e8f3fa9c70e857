#pragma once
// The in-game message box: a modal layer drawn by the engine in the game's
// own look, so a dialog shows on every machine, headless too, and in
// screenshots. The application installs it as the message box's backend:
//
//     engine::MessageBox::setBackend([](engine::MessageBoxRequest request) {
//         engine::DialogLayer::present("layer/MessageDialog.csb", 20000, std::move(request));
//     });
//
// Layout contract: a root node (named "MessageDialog" here) with
// "Panel/TitleLabel" and "Panel/MessageLabel" texts and, for one to three
// buttons, a group "Panel/Buttons%d" of buttons "Btn1" ... each with a
// "Label" text; the group of the request's button count is shown, the others
// hidden. Animations "In" and "Out" as for every modal layer.
//
// A button press answers the request with the button's index and dismisses
// the dialog; presses while it leaves are ignored. The desktop's keys reach
// the topmost dialog (Return: its default button, Escape: its cancel
// button) instead of the screen below, and a box being edited stops editing
// when a dialog comes up. Main thread only.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/render/MessageBox.h"
#include "engine/ui/ModalLayer.h"

namespace engine {

class Button;

class DialogLayer : public ModalLayer {
public:
    /// Autoreleased; null when the layer cannot be built.
    static DialogLayer* create(std::string_view layoutName, MessageBoxRequest request);
    /// Shows a dialog over the running scene at local z-order `zOrder`; with no scene
    /// to show it on (or no layout) it is logged and never answered.
    static void present(std::string_view layoutName, int zOrder, MessageBoxRequest request);
    /// The dialog that keys go to (the last one shown that is still up); null when none is.
    static DialogLayer* getTopmost();

    std::string_view getTypeName() const override { return "DialogLayer"; }
    const MessageBoxRequest& getRequest() const { return request_; }
    /// The button of index `button` (null when there is none).
    Button* getButton(std::size_t button) const;

    /// What a tap on a button does: answers with its index, then the dialog leaves.
    void press(std::size_t button);
    void pressDefault() { press(request_.defaultButton); }
    void pressCancel() { press(request_.cancelButton); }

    void onEnter() override;
    void onExit() override;

private:
    explicit DialogLayer(MessageBoxRequest request) : request_(std::move(request)) {}
    bool initWithDialogLayout(std::string_view layoutName);

    MessageBoxRequest request_;
    std::vector<Button*> buttons_;
    bool answered_ = false;
};

} // namespace engine
