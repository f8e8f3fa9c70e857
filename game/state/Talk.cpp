#include "game/state/Talk.h"

engine::RefPtr<Talk> Talk::make() {
    auto* talk = new Talk();
    engine::RefPtr<Talk> owner(talk);
    // The pointer holds its own reference; drop the creator's.
    talk->release();
    return owner;
}
