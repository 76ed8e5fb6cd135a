/*
 * Keeps one program-wide table of layer names, built on first use with layer 0 named, and looks it
 * up both ways.
 */
#include "platform/physics/layers.h"

#include <array>

namespace tvk {
namespace {

std::array<std::string, LayerTable::kCount>& names() {
    static std::array<std::string, LayerTable::kCount> table = [] {
        std::array<std::string, LayerTable::kCount> t;
        t[0] = "Default";
        return t;
    }();
    return table;
}

}  // namespace

void LayerTable::registerLayer(int index, std::string name) {
    if (index < 0 || index >= kCount) return;
    auto& t = names();
    for (std::string& held : t) {
        // Keeps names unique: registering "Default" for layer 3 leaves layer 0 unnamed.
        if (held == name) held.clear();
    }
    t[size_t(index)] = std::move(name);
}

int LayerTable::nameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    const auto& t = names();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == name) return int(i);
    }
    return -1;
}

const std::string& LayerTable::layerToName(int index) {
    static const std::string none;
    if (index < 0 || index >= kCount) return none;
    return names()[size_t(index)];
}

}  // namespace tvk
