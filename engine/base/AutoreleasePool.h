#pragma once
// The pool that drops the references factories hand over. The Director
// drains it once at the end of every frame.

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    /// Releases every object added so far, including ones added while draining.
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    AutoreleasePool();

    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

} // namespace engine
