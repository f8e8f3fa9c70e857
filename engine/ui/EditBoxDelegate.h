#pragma once
// Receives what happens in an EditBox. Default implementations do nothing.

#include <string>

namespace engine {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    /// The player confirmed the text (return key); editing has ended.
    virtual void editBoxReturn(EditBox*) {}
};

} // namespace engine
