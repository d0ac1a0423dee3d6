#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace mf {

// Puts the node at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;
    Place() = default;

private:
    Vec2 _position;
};

// Makes the node visible.
class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    Show* clone() const override;
    ActionInstant* reverse() const override;  // a hide
    void update(float t) override;
    Show() = default;
};

// Makes the node invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    Hide* clone() const override;
    ActionInstant* reverse() const override;  // a show
    void update(float t) override;
    Hide() = default;
};

// Calls a function. A call has no opposite: its reverse is the same call, so that a reversed
// sequence still makes it.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);
    bool init(std::function<void()> func);
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }
    void update(float t) override;
    CallFunc() = default;

private:
    std::function<void()> _func;
};

// Calls a function with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> func);
    bool init(std::function<void(Node*)> func);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }
    void update(float t) override;
    CallFuncN() = default;

private:
    std::function<void(Node*)> _func;
};

// Removes the node from its parent, by default with clean-up (its actions and scheduled
// calls stop). Ends an effect, so its creator keeps no reference.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override { return clone(); }
    void update(float t) override;
    RemoveSelf() = default;

private:
    bool _cleanup = true;
};

}  // namespace mf
