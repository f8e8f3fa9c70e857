/*
 * Keeps the reference count behind Ref; autorelease adds no reference, it only leaves an existing
 * one for the pool to release.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

namespace engine {

void Ref::retain() {
    assert(referenceCount_ > 0 && "retain on a deleted object");
    ++referenceCount_;
}

void Ref::release() {
    assert(referenceCount_ > 0 && "release on a deleted object");
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

} // namespace engine
