#pragma once
// The name entry of the first chapter: a popup with a single-line field of
// at most 10 characters and an OK button. OK with an empty field shows the
// platform message box and keeps the layer; OK with a name stores it under
// "YourName", hands it to `accepted` and plays "Out" before leaving.
//
// Layout "layer/PlayerNameLayer.csb": "Popup/OkBtn/Label", "Popup/NameLabel"
// (where the field goes), animations "In" and "Out". Main thread only.

#include <functional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ModalLayer.h"

class NameEntryLayer : public engine::ModalLayer {
public:
    using Accepted = std::function<void(NameEntryLayer* layer, std::string name)>;

    /// Autoreleased; the field starts with `currentName`.
    static NameEntryLayer* create(const std::string& currentName, Accepted accepted);
    std::string_view getTypeName() const override { return "NameEntryLayer"; }

    engine::EditBox* getField() const { return field_; }
    /// What OK does: accept the field's text or complain that it is empty.
    void confirm();

private:
    NameEntryLayer() = default;
    bool initWithName(const std::string& currentName, Accepted accepted);

    engine::EditBox* field_ = nullptr;
    engine::Button* okButton_ = nullptr;
    Accepted accepted_;
};
