#pragma once
// The maker's self-promotion ad view: an engine node that mirrors one view
// object of the host class HostZumbraAdModule. Its position, visibility and
// pause/resume go to the host object; without a host object (a host without
// the class) every call is skipped and the node is an empty node.
// Main thread only.

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/host/HostValue.h"
#include "engine/scene/Node.h"

namespace plugin {

class ZumbraAdModule : public engine::Node {
public:
    /// Autoreleased, without a host object yet.
    static ZumbraAdModule* create();
    std::string_view getTypeName() const override { return "ZumbraAdModule"; }

    /// The host class's path below the host package.
    static std::string CLASS_NAME();

    /// Makes the host object: an ad view (name, second name, the rectangle's size) when
    /// `adView`, else a self ad (name, kind); then places it at the rectangle's origin.
    virtual bool initWithSetting(const std::string& name, const std::string& secondName, engine::Rect rectangle,
                                 int kind, bool adView);
    /// Screen-relative position (fractions, y up) and anchor of the host view.
    virtual void setPosition(engine::Vec2 position, engine::Vec2 anchor);
    void setVisible(bool visible) override;
    /// The node's pause and resume (it leaves or joins the running tree) pause and resume the host view.
    void pause() override;
    void resume() override;
    void load();
    void setDebugMode(bool debug);

    const engine::HostObjectPtr& getHostObject() const { return host_; }
    /// Runs when the node is destroyed (whoever refers to it without owning it forgets it).
    void setOnDestroyed(std::function<void(ZumbraAdModule*)> onDestroyed) { onDestroyed_ = std::move(onDestroyed); }
    /// Releases the host object: the host drops its view.
    ~ZumbraAdModule() override;

private:
    ZumbraAdModule() = default;

    engine::HostObjectPtr host_;
    std::function<void(ZumbraAdModule*)> onDestroyed_;
};

} // namespace plugin
