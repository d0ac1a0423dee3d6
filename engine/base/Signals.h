#pragma once

#include <sigc++/sigc++.h>

namespace mf {

// Single-threaded signals. Emitting calls every connected slot synchronously, in connection
// order. A receiver whose methods are connected derives from `Trackable`: when it is
// destroyed it is disconnected from every signal it was connected to, so a signal never calls
// into a dead object. Connect a method with `signal.connect(mf::slot(obj, &T::method))`.
template <class Signature>
using Signal = sigc::signal<Signature>;
using Trackable = sigc::trackable;
using Connection = sigc::connection;

template <class Object, class Method>
auto slot(Object& object, Method method) {
    return sigc::mem_fun(object, method);
}

}  // namespace mf
