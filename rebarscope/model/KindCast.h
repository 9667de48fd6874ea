// dynamic_cast for the few kinds of scene object a building is made of. The answer for objects of one
// dynamic type never changes, but a cast that fails walks the class tree comparing names, class by class,
// and the build asks several such questions of every object it makes. So the answer is kept per dynamic
// type, on each thread. A cast known to succeed down to a class the object's static class is a plain base
// of is a static one (scene objects hold their base class once); any other is made by dynamic_cast.
#pragma once

#include <typeinfo>
#include <utility>
#include <vector>

namespace rebarscope {

template <class T, class O> T* KindCast(O* Obj) {
    if (Obj == nullptr) return nullptr;
    thread_local std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(*Obj);
    for (const auto& [t, is] : known)
        if (t == type) {
            if (!is) return nullptr;
            if constexpr (requires { static_cast<T*>(Obj); })
                return static_cast<T*>(Obj);
            else
                return dynamic_cast<T*>(Obj);
        }
    T* cast = dynamic_cast<T*>(Obj);
    // A building has a handful of kinds; a scene of many more just asks dynamic_cast.
    if (known.size() < 64) known.emplace_back(type, cast != nullptr);
    return cast;
}

} // namespace rebarscope
