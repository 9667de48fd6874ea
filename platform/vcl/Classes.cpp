// String list of the class library.
#include "platform/vcl/Classes.h"

namespace vcl {

void TStringList::CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

const std::string& TStringList::Strings(int32_t index) const {
    CheckIndex(index);
    return FItems[index].Text;
}

void TStringList::SetStrings(int32_t index, const std::string& s) {
    CheckIndex(index);
    FItems[index].Text = s;
}

TObject* TStringList::Objects(int32_t index) const {
    CheckIndex(index);
    return FItems[index].Object;
}

void TStringList::SetObjects(int32_t index, TObject* object) {
    CheckIndex(index);
    FItems[index].Object = object;
}

int32_t TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int32_t TStringList::AddObject(const std::string& s, TObject* object) {
    FItems.push_back({s, object});
    return Count() - 1;
}

void TStringList::Insert(int32_t index, const std::string& s) {
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
    FItems.insert(FItems.begin() + index, Item{s, nullptr});
}

void TStringList::Delete(int32_t index) {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
}

int32_t TStringList::IndexOf(const std::string& s) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (SameText(FItems[i].Text, s)) return i;
    return -1;
}

std::string TStringList::Text() const {
    std::string r;
    for (const Item& item : FItems) {
        r += item.Text;
        r += "\r\n";
    }
    return r;
}

void TStringList::SetText(const std::string& text) {
    FItems.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t e = i;
        while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
        FItems.push_back({text.substr(i, e - i), nullptr});
        if (e < text.size() && text[e] == '\r') {
            ++e;
            if (e < text.size() && text[e] == '\n') ++e;
        } else if (e < text.size()) {
            ++e;
        }
        i = e;
    }
}

} // namespace vcl
