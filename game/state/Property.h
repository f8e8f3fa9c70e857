#pragma once
// Field declarations for the game state's records and DataManager: a member
// with its initial value and a virtual getter/setter pair named after it.
// Setters take their value by value (strings included) and move it in.
// Use at class scope and end with a semicolon; access is public afterwards.

#include <utility>

/// A value property: `getName()` returns a copy.
#define STATE_PROPERTY(Type, Name, initial)                                                                            \
private:                                                                                                               \
    Type Name##_ = initial;                                                                                            \
                                                                                                                       \
public:                                                                                                                \
    virtual Type get##Name() const { return Name##_; }                                                                 \
    virtual void set##Name(Type value) { Name##_ = std::move(value); }                                                 \
    static_assert(true, "")

/// A collection property: `getName()` returns a reference valid until the next set.
#define STATE_LIST_PROPERTY(Type, Name, ...)                                                                           \
private:                                                                                                               \
    Type Name##_ = __VA_ARGS__;                                                                                        \
                                                                                                                       \
public:                                                                                                                \
    virtual const Type& get##Name() const { return Name##_; }                                                          \
    virtual void set##Name(Type value) { Name##_ = std::move(value); }                                                 \
    static_assert(true, "")
