#pragma once

#include <string>
#include <string_view>

namespace tvk {

// The names of the 32 object layers. Like the layer numbers stored on objects, the names
// belong to the whole program, not to one world or scene: the scene names them once and
// game code looks them up by name.
class LayerTable {
  public:
    static constexpr int kCount = 32;

    // Gives layer `index` a name; a name already held by another layer moves here.
    static void registerLayer(int index, std::string name);
    // -1 when no layer has that name.
    static int nameToLayer(std::string_view name);
    // Empty when the layer has no name.
    static const std::string& layerToName(int index);
};

}  // namespace tvk
