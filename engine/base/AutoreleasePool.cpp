#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool::AutoreleasePool() {
    // Reserved once so a steady frame never grows the pool.
    objects_.reserve(256);
    draining_.reserve(256);
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    // A destructor may autorelease more objects; loop until nothing is left.
    while (!objects_.empty()) {
        draining_.swap(objects_);
        for (Ref* object : draining_) object->release();
        draining_.clear();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace engine
