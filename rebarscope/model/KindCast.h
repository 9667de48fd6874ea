// dynamic_cast for the few kinds of scene object a building is made of. The answer for objects of one
// dynamic type never changes, but a cast that fails walks the class tree comparing names, class by class,
// and the build asks several such questions of every object it makes. So the answer is kept per dynamic
// type, on each thread, and only a cast that is known to succeed is made.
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
        if (t == type) return is ? dynamic_cast<T*>(Obj) : nullptr;
    T* cast = dynamic_cast<T*>(Obj);
    // A building has a handful of kinds; a scene of many more just asks dynamic_cast.
    if (known.size() < 64) known.emplace_back(type, cast != nullptr);
    return cast;
}

} // namespace rebarscope
